/*
 * Paints the switch and works out what a press means for the control's state. thumbRectInFrame
 * places the thumb by that state, and while tracking the mouse's offset from the start of the
 * press is added and held within bounds. startTrackingAt, continueTracking and stopTracking run in
 * that order: the first two record the thumb's centre, and the last reads it unless the press was
 * a click. drawWithFrame paints track, tint, labels and thumb in one transparency layer.
 */
#include "controls/NXOnOffSwitchControlCell.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Window.h"

using platform::BezierPath;
using platform::Color;
using platform::Gradient;
using platform::Point;
using platform::Rect;

namespace {
constexpr double kRadius = 2.5;
}

NXOnOffSwitchControlCell::NXOnOffSwitchControlCell(platform::Button& control) : control_(control) {
    furtherInit();
}

// Puts labels, colour scheme and click limits back to their defaults. Custom colours and a press
// under way are left as they are.
void NXOnOffSwitchControlCell::furtherInit() {
    clickTimeout_ = 1.0f / 3;
    maxDist_ = {6, 6};
    showsOnOffLabels_ = true;
    onOffSwitchControlColors_ = BlueOnClearOff;
    onSwitchLabel_ = "ON";
    offSwitchLabel_ = "OFF";
}

void NXOnOffSwitchControlCell::setOnOffSwitchCustomOnColor(Color on, Color off) {
    customOffColor_ = off;
    customOnColor_ = on;
}

std::optional<Color> NXOnOffSwitchControlCell::onColor() const {
    switch (onOffSwitchControlColors_) {
        case CustomColors:
            return customOnColor_;
        case BlueOnClearOff:
        case BlueOnRedOff:
            return Color::rgb(0, 0.3, 1.0, 0.6);
        case GreenOnRedOff:
            return Color::rgb(0, 0.7, 0, 0.6);
        default:
            // The scheme is stored as a plain int, so a value outside the enum can reach this
            // point and gives no tint.
            return std::nullopt;
    }
}

std::optional<Color> NXOnOffSwitchControlCell::offColor() const {
    switch (onOffSwitchControlColors_) {
        case CustomColors:
            return customOffColor_;
        case BlueOnClearOff:
            // Fully transparent rather than absent: tintBackgroundWithFrame paints neither side
            // unless both colours exist, so the blue side depends on this one.
            return Color::rgb(1.0, 0, 0, 0);
        case GreenOnRedOff:
        case BlueOnRedOff:
            return Color::rgb(0.7, 0, 0, 0.6);
        default:
            return std::nullopt;
    }
}

// The thumb takes 45% of the width inside a 1-point margin. In a frame 102 wide starting at 0 it
// is 45 wide, with its left edge at 1 for Off, 28.5 for Mixed and 56 for On.
Rect NXOnOffSwitchControlCell::thumbRectInFrame(const Rect& frame) const {
    const double e = frame.width() - 2;
    const double width = 0.45 * e;
    double x = frame.minX() + 1;
    if (control_.state() == platform::OnState)
        x = frame.minX() + 1 + e - width;
    else if (control_.state() == platform::MixedState)
        x = frame.minX() + 1 + (e - width) / 2;
    return Rect(x, frame.minY() + 1, width, frame.height() - 2);
}

double NXOnOffSwitchControlCell::centerXForThumbWithFrame(const Rect& frame) const {
    const Rect thumb = thumbRectInFrame(frame);
    double x = thumb.minX();
    if (tracking_) {
        x += trackingPoint_.x - initialTrackingPoint_.x;
        // std::clamp needs an upper bound no lower than its lower one, which std::max guarantees.
        // In a frame 102 wide at 0, an Off thumb dragged 80 to the right stops at 57, so its
        // centre is 79.5.
        x = std::clamp(x, frame.minX(), std::max(frame.minX(), frame.maxX() - thumb.width()));
    }
    return x + thumb.width() / 2;
}

double NXOnOffSwitchControlCell::labelFontSize() const {
    switch (control_.controlSize()) {
        case platform::ControlSize::Small:
            return 11;
        case platform::ControlSize::Mini:
            return 9;
        default:
            return 13;
    }
}

void NXOnOffSwitchControlCell::drawText(platform::GraphicsContext& context, const std::string& text,
                                        const Rect& rect) const {
    const platform::AttributedString label(
        text, platform::TextAttributes(platform::Font::boldSystemFont(labelFontSize()), Color::whiteColor()));
    // Centres the text both ways; a label wider than the rectangle spills equally over its two
    // ends.
    const platform::Size size = context.measureText(label);
    context.drawTextAtPoint(label, {(rect.width() - size.width) / 2 + rect.minX(),
                                    (rect.height() - size.height) / 2 + rect.minY()});
}

