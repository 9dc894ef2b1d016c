/*
 * A repeating timer only marks the view as needing display; the drawing itself moves the dim group
 * on, so a redraw from another cause advances it too. Stopping resets the group and asks for one
 * last drawing.
 */
#include "controls/DNProgressIndicator.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

DNProgressIndicator::DNProgressIndicator(const platform::Rect& frame) : View(frame) {}

DNProgressIndicator::~DNProgressIndicator() {
    if (updateTimer_) platform::RunLoop::main().cancel(updateTimer_);
}

double DNProgressIndicator::spokeOpacity(int spoke, int head) {
    // With head 3, spokes 3 to 7 get 0.3, 0.4, 0.5, 0.6 and 0.7, the last matching the rest. The
    // group does not wrap: with head 10 just spokes 10 and 11 are in it.
    if (spoke >= head && spoke < head + 5) return 0.3 + 0.1 * (spoke - head);
    return 0.7;
}

void DNProgressIndicator::drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) {
    drawIndicator(context, dirtyRect);
}

void DNProgressIndicator::drawIndicator(platform::GraphicsContext& context, const platform::Rect& rect) {
    const platform::Point centre{rect.width() / 2, rect.height() / 2};
    const double inner = 6;
    // A radius from the centre, not a length: a frame 32 wide gives spokes from 6 to 14.
    const double outer = frame().width() - 18;
    context.saveGraphicsState();
    for (int j = 0; j < 12; ++j) {
        // Spoke 0 lies at 330 degrees and spoke 11 at 0, so rising numbers run clockwise in this
        // unflipped view.
        const double angle = (11 - j) * 30 * std::numbers::pi / 180;
        const double c = std::cos(angle), s = std::sin(angle);
        platform::BezierPath spoke;
        spoke.moveTo({centre.x + inner * c, centre.y + inner * s});
        spoke.lineTo({centre.x + outer * c, centre.y + outer * s});
        spoke.setLineWidth(3);
        spoke.setLineCapStyle(platform::LineCap::Round);
        context.setStrokeColor(platform::Color::white(1, spokeOpacity(j, _flag)));
        context.strokePath(spoke);
    }
    context.restoreGraphicsState();
    _flag = (_flag + 1) % 11;
}

void DNProgressIndicator::startAnimation(const void*) {
    if (updateTimer_) return;
    std::weak_ptr<int> alive = alive_;
    updateTimer_ = platform::RunLoop::main().scheduleRepeatingTimer(1.0 / 24, [this, alive] {
        if (alive.lock()) updateView();
    });
}

void DNProgressIndicator::stopAnimation(const void*) {
    if (updateTimer_) platform::RunLoop::main().cancel(updateTimer_);
    // Zero marks the timer as gone, which lets startAnimation arm a new one.
    updateTimer_ = 0;
    _flag = kInitialHead;
    setNeedsDisplay(true);
}
