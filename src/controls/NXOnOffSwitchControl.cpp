/*
 * Turns mouse and keyboard input into state changes of the switch and leaves the painting to its
 * cell. A press runs through mouseDown, mouseDragged and mouseUp, with lastTrackingPoint_ handing
 * the previous position to the cell, and the last two do nothing unless the cell is tracking.
 * Arrow keys bypass the cell and set the state directly in keyUp.
 */
#include "controls/NXOnOffSwitchControl.h"

#include "platform/kit/Application.h"
#include "platform/kit/KeyCodes.h"

using platform::MixedState;
using platform::OffState;
using platform::OnState;

NXOnOffSwitchControl::NXOnOffSwitchControl(const platform::Rect& frame)
    : Button(frame), cell_(std::make_unique<NXOnOffSwitchControlCell>(*this)) {
    setButtonType(platform::ButtonType::PushOnPushOff);
    setBordered(false);
}

NXOnOffSwitchControl::~NXOnOffSwitchControl() = default;

platform::View* NXOnOffSwitchControl::hitTest(platform::Point point) {
    // Only hit testing looks at the flag. mouseDragged and mouseUp do not, so a press already
    // under way when it is set can still finish.
    if (freeze_) return nullptr;
    return Button::hitTest(point);
}

int NXOnOffSwitchControl::arrowOf(const platform::Event& event) {
    static const std::string left = platform::utf8FromCodePoint(platform::FunctionKey::LeftArrow);
    static const std::string right = platform::utf8FromCodePoint(platform::FunctionKey::RightArrow);
    // Compares just the leading bytes, because an arrow's UTF-8 form can take several; empty or
    // shorter text does not match.
    if (event.characters.compare(0, left.size(), left) == 0) return -1;
    if (event.characters.compare(0, right.size(), right) == 0) return 1;
    return 0;
}

void NXOnOffSwitchControl::keyDown(const platform::Event& event) {
    // Swallowed here so the base button does not see it. The move waits for keyUp, so holding an
    // arrow down does not run through the states.
    if (arrowOf(event) != 0) return;
    Button::keyDown(event);
}

void NXOnOffSwitchControl::keyUp(const platform::Event& event) {
    const int arrow = arrowOf(event);
    if (arrow == 0) {
        Button::keyUp(event);
        return;
    }
    const int from = state();
    int to = from;
    // With mixed state allowed, right arrows go Off, Mixed, On and then beep; without it, Off goes
    // straight to On. The left arrow mirrors this.
    if (arrow > 0) {
        if (from == OffState)
            to = allowsMixedState() ? MixedState : OnState;
        else if (from == MixedState)
            to = OnState;
        else if (from == OnState)
            beep();
    } else {
        if (from == OnState)
            to = allowsMixedState() ? MixedState : OffState;
        else if (from == MixedState)
            to = OffState;
        else if (from == OffState)
            beep();
    }
    if (to == from || !isEnabled()) return;
    // The state is set before the action goes out, so a receiver that reads it sees the new one.
    setState(to);
    setNeedsDisplay(true);
    sendAction();
}

void NXOnOffSwitchControl::beep() {
    platform::Application::beep();
}

void NXOnOffSwitchControl::mouseDown(const platform::Event& event) {
    if (!isEnabled()) return;
    lastTrackingPoint_ = convertPoint(event.locationInWindow, nullptr);
    cell_->startTrackingAt(lastTrackingPoint_, *this);
    setHighlighted(true);
    setNeedsDisplay(true);
}

void NXOnOffSwitchControl::mouseDragged(const platform::Event& event) {
    if (!cell_->tracking()) return;
    const platform::Point p = convertPoint(event.locationInWindow, nullptr);
    cell_->continueTracking(lastTrackingPoint_, p, *this);
    lastTrackingPoint_ = p;
    setNeedsDisplay(true);
}

void NXOnOffSwitchControl::mouseUp(const platform::Event& event) {
    if (!cell_->tracking()) return;
    // Holds the control until this method returns, in case the action's receiver drops the last
    // other reference to it.
    auto keep = weak_from_this().lock();
    const platform::Point p = convertPoint(event.locationInWindow, nullptr);
    // Must run before setNextState. A click leaves the state alone, so the step toggles it; a
    // two-state drag let go on the On side sets Off, and the step gives On. The action follows
    // even if the drag ends in the state it began with.
    cell_->stopTracking(lastTrackingPoint_, p, *this, true);
    setHighlighted(false);
    // The cell left the state before the one to end in; the move to the next state lands there.
    setNextState();
    setNeedsDisplay(true);
    sendAction();
}

void NXOnOffSwitchControl::drawRect(platform::GraphicsContext& context, const platform::Rect&) {
    cell_->drawWithFrame(context, bounds(), *this);
}