void NXOnOffSwitchControlCell::tintBackgroundWithFrame(platform::GraphicsContext& context, const Rect& frame,
                                                       platform::View& view) const {
    const double angle = angleFor(view);
    context.saveGraphicsState();
    context.clipToPath(BezierPath::roundedRect(frame, kRadius, kRadius));
    const Rect thumb = thumbRectInFrame(frame);
    const double cx = centerXForThumbWithFrame(frame);
    // The two tints meet at the thumb's centre, so the thumb, drawn later, hides the seam.
    const Rect left(frame.minX(), frame.minY(), cx - frame.minX(), frame.height());
    const Rect right(cx, frame.minY(), frame.maxX() - cx, frame.height());
    const auto on = onColor(), off = offColor();
    if (on && off) {
        Gradient(*on, *on).drawInRect(context, left.inset(1, 1), angle);
        Gradient(*off, *off).drawInRect(context, right.inset(1, 1), angle);
    }
    context.restoreGraphicsState();
    if (!showsOnOffLabels_) return;
    const double g = frame.width() * 2 / 3;
    const double thumbLeft = tracking_ ? cx - thumb.width() / 2 : thumb.minX();
    const double thumbRight = tracking_ ? cx + thumb.width() / 2 : thumb.maxX();
    // Both labels are drawn each time, on either side of the thumb, and drawWithFrame's clip cuts
    // what falls outside. In a frame 102 wide at 0 and Off, the on label's box runs from -65 to 5,
    // so its centred text is out of view.
    drawText(context, onSwitchLabel_, Rect(thumbLeft - g + 2, frame.minY(), g + 2, frame.height()));
    drawText(context, offSwitchLabel_, Rect(thumbRight - 2, frame.minY(), g - 2, frame.height()));
}

void NXOnOffSwitchControlCell::drawWithFrame(platform::GraphicsContext& context, const Rect& frame,
                                             platform::View& view) {
    const double angle = angleFor(view);
    if (tracking_) trackingCellFrame_ = frame;
    context.beginTransparencyLayer();
    BezierPath track = BezierPath::roundedRect(frame.inset(1, 1), kRadius, kRadius);
    track.setLineWidth(1);
    context.setStrokeColor(Color::white(0.125));
    context.strokePath(track);
    Gradient(Color::white(0.5), Color::white(2.0 / 3)).drawInBezierPath(context, track, angle);

    context.saveGraphicsState();
    context.clipToPath(BezierPath::roundedRect(frame, kRadius, kRadius));
    // The labels are drawn by the tint step as well, so a switch that allows the mixed state shows
    // neither tint nor labels.
    if (!control_.allowsMixedState()) tintBackgroundWithFrame(context, frame, view);
    // The 4-point shade lies along the top edge, which is the low y in a flipped view and the high
    // y otherwise.
    const Rect strip(frame.minX(), view.isFlipped() ? frame.minY() : frame.maxY() - 4, frame.width(), 4);
    Gradient(Color::white(0, 0.35), Color::white(0, 0)).drawInRect(context, strip, angle);
    context.restoreGraphicsState();

    // Comes after the tint and labels so that the thumb covers them, and before the white wash so
    // that a disabled switch fades as a whole.
    drawInteriorWithFrame(context, frame, view);
    if (!control_.isEnabled()) {
        // A white wash: lightening with white is the same as laying white over it.
        context.fillRect(frame, Color::white(1.0, 2.0 / 3));
    }
    context.endTransparencyLayer();
}

Rect NXOnOffSwitchControlCell::innerFrame(const Rect& frame) {
    return Rect(frame.minX() + 1, frame.minY() + 1, frame.width() - 2, frame.height() - 2);
}

