/*
 * Turns mouse events into changes of the value and the trim range. mouseDown decides once what the
 * press has hit and stores it in mouseDownType; later drags act on that type alone, wherever the
 * mouse goes, until onMouseUp clears it. Positions are converted to slider coordinates first, then
 * to values through valueAtTrackX. While mouseDown is set, setValue parks incoming values, and the
 * release applies the last of them before it sends the action.
 */
#include <algorithm>

#include "VideoEditor/NXSegmentSlider.h"
#include "platform/kit/Cursor.h"
#include "platform/kit/Event.h"
#include "platform/kit/Window.h"

using platform::Point;
using platform::Rect;

namespace {
bool rangeMoveModifiers(std::uint32_t flags) {
    return (flags & (platform::ShiftKeyMask | platform::CommandKeyMask)) != 0;
}
}  // namespace

void NXSegmentSlider::mouseDown(const platform::Event& event) {
    NXSSFlag.mouseDown = true;
    NXSSFlag.mouseDrag = false;
    const Point p = convertPoint(event.locationInWindow, nullptr);
    auto grab = [this](int type) {
        NXSSFlag.mouseDownType = type;
        platform::Cursor::closedHandCursor().push();
        // Remembered so that onMouseUp pops exactly what was pushed; a plain track click pushes no
        // cursor.
        NXSSFlag.cursorPushed = true;
    };
    // The knob is tested first, so it wins where it lies over a handle.
    if (progressKnob_->frame().containsPoint(p)) {
        grab(KnobDrag);
    } else if (editable_ && rangeMoveModifiers(event.modifierFlags)) {
        // With a modifier held, a press outside the range becomes None instead of falling through
        // to a handle or a track click, and its drags change nothing.
        const bool inside = segmentsCell_ && segmentsCell_->pointInControlArea(p);
        grab(inside ? RangeMove : None);
        if (inside) NXSSFlag.markMoveStartX = static_cast<float>(p.x);
    } else if (editable_ && segmentsCell_ && (segmentSide_ = segmentsCell_->pointInOneControl(p))) {
        grab(HandleDrag);
    } else {
        NXSSFlag.mouseDownType = TrackClick;
        // With a range present, only clicks between its inner edges move the playhead.
        if (segmentsCell_ && !segmentsCell_->pointInControlArea(p)) return;
        // Clicks in the margins beside the track land on its ends, so the value stays in range.
        const Rect& track = NXSSFlag.progressRects_;
        // std::clamp needs its low bound no greater than its high one, and the track's width goes
        // negative on a slider narrower than its two insets, hence the inner max.
        const double x = std::clamp(p.x, track.origin.x, track.origin.x + std::max(0.0, track.size.width));
        currentValue_ = valueAtTrackX(x);
        updateCurrent();
        sendAction();
    }
}

void NXSegmentSlider::mouseDragged(const platform::Event& event) {
    if (!NXSSFlag.mouseDown) return;
    onMouseDragged(convertPoint(event.locationInWindow, nullptr), event.modifierFlags);
}

void NXSegmentSlider::mouseUp(const platform::Event&) {
    if (!NXSSFlag.mouseDown) return;
    onMouseUp();
}

// The track's end is applied last, so it wins over the least gap when both cannot be kept. With
// the right handle at 214 and a gap of 20, dragging the left one to 210 gives 194; with the right
// handle at 24, the gap asks for 4 and the result is 14.
double NXSegmentSlider::checkPositionValueForOne(double x, bool isLeft) const {
    const Rect& left = segmentsCell_->leftOne()->frame();
    const Rect& right = segmentsCell_->rightOne()->frame();
    if (isLeft) return std::max(std::min(x, right.origin.x - minSegDistanceValue_), kTrackInset);
    return std::min(std::max(x, left.origin.x + left.size.width + minSegDistanceValue_),
                    kTrackInset + NXSSFlag.progressRects_.size.width);
}

void NXSegmentSlider::onMouseDragged(Point p, std::uint32_t modifierFlags) {
    const Rect& track = NXSSFlag.progressRects_;
    const double x = std::min(kTrackInset + track.size.width, std::max(kTrackInset, p.x));
    NXSSFlag.mouseDrag = true;
    switch (NXSSFlag.mouseDownType) {
        case KnobDrag:
            currentValue_ = valueAtTrackX(x);
            updateCurrent();
            break;
        case RangeMove: {
            // Letting go of the modifier pauses the move without touching markMoveStartX, so
            // pressing it again covers the whole distance since the last accepted step.
            if (!rangeMoveModifiers(modifierFlags) || !segmentsCell_) return;
            const double dx = x - NXSSFlag.markMoveStartX;
            // A refused step also keeps the old start, so the range stays put until the mouse is
            // back at a distance that fits.
            if (segmentsCell_->beyondRect_withOffset(track, dx)) return;
            segmentsCell_->offsetSegment(dx);
            // The playhead travels with the range.
            currentValue_ += valueAtTrackX(kTrackInset + dx);
            NXSSFlag.markMoveStartX = static_cast<float>(x);
            updateCurrent();
            break;
        }
        case HandleDrag: {
            if (!segmentsCell_ || !segmentSide_) return;
            // The handles never cross.
            if (segmentsCell_->oneControlbeyondOther_point(segmentSide_.get(), Point{x, p.y})) return;
            const bool isLeft = segmentSide_ == segmentsCell_->leftOne();
            // The gap is kept in points, so x is limited before it is converted to a value.
            const float edgeValue = positionToSegementValue(checkPositionValueForOne(x, isLeft));
            if (isLeft) {
                setSegmentLeftValue(edgeValue);
            } else {
                setSegmentRightValue(edgeValue);
            }
            // The knob follows the mouse, even past a handle that the least gap holds back.
            currentValue_ = valueAtTrackX(x);
            updateCurrent();
            break;
        }
        default:
            break;
    }
}

void NXSegmentSlider::onMouseUp() {
    // Cleared first, so that a setValue made in response to the action below takes effect at once
    // instead of being parked.
    NXSSFlag.mouseDown = false;
    NXSSFlag.mouseDownType = None;
    segmentSide_.reset();
    if (NXSSFlag.isRemaind) {
        currentValue_ = NXSSFlag.markRemaindValue;
        NXSSFlag.isRemaind = false;
        updateCurrent();
    }
    if (NXSSFlag.cursorPushed) {
        platform::Cursor::pop();
        NXSSFlag.cursorPushed = false;
    }
    // The knob and handles may have moved, so their open-hand areas have to be rebuilt by
    // resetCursorRects.
    updateCursorTrackRect();
    NXSSFlag.mouseDrag = false;
    // Sent last, when the parked value is applied and the press state is cleared, so a receiver
    // reads the final value.
    sendAction();
}

void NXSegmentSlider::resetCursorRects() {
    discardCursorRects();
    const auto open = platform::Cursor::openHandCursor();
    addCursorRect(progressKnob_->frame(), open);
    // Without a range an empty rectangle stands in for the handle.
    addCursorRect(segmentsCell_ ? segmentsCell_->leftOne()->frame() : Rect(), open);
    addCursorRect(segmentsCell_ ? segmentsCell_->rightOne()->frame() : Rect(), open);
}
