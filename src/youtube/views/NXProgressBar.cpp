/*
 * Draws a download's progress as a rounded track with a gradient fill on top. The setter stores
 * the clamped fraction and asks for a redraw; drawing then derives both the fill's width and the
 * percentage from that one value, so they agree.
 */
#include "youtube/views/NXProgressBar.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsContext.h"

using platform::Color;
using platform::Rect;

NXProgressBar::NXProgressBar(const Rect& frame) : Control(frame) {}

void NXProgressBar::setDoubleValue(double value) {
    // NaN (a job of no known size) counts as nothing done.
    curProgress_ = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    setNeedsDisplay();
}

double NXProgressBar::fillWidth() const {
    // One point stays free at either end: a bar 102 wide that is half done gets a fill of 50. The
    // max keeps a bar narrower than 2 from giving a negative width.
    return curProgress_ * std::max(0.0, bounds().width() - 2);
}

std::string NXProgressBar::percentNotice() const {
    if (curProgress_ <= 0.08) return {};
    return fmt::format("{:3.0f}%", curProgress_ * 100);
}

void NXProgressBar::drawRect(platform::GraphicsContext& context, const Rect&) {
    const Rect track = bounds().inset(0.5, 0.5);
    const auto shape = platform::BezierPath::roundedRect(track, track.height() / 2, track.height() / 2);
    context.setFillColor(Color::white(0.86));
    context.fillPath(shape);
    context.setStrokeColor(Color::white(0.62));
    context.strokePath(shape);
    const double width = fillWidth();
    if (width > 0) {
        const Rect fill(bounds().minX() + 1, bounds().minY() + 1, width, bounds().height() - 2);
        context.saveGraphicsState();
        // The clip rounds the gradient's ends. It must be undone by the restore below, or the
        // percentage would be clipped as well.
        context.clipToPath(platform::BezierPath::roundedRect(fill, fill.height() / 2, fill.height() / 2));
        context.drawLinearGradient(platform::Gradient(Color::rgb(0.36, 0.62, 0.95), Color::rgb(0.16, 0.42, 0.80)),
                                   {fill.minX(), fill.maxY()}, {fill.minX(), fill.minY()});
        context.restoreGraphicsState();
    }
    const std::string notice = percentNotice();
    if (notice.empty()) return;
    platform::AttributedString text(notice,
                                    platform::TextAttributes(platform::Font::boldSystemFont(8), Color::whiteColor()));
    text.setAlignment(platform::TextAlignment::Right);
    const double height = text.size().height;
    // The box ends 3 points before the fill's right edge, so the text moves along with the fill.
    context.drawText(text, Rect(bounds().minX() + width - 32, bounds().midY() - height / 2, 30, height));
}
