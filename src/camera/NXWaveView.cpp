/*
 * Turns peak levels into a row of coloured segments. setLevel stores the level and moves the hold
 * mark, and drawRect derives the lit segments from both. Levels count only between startRendering
 * and stopRendering, which clears them.
 */
#include "camera/NXWaveView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"

namespace {

constexpr double kFloorDecibels = -48;

platform::Color segmentColour(int index, bool lit) {
    // This is the decibel value at the segment's upper edge, 2 dB apart: index 17 gives -12 and
    // stays green, 18 gives -10 and is yellow, 22 gives -2 and is red.
    const double decibels = kFloorDecibels * (1.0 - double(index + 1) / NXWaveView::kSegments);
    platform::Color colour = decibels > -3    ? platform::Color::rgb(0.92, 0.22, 0.2)
                             : decibels > -12 ? platform::Color::rgb(0.95, 0.78, 0.16)
                                              : platform::Color::rgb(0.25, 0.8, 0.35);
    return lit ? colour : colour.withAlpha(0.18);
}

}  // namespace

NXWaveView::NXWaveView(const platform::Rect& frame) : View(frame) {}

void NXWaveView::startRendering() {
    rendering_ = true;
    setNeedsDisplay();
}

void NXWaveView::stopRendering() {
    rendering_ = false;
    level_ = 0;
    hold_ = 0;
    setNeedsDisplay();
}

int NXWaveView::litSegments(float peak) {
    // Written as a negation so that NaN also counts as silence and never reaches the logarithm.
    if (!(peak > 0)) return 0;
    const double decibels = 20 * std::log10(std::min(1.0f, peak));
    const double share = 1.0 - decibels / kFloorDecibels;
    // A peak of 0.5 is about -6 dB, a share of 0.875, and lights 21 segments. The tiny subtraction
    // stops rounding noise from lighting one more; levels below the floor go negative and are
    // clamped to 0.
    return std::clamp(static_cast<int>(std::ceil(share * kSegments - 1e-9)), 0, kSegments);
}

void NXWaveView::setLevel(float peak) {
    if (!rendering_) return;
    level_ = std::clamp(std::isfinite(peak) ? peak : 0.0f, 0.0f, 1.0f);
    // The mark falls one segment per call, not per unit of time: after 21, silence gives 20, then
    // 19.
    hold_ = std::max(litSegments(level_), hold_ - 1);
    setNeedsDisplay();
}

void NXWaveView::drawRect(platform::GraphicsContext& context, const platform::Rect&) {
    const platform::Rect area = bounds();
    context.fillRect(area, platform::Color::rgb(0.1, 0.11, 0.13));
    const double gap = 2, inset = 3;
    // A view 196 wide leaves 196 - 6 - 46 = 144, so each segment is 6 wide.
    const double width = (area.width() - 2 * inset - gap * (kSegments - 1)) / kSegments;
    const int lit = litSegments(level_);
    for (int i = 0; i < kSegments; ++i) {
        const bool on = i < lit || (hold_ > 0 && i == hold_ - 1);
        context.fillRect(platform::Rect(area.minX() + inset + i * (width + gap), area.minY() + inset, width,
                                        area.height() - 2 * inset),
                         segmentColour(i, on));
    }
}
