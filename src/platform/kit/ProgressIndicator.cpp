/*
 * Draws progress as a bar or a wheel from a few stored values. The setters store a value and ask
 * for a redraw, and fraction() turns value and range into the filled part at drawing time, so
 * minimum, maximum and value can be set in any order. Motion comes from a repeating timer that
 * advances step_; drawRect() derives the position from that count alone. A nonzero timer_ is also
 * what marks the indicator as animating.
 */
#include "platform/kit/ProgressIndicator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

namespace platform {

namespace {
constexpr double StepsPerSecond = 12;
constexpr int Spokes = 12;
}  // namespace

ProgressIndicator::ProgressIndicator(const Rect& frame) : View(frame) {}

ProgressIndicator::~ProgressIndicator() {
    // The timer's callback holds a bare `this`, so it must not outlive the indicator.
    if (timer_) RunLoop::main().cancel(timer_);
}

void ProgressIndicator::setStyle(ProgressIndicatorStyle style) {
    style_ = style;
    setNeedsDisplay(true);
}

void ProgressIndicator::setIndeterminate(bool indeterminate) {
    indeterminate_ = indeterminate;
    setNeedsDisplay(true);
}

void ProgressIndicator::setMinValue(double value) {
    min_ = value;
    setNeedsDisplay(true);
}

void ProgressIndicator::setMaxValue(double value) {
    max_ = value;
    setNeedsDisplay(true);
}

void ProgressIndicator::setDoubleValue(double value) {
    // An infinite or NaN value becomes the minimum. A finite value outside the range is stored
    // unchanged, and only fraction() limits it.
    value_ = std::isfinite(value) ? value : min_;
    setNeedsDisplay(true);
}

double ProgressIndicator::fraction() const {
    const double range = max_ - min_;
    // Written as a negation so that a NaN range gives 0 too, along with an empty or reversed one.
    // With a range of 0 to 200, a value of 50 gives 0.25.
    if (!(range > 0)) return 0;
    return std::clamp((value_ - min_) / range, 0.0, 1.0);
}

void ProgressIndicator::setDisplayedWhenStopped(bool displayed) {
    displayedWhenStopped_ = displayed;
    setNeedsDisplay(true);
}

void ProgressIndicator::startAnimation() {
    if (timer_) return;
    step_ = 0;
    // Twelve steps a second over twelve spokes turn the wheel once a second.
    timer_ = RunLoop::main().scheduleRepeatingTimer(1.0 / StepsPerSecond, [this] {
        ++step_;
        setNeedsDisplay(true);
    });
    setNeedsDisplay(true);
}

void ProgressIndicator::stopAnimation() {
    if (!timer_) return;
    RunLoop::main().cancel(timer_);
    // Zero is what isAnimating() and the next startAnimation() test, so cancelling alone would not
    // be enough.
    timer_ = 0;
    step_ = 0;
    setNeedsDisplay(true);
}

void ProgressIndicator::sizeToFit() {
    const double size = controlSize_ == ControlSize::Regular ? 32
                        : controlSize_ == ControlSize::Small ? 16
                                                             : 10;
    // The wheel becomes a square, while the bar keeps its width and changes only its height.
    if (style_ == ProgressIndicatorStyle::Spinning)
        setFrameSize({size, size});
    else
        setFrameSize({frame().size.width, controlSize_ == ControlSize::Regular ? 20.0 : 12.0});
}

void ProgressIndicator::drawRect(GraphicsContext& context, const Rect&) {
    if (!isAnimating() && !displayedWhenStopped_) return;
    const Rect b = bounds();
    if (style_ == ProgressIndicatorStyle::Spinning) {
        const Point c = b.center();
        const double outer = std::min(b.width(), b.height()) / 2 - 1;
        const double inner = outer * 0.5;
        for (int i = 0; i < Spokes; ++i) {
            const double angle = 2 * std::numbers::pi * i / Spokes;
            // The brightest spoke moves round one place per step.
            const int age = ((i - step_) % Spokes + Spokes) % Spokes;
            BezierPath spoke;
            spoke.moveTo({c.x + inner * std::cos(angle), c.y + inner * std::sin(angle)});
            spoke.lineTo({c.x + outer * std::cos(angle), c.y + outer * std::sin(angle)});
            spoke.setLineWidth(std::max(1.5, outer / 6));
            spoke.setLineCapStyle(LineCap::Round);
            // The age stays within 0 to 11 because the second remainder corrects a negative first
            // one: at step 3, spoke 3 has age 0 and alpha 1, and spoke 1 has age 10 and alpha 0.3.
            // The oldest spoke still shows at 0.23. A stopped wheel draws all spokes alike.
            context.setStrokeColor(Color::white(0.25, isAnimating() ? 1.0 - age * 0.07 : 0.35));
            context.strokePath(spoke);
        }
        return;
    }
    // The track is at most 8 high and centred: a height of 20 is inset by 6 above and below. A
    // lower view uses its whole height.
    const Rect track = b.inset(1, std::max(0.0, (b.height() - 8) / 2));
    const double radius = track.height() / 2;
    context.setFillColor(Color::white(0.85));
    context.fillPath(BezierPath::roundedRect(track, radius, radius));
    context.setFillColor(Color::rgb(0.2, 0.45, 0.85));
    if (indeterminate_) {
        // Stopped, an indeterminate bar is just the empty track.
        if (!isAnimating()) return;
        const double w = track.width() / 4;
        // The block is a quarter of the track wide and starts just outside the left end. It moves
        // 1/24 of the track per step and wraps after 1.25 track widths, so a pass takes 30 steps,
        // or 2.5 seconds. The clip hides what lies beyond the rounded ends.
        const double x = track.minX() + std::fmod(step_ * track.width() / 24, track.width() + w) - w;
        context.saveGraphicsState();
        context.clipToPath(BezierPath::roundedRect(track, radius, radius));
        context.fillRect(Rect(x, track.minY(), w, track.height()));
        context.restoreGraphicsState();
        return;
    }
    const double w = track.width() * fraction();
    if (w > 0)
        context.fillPath(
            BezierPath::roundedRect(Rect(track.minX(), track.minY(), w, track.height()), radius, radius));
}

}  // namespace platform
