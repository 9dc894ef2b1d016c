/*
 * Draws a horizontal slider and turns mouse presses into values. beginClip stores the current size
 * in width_ and height_, which the later drawing steps read, so it has to run first. During a
 * press, drags change only tempValue_; mouseUp writes the position of the release to value_ and
 * sends the action.
 */
#include "controls/NXSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

using platform::Rect;

namespace {
// Shared by every slider of the process, as the drag events of one mouse are.
int dragCounter = 0;
}  // namespace

NXSlider::NXSlider(const Rect& frame) : Control(frame) {}

int NXSlider::dragEventCount() {
    return dragCounter;
}

void NXSlider::sizeToFit() {
    setFrame(Rect(0, 0, 100, 15));
}

void NXSlider::setValue(double value) {
    value_ = value;
    // During a press the new value is stored without a redraw, and a release at a usable position
    // replaces it.
    if (!isTrackingMouse_) setNeedsDisplay(true);
}

// Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2; NaN and infinity give 0. The clamp comes
// before the cast because converting a double outside int's range is undefined, so 3e9 gives
// 2147483647.
int NXSlider::intValue() const {
    const double v = std::trunc(value());
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

void NXSlider::setEnabled(bool enabled) {
    if (enabled == isEnabled()) return;
    if (superview()) {
        Control::setEnabled(enabled);
        return;
    }
    // Without a superview the flag is only stored.
    const bool display = needsDisplay();
    Control::setEnabled(enabled);
    // Withdraws only a redraw that this call asked for; one already pending stays.
    if (!display) setNeedsDisplay(false);
}

NXSlider::Components NXSlider::components(platform::Color c) {
    return {static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
            static_cast<float>(c.alpha)};
}

double NXSlider::valuePosition() const {
    const double h = height_, w = width_;
    const double range = maxValue_ - minValue_;
    const double v = value();
    double p = range > 0 && std::isfinite(v) ? w * (v / range) : 0;
    // Keeps the knob's centre half a height away from both ends so that the whole knob fits. At
    // 100 by 15 with a range of 0 to 100, value 3 lands at 7.5, 50 at 50 and 99 at 92.5.
    return std::max(h / 2, std::min(p, w - h / 2));
}

platform::BezierPath NXSlider::trackPath() const {
    const double h = height_;
    // At height 15 the inset is 3, leaving a track 9 high, and the radius of 4.5 rounds its ends
    // fully.
    return platform::BezierPath::roundedRect(Rect(0, 0, width_, height_).inset(0.2 * h, 0.2 * h), 0.3 * h,
                                             0.3 * h);
}

void NXSlider::drawRect(platform::GraphicsContext& context, const Rect&) {
    beginClip(context);
    drawBackground(context);
    drawValue(context);
    drawBackgroundBorder(context);
    endClip(context);
    // Drawn after the clip is lifted, because the knob is taller than the track and would be cut:
    // 13 against 9 at height 15.
    drawKnob(context);
}

void NXSlider::beginClip(platform::GraphicsContext& context) {
    height_ = static_cast<float>(bounds().height());
    width_ = static_cast<float>(bounds().width());
    context.saveGraphicsState();
    context.clipToPath(trackPath());
}

void NXSlider::drawBackground(platform::GraphicsContext& context) {
    context.fillRect(Rect(0, 0, width_, height_), backgroundColor());
}

void NXSlider::drawValue(platform::GraphicsContext& context) {
    context.fillRect(Rect(0, 1, valuePosition(), height_ - 2), fillColor());
}

void NXSlider::drawBackgroundBorder(platform::GraphicsContext& context) {
    platform::BezierPath track = trackPath();
    track.setLineWidth(1);
    context.setStrokeColor(borderColor());
    // The clip follows the same path, so only the inner half of this 1-point line shows.
    context.strokePath(track);
}

void NXSlider::endClip(platform::GraphicsContext& context) {
    context.restoreGraphicsState();
}

void NXSlider::drawKnob(platform::GraphicsContext& context) {
    const double h = height_;
    const double p = valuePosition();
    platform::BezierPath knob =
        platform::BezierPath::roundedRect(Rect(p - h / 2 + 1, 1, h - 2, h - 2), h / 2, h / 2);
    knob.setLineWidth(1);
    context.saveGraphicsState();
    context.setFillColor(platform::Color::white(239 / 255.0));
    context.fillPath(knob);
    context.setStrokeColor(platform::Color::white(39 / 255.0));
    context.strokePath(knob);
    context.restoreGraphicsState();
}

// Returns false and leaves *value untouched for an empty width, an empty range or a result that is
// not finite; callers then keep what they had. With width 200 and a range of 0 to 10, x = 50 gives
// 2.5 and x = -20 is held at 0.
bool NXSlider::valueAtPoint(platform::Point point, double* value) const {
    const double w = bounds().width();
    const double range = maxValue_ - minValue_;
    if (!(w > 0) || !(range > 0)) return false;
    const double v = range * point.x / w;
    if (!std::isfinite(v)) return false;
    *value = std::clamp(v, minValue_, maxValue_);
    return true;
}

void NXSlider::mouseDown(const platform::Event&) {
    if (!isEnabled()) return;
    // The drag starts from the committed value. The press position itself is not read, so the
    // value first moves with a drag or the release.
    tempValue_ = value_;
    isTrackingMouse_ = true;
    dragCounter = 0;
}

void NXSlider::mouseDragged(const platform::Event& event) {
    if (!isEnabled() || !isTrackingMouse_) return;
    double v;
    if (valueAtPoint(convertPoint(event.locationInWindow, nullptr), &v)) tempValue_ = v;
    setNeedsDisplay(true);
    if (isContinus_ && hasAction()) {
        // Sends on every tenth drag event: 25 of them in one press send two actions, and the
        // release sends one more.
        if (++dragCounter >= 10) {
            dragCounter = 0;
            sendAction();
        }
    }
}

void NXSlider::mouseUp(const platform::Event& event) {
    if (!isTrackingMouse_) return;
    // A slider switched off during the press still ends it, keeping the committed value.
    isTrackingMouse_ = false;
    if (!isEnabled()) {
        setNeedsDisplay(true);
        return;
    }
    double v;
    // Taken from the release point, not from the last drag; if the point gives no value, the
    // committed one stays.
    if (valueAtPoint(convertPoint(event.locationInWindow, nullptr), &v)) value_ = v;
    setNeedsDisplay(true);
    if (hasAction()) sendAction();
}
