/*
 * Draws a knob in a slot and turns mouse input into a position from 0 to 1. Position and knob
 * proportion are clamped on entry, and rectForPart derives from them the knob rectangle that
 * drawing, hit testing and dragging share. mouseDown records the part hit and where the knob was
 * grabbed, which the later mouse events read. Paging and dragging send the action after the
 * change; setDoubleValue alone sends none, so an owner can update the position without being
 * called back.
 */
#include "platform/kit/Scroller.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

namespace platform {

Scroller::Scroller(const Rect& frame) : Control(frame) {}

void Scroller::setKnobProportion(double proportion) {
    // A NaN or infinite proportion becomes 1, which means nothing to scroll and no knob.
    knobProportion_ = std::isfinite(proportion) ? std::clamp(proportion, 0.0, 1.0) : 1.0;
    setNeedsDisplay(true);
}

void Scroller::setDoubleValue(double value) {
    position_ = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    setNeedsDisplay(true);
}

// Distance from the start of the slot (top or left) to a point.
double Scroller::along(Point p) const {
    // In unflipped bounds from 0 to 200 the top is at 200, so a point at y 150 is 50 along.
    const Rect b = bounds();
    if (!isVertical()) return p.x - b.minX();
    return isFlipped() ? p.y - b.minY() : b.maxY() - p.y;
}

Rect Scroller::rectForPart(ScrollerPart part) const {
    const Rect slot = bounds();
    if (part == ScrollerPart::KnobSlot) return slot;
    if (part != ScrollerPart::Knob) return {};
    // An empty rectangle stands for no knob; drawKnob and testPart check for it.
    if (knobProportion_ >= 1.0 || !isEnabled()) return {};
    const double length = isVertical() ? slot.height() : slot.width();
    // The minimum keeps the knob from shrinking too far, and the outer min keeps it within a short
    // slot. A 200-point slot at proportion 0.25 gives 50 unless the minimum is larger; at position
    // 0.5 it starts at 75.
    const double knob = std::min(length, std::max(minimumKnobLength(), knobProportion_ * length));
    const double start = (length - knob) * position_;
    if (!isVertical()) return Rect(slot.minX() + start, slot.minY(), knob, slot.height());
    if (isFlipped()) return Rect(slot.minX(), slot.minY() + start, slot.width(), knob);
    // Position 0 puts the knob's upper edge at maxY; a rectangle's origin is its lower edge here,
    // hence the extra minus knob.
    return Rect(slot.minX(), slot.maxY() - start - knob, slot.width(), knob);
}

ScrollerPart Scroller::testPart(Point point) const {
    if (!bounds().containsPoint(point)) return ScrollerPart::NoPart;
    const Rect knob = rectForPart(ScrollerPart::Knob);
    if (knob.containsPoint(point)) return ScrollerPart::Knob;
    // Without a knob there is no before or after, and mouseDown does nothing for a plain KnobSlot.
    if (knob.isEmpty()) return ScrollerPart::KnobSlot;
    const Rect b = bounds();
    const double knobStart = isVertical() ? (isFlipped() ? knob.minY() - b.minY() : b.maxY() - knob.maxY())
                                          : knob.minX() - b.minX();
    return along(point) < knobStart ? ScrollerPart::DecrementPage : ScrollerPart::IncrementPage;
}

void Scroller::drawRect(GraphicsContext& context, const Rect&) {
    drawKnobSlotInRect(context, rectForPart(ScrollerPart::KnobSlot), false);
    drawKnob(context);
}

void Scroller::drawKnobSlotInRect(GraphicsContext& context, const Rect& slotRect, bool) {
    context.fillRect(slotRect, Color::white(0.96));
}

void Scroller::drawKnob(GraphicsContext& context) {
    const Rect knob = rectForPart(ScrollerPart::Knob);
    if (knob.isEmpty()) return;
    const Rect inner = knob.inset(3, 3);
    // Half the shorter side gives the knob fully rounded ends.
    const double radius = std::min(inner.width(), inner.height()) / 2;
    context.setFillColor(Color::white(0.0, isHighlighted() ? 0.6 : 0.4));
    context.fillPath(BezierPath::roundedRect(inner, radius, radius));
}

void Scroller::mouseDown(const Event& event) {
    if (!isEnabled()) return;
    const Point p = convertPoint(event.locationInWindow, nullptr);
    hitPart_ = testPart(p);
    const Rect knob = rectForPart(ScrollerPart::Knob);
    if (hitPart_ == ScrollerPart::Knob) {
        const Rect b = bounds();
        const double knobStart = isVertical()
                                     ? (isFlipped() ? knob.minY() - b.minY() : b.maxY() - knob.maxY())
                                     : knob.minX() - b.minX();
        // Remembers how far into the knob the pointer went down, so that the knob doesn't jump to
        // the pointer at the first drag.
        grabOffset_ = along(p) - knobStart;
        setHighlighted(true);
        return;
    }
    if (hitPart_ == ScrollerPart::DecrementPage || hitPart_ == ScrollerPart::IncrementPage) {
        // A page is what the knob covers.
        const double step = knobProportion_ < 1.0 ? knobProportion_ / (1.0 - knobProportion_) : 1.0;
        // Position is a fraction of the hidden range, not of the document: at proportion 0.25 a
        // page is 0.25 / 0.75, a third of the range. A step past either end is clamped by
        // setDoubleValue.
        setDoubleValue(position_ + (hitPart_ == ScrollerPart::IncrementPage ? step : -step));
        sendAction();
    }
}

void Scroller::mouseDragged(const Event& event) {
    // A press on the slot pages once; dragging on from there has no effect.
    if (hitPart_ != ScrollerPart::Knob) return;
    const Rect knob = rectForPart(ScrollerPart::Knob);
    const double length = isVertical() ? bounds().height() : bounds().width();
    const double knobLength = isVertical() ? knob.height() : knob.width();
    const double travel = length - knobLength;
    // A knob that fills the slot has no travel to divide by; the negated test also stops on NaN.
    if (!(travel > 0)) return;
    // With a 200-point slot and a 50-point knob, travel is 150: a pointer 95 along that grabbed
    // the knob 20 in gives 75 / 150 = 0.5.
    setDoubleValue((along(convertPoint(event.locationInWindow, nullptr)) - grabOffset_) / travel);
    sendAction();
}

void Scroller::mouseUp(const Event&) {
    if (hitPart_ == ScrollerPart::Knob) setHighlighted(false);
}

}  // namespace platform