void NXOnOffSwitchControlCell::drawInteriorWithFrame(platform::GraphicsContext& context, const Rect& frame,
                                                     platform::View& view) {
    Rect thumb = thumbRectInFrame(frame);
    const Rect inner = innerFrame(frame);
    context.saveGraphicsState();
    context.clipToPath(BezierPath::roundedRect(inner, kRadius, kRadius));
    if (tracking_) {
        thumb.origin.x += trackingPoint_.x - initialTrackingPoint_.x;
        thumb.origin.x =
            std::clamp(thumb.origin.x, inner.minX(), std::max(inner.minX(), inner.maxX() - thumb.width()));
        // Measured on the inner frame, exactly as recordThumb does. The two must agree, or the
        // outcome of a drag would depend on whether a paint came last.
        trackingThumbCenterX_ = centerXForThumbWithFrame(inner);
    }
    const BezierPath knob = BezierPath::roundedRect(thumb, kRadius, kRadius);
    context.setShadow(platform::Shadow{{0, 0}, 3, Color::white(0, 0.5)});
    const platform::Window* window = view.window();
    if (window && window->firstResponder() == &view) {
        // The line is 2 wide and centred 1 point outside the thumb, so the focus ring starts at
        // the thumb's edge and reaches 2 points beyond it.
        BezierPath ring = BezierPath::roundedRect(thumb.inset(-1, -1), kRadius + 1, kRadius + 1);
        ring.setLineWidth(2);
        context.setStrokeColor(Color::rgb(0.25, 0.55, 1.0, 0.8));
        context.strokePath(ring);
    }
    context.setFillColor(Color::whiteColor());
    context.fillPath(knob);
    // The white fill has already cast the shadow; clearing it keeps the gradient from casting a
    // second one.
    context.setShadow(std::nullopt);
    Gradient(Color::white(1.0), Color::white(0.9)).drawInBezierPath(context, knob, angleFor(view));
    context.restoreGraphicsState();
}

int NXOnOffSwitchControlCell::hitTestForEvent(Point point, const Rect& rect) {
    return rect.containsPoint(point) ? 1 + 4 : 0;
}

void NXOnOffSwitchControlCell::recordThumb(const Rect& frame) {
    trackingCellFrame_ = frame;
    trackingThumbCenterX_ = centerXForThumbWithFrame(innerFrame(frame));
}

void NXOnOffSwitchControlCell::startTrackingAt(Point point, platform::View& view) {
    tracking_ = true;
    initialTrackingPoint_ = trackingPoint_ = point;
    initialTrackingTime_ = trackingTime_ = platform::RunLoop::clock().now();
    // Gives stopTracking a valid centre even if no drag follows. A long press without movement
    // then resolves to the side where the thumb already stands, so the state ends unchanged.
    recordThumb(view.bounds());
}

void NXOnOffSwitchControlCell::continueTracking(Point, Point current, platform::View& view) {
    trackingPoint_ = current;
    // Both times restart with each movement, so a release straight after one passes the time test
    // and only distance can rule out a click.
    initialTrackingTime_ = trackingTime_ = platform::RunLoop::clock().now();
    // What the redraw of this step records; kept here too, so the outcome does not wait on a paint.
    recordThumb(view.bounds());
}

// The limits are exclusive: with the default of 6, a release 5 points away can be a click and one
// exactly 6 points away cannot. The elapsed time runs up to trackingTime_, which stopTracking
// updates just before asking.
bool NXOnOffSwitchControlCell::isClick(Point stop) const {
    // Distances, not signed differences: a fast move to the left is no click however far it goes.
    return trackingTime_ - initialTrackingTime_ < clickTimeout_ &&
           std::fabs(stop.y - initialTrackingPoint_.y) < maxDist_.height &&
           std::fabs(stop.x - initialTrackingPoint_.x) < maxDist_.width;
}

void NXOnOffSwitchControlCell::stopTracking(Point, Point stop, platform::View&, bool) {
    // From here on the thumb is drawn at the place of the control's state again, without the mouse
    // offset.
    tracking_ = false;
    trackingTime_ = platform::RunLoop::clock().now();
    if (isClick(stop)) return;
    const double width = trackingCellFrame_.width();
    // The centre as a share of the width; an empty frame counts as 0, which means Off. A centre of
    // 60 in a width of 102 gives about 0.59: On with two states, Mixed with three.
    const double r = width > 0 ? trackingThumbCenterX_ / width : 0;
    int desired;
    if (!control_.allowsMixedState())
        desired = r < 0.5 ? platform::OffState : platform::OnState;
    else
        desired = r < 1.0 / 3 ? platform::OffState : (r < 2.0 / 3 ? platform::MixedState : platform::OnState);
    // Relies on the control stepping Off, Mixed, On and back to Off, or just between Off and On
    // without the mixed state. To end in Mixed, for example, the control is left at Off.
    int preceding;
    if (!control_.allowsMixedState())
        preceding = desired == platform::OffState ? platform::OnState : platform::OffState;
    else if (desired == platform::OffState)
        preceding = platform::OnState;
    else if (desired == platform::MixedState)
        preceding = platform::OffState;
    else
        preceding = platform::MixedState;
    control_.setState(preceding);
}
