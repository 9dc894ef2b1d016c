/*
 * Converts between a value and a place on the bar: knobRect goes from value to place,
 * valueForPoint back again. Changes to the range or the ticks pass the current value through
 * setDoubleValue once more, so it is fitted to the new limits. Press, drag and release take the
 * value from the pointer, and tracking_ ties the last two to a press that was accepted while
 * enabled.
 */
#include "platform/kit/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

namespace platform {

Slider::Slider(const Rect& frame) : Control(frame) {
    Control::setDoubleValue(0);
}

void Slider::setMinValue(double value) {
    min_ = value;
    // Setting the value again fits it to the new range: 0.8 becomes 0.5 when the maximum drops to
    // 0.5.
    setDoubleValue(doubleValue());
}

void Slider::setMaxValue(double value) {
    max_ = value;
    setDoubleValue(doubleValue());
}

void Slider::setNumberOfTickMarks(int count) {
    ticks_ = std::max(0, count);
    setDoubleValue(doubleValue());
}

void Slider::setAllowsTickMarkValuesOnly(bool only) {
    ticksOnly_ = only;
    setDoubleValue(doubleValue());
}

double Slider::tickMarkValueAtIndex(int index) const {
    if (ticks_ <= 1) return min_;
    // Five ticks on 0..1 put index 1 at 0.25. An index outside the ticks takes the nearest end.
    return min_ + (max_ - min_) * std::clamp(index, 0, ticks_ - 1) / (ticks_ - 1);
}

double Slider::closestTickMarkValueToValue(double value) const {
    if (ticks_ <= 1 || !(max_ > min_)) return ticks_ == 1 ? min_ : value;
    const double step = (max_ - min_) / (ticks_ - 1);
    // On 0..10 with 5 ticks the step is 2.5, so 6 lies at 2.4 steps, rounds to tick 2 and gives 5.
    return tickMarkValueAtIndex(static_cast<int>(std::lround((value - min_) / step)));
}

void Slider::setDoubleValue(double value) {
    // NaN would pass through the clamp, so it becomes the minimum, as either infinity does.
    if (!std::isfinite(value)) value = min_;
    // std::clamp needs ordered limits, and the two may be crossed while they are being set one
    // after the other.
    const double lo = std::min(min_, max_), hi = std::max(min_, max_);
    value = std::clamp(value, lo, hi);
    if (ticksOnly_ && ticks_ > 0) value = closestTickMarkValueToValue(value);
    Control::setDoubleValue(value);
}

Rect Slider::barRect() const {
    const Rect b = bounds();
    // Half a knob comes off each end, so a knob centred on the bar's end stays inside the bounds:
    // a width of 100 gives a bar from 8 to 92.
    const double half = knobThickness() / 2;
    if (isVertical()) return Rect(b.midX() - 2, b.minY() + half, 4, std::max(0.0, b.height() - 2 * half));
    return Rect(b.minX() + half, b.midY() - 2, std::max(0.0, b.width() - 2 * half), 4);
}

Rect Slider::knobRect() const {
    const Rect bar = barRect();
    const double range = max_ - min_;
    // An empty or reversed range puts the knob at the minimum's end and avoids dividing by zero.
    const double f = range > 0 ? std::clamp((doubleValue() - min_) / range, 0.0, 1.0) : 0.0;
    const double k = knobThickness();
    if (isVertical()) {
        // The maximum is at the top of the screen.
        const double y = isFlipped() ? bar.maxY() - f * bar.height() : bar.minY() + f * bar.height();
        return Rect(bar.midX() - k / 2, y - k / 2, k, k);
    }
    const double x = bar.minX() + f * bar.width();
    return Rect(x - k / 2, bar.midY() - k / 2, k, k);
}

double Slider::valueForPoint(Point p) const {
    const Rect bar = barRect();
    double f = 0;
    if (isVertical()) {
        if (!(bar.height() > 0)) return min_;
        f = (p.y - bar.minY()) / bar.height();
        // In a flipped view y grows downwards, so the fraction is turned round to match knobRect,
        // with the maximum at the top.
        if (isFlipped()) f = 1.0 - f;
    } else {
        if (!(bar.width() > 0)) return min_;
        f = (p.x - bar.minX()) / bar.width();
    }
    // A pointer dragged past the bar's end gives that end's value.
    return min_ + (max_ - min_) * std::clamp(f, 0.0, 1.0);
}

void Slider::drawRect(GraphicsContext& context, const Rect&) {
    const Rect bar = barRect();
    drawBar(context, bar);
    drawTickMarks(context, bar);
    drawKnob(context, knobRect());
}

void Slider::drawBar(GraphicsContext& context, const Rect& bar) {
    context.setFillColor(isEnabled() ? Color::white(0.7) : Color::white(0.85));
    context.fillPath(BezierPath::roundedRect(bar, 2, 2));
}

void Slider::drawTickMarks(GraphicsContext& context, const Rect& bar) {
    if (ticks_ <= 0) return;
    context.setFillColor(Color::white(0.5));
    for (int i = 0; i < ticks_; ++i) {
        const double f = ticks_ == 1 ? 0.5 : static_cast<double>(i) / (ticks_ - 1);
        if (isVertical())
            context.fillRect(Rect(bar.maxX() + 4, bar.minY() + f * bar.height() - 0.5, 4, 1));
        else
            context.fillRect(Rect(bar.minX() + f * bar.width() - 0.5, bar.minY() - 8, 1, 4));
    }
}

void Slider::drawKnob(GraphicsContext& context, const Rect& knob) {
    BezierPath path = BezierPath::oval(knob.inset(1, 1));
    context.setFillColor(isHighlighted() ? Color::white(0.85) : Color::whiteColor());
    context.fillPath(path);
    path.setLineWidth(1);
    context.setStrokeColor(Color::white(0.5));
    context.strokePath(path);
}

void Slider::mouseDown(const Event& event) {
    if (!isEnabled()) return;
    tracking_ = true;
    setHighlighted(true);
    setDoubleValue(valueForPoint(convertPoint(event.locationInWindow, nullptr)));
    if (isContinuous()) sendAction();
}

void Slider::mouseDragged(const Event& event) {
    if (!tracking_) return;
    setDoubleValue(valueForPoint(convertPoint(event.locationInWindow, nullptr)));
    if (isContinuous()) sendAction();
}

void Slider::mouseUp(const Event& event) {
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    setDoubleValue(valueForPoint(convertPoint(event.locationInWindow, nullptr)));
    // Sent whether or not the slider is continuous, after the final value is stored.
    sendAction();
}

}  // namespace platform
