/*
 * Turns keys, clicks and stepper movements into changes of the cell, then holds the total within
 * the limits and sends the action. Arrow steps and a completed two-digit entry are sent at once,
 * while a lone digit waits on a run loop timer that the next digit cancels. The cell's time stamp
 * and the pending timer together form the state of a digit entry. The focus ring depends on the
 * window's key state, so the picker observes its current window and swaps observers whenever that
 * window changes.
 */
#include "VideoEditor/NXTimePicker.h"

#include "VideoEditor/EditorAppearance.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Event.h"
#include "platform/kit/KeyCodes.h"
#include "platform/kit/Window.h"

using platform::Event;
using platform::Rect;

namespace {

// The digit a key stands for, or -1: the main row and the keypad, indexed by digit.
int digitForKeyCode(std::uint16_t keyCode) {
    namespace K = platform::KeyCode;
    static constexpr std::uint16_t mainRow[10] = {K::Zero, K::One, K::Two,   K::Three, K::Four,
                                                  K::Five, K::Six, K::Seven, K::Eight, K::Nine};
    static constexpr std::uint16_t keypad[10] = {K::Keypad0, K::Keypad1, K::Keypad2, K::Keypad3, K::Keypad4,
                                                 K::Keypad5, K::Keypad6, K::Keypad7, K::Keypad8, K::Keypad9};
    for (int digit = 0; digit < 10; ++digit) {
        if (keyCode == mainRow[digit] || keyCode == keypad[digit]) return digit;
    }
    return -1;
}

// A second digit completes the entry only this soon after the first.
constexpr double kDigitEntryWindow = 1.0;
// A lone digit is sent this long after it was typed.
constexpr double kDelayedSend = 1.0;

}  // namespace

NXTimePicker::NXTimePicker(const Rect& frame) : Control(frame) {
    // The cell keeps a plain pointer back to the picker, which stays valid because the cell is a
    // member and dies with it.
    cell_.setControlView(this);
    awakeFromNib();
}

// The window observers capture a bare `this`, so they have to be gone before the picker is.
NXTimePicker::~NXTimePicker() {
    cancelPendingSend();
    stopObservingWindow();
}

void NXTimePicker::awakeFromNib() {
    minValue_ = 0;
    maxValue_ = INT_MAX;
    setPickerStyle(1);
}

void NXTimePicker::setDoubleValue(double seconds) {
    cell_.setDoubleValue(seconds);
    checkTimeValue();
    setNeedsDisplay(true);
}

void NXTimePicker::setIntegerValue(long seconds) {
    cell_.setIntegerValue(seconds);
    checkTimeValue();
    setNeedsDisplay(true);
}

// Writes the field without applying the limits; a total outside them stays visible until
// checkTimeValue next runs, at the latest when an action is sent.
void NXTimePicker::setHours(int value) {
    cell_.setTimeHours(value);
    setNeedsDisplay(true);
}

void NXTimePicker::setMinutes(int value) {
    cell_.setTimeMinutes(value);
    setNeedsDisplay(true);
}

void NXTimePicker::setSecends(int value) {
    cell_.setTimeSecends(value);
    setNeedsDisplay(true);
}

void NXTimePicker::setPickerStyle(int style) {
    pickerStyle_ = style;
    cell_.setCellPickerStyle(style);
    setNeedsDisplay(true);
}

void NXTimePicker::setEnabled(bool enabled) {
    // The cell has its own flag, which picks the text colour and makes it refuse clicks, so both
    // must change together.
    cell_.setEnabled(enabled);
    Control::setEnabled(enabled);
}

void NXTimePicker::moveRight() {
    cell_.moveRight();
    setNeedsDisplay(true);
}

void NXTimePicker::moveLeft() {
    cell_.moveLeft();
    setNeedsDisplay(true);
}

void NXTimePicker::performClick() {
    fire2SendAction();
}

// Only a total outside the limits rewrites the fields: with an upper limit of 60, 0:1:15 becomes
// 0:1:0. A total inside them leaves the fields exactly as they stand, even unnormalised.
void NXTimePicker::checkTimeValue() {
    const int value = cell_.intValue();
    if (value < minValue_) {
        cell_.setIntegerValue(minValue_);
    } else if (value > maxValue_) {
        cell_.setIntegerValue(maxValue_);
    }
}

bool NXTimePicker::sendAction() {
    checkTimeValue();
    return Control::sendAction();
}

void NXTimePicker::fire2SendAction() {
    // Without an action even the limits are skipped, which is why stepSelectedField applies them
    // and redraws by itself.
    if (!hasAction()) return;
    sendAction();
    setNeedsDisplay(true);
}

// Only the direction counts: a move from 10 to 15 is still one step. The new value is remembered
// for the next comparison, and no action is sent from here.
void NXTimePicker::stepperAction(double stepperNewValue) {
    if (stepperNewValue > stepperValue) {
        cell_.autoIncrement(1);
    } else {
        cell_.autoDecrement(1);
    }
    setNeedsDisplay(true);
    stepperValue = stepperNewValue;
}

void NXTimePicker::cancelPendingSend() {
    if (pendingSend_ == 0) return;
    platform::RunLoop::main().cancel(pendingSend_);
    pendingSend_ = 0;
}

// With 3 typed at 100.0 s and 7 at 100.6 s, the field becomes 37 and is sent at once. At 101.5 s
// the 7 would replace the 3 and wait for its own send. A field above 5 cannot take a second digit,
// so the largest completed entry is 59.
void NXTimePicker::enterDigit(int digit, double timestamp) {
    const double opened = cell_.eventTimeInterval();
    const int current = cell_.selectionValue();
    // Either branch makes the earlier send obsolete; left running, it would fire in the middle of
    // the new entry or repeat the completed one.
    cancelPendingSend();
    // A time stamp of 0 means no entry is open, whatever the event's own clock says.
    if (opened != 0 && timestamp - opened <= kDigitEntryWindow && current <= 5) {
        cell_.setSelectionValue(current * 10 + digit);
        fire2SendAction();
    } else {
        cell_.setSelectionValue(digit);
        // The delayed call uses `this` only while the weak pointer is alive. The picker must
        // therefore be owned by a shared_ptr, or the pointer is empty from the start and the digit
        // is never sent.
        std::weak_ptr<View> weak = weak_from_this();
        pendingSend_ = platform::RunLoop::main().performAfterDelay(kDelayedSend, [this, weak] {
            if (weak.expired()) return;
            // Cleared before sending, so that an action handler asking hasPendingSend no longer
            // sees a waiting digit.
            pendingSend_ = 0;
            fire2SendAction();
        });
    }
    cell_.setEventTimeInterval(timestamp);
    setNeedsDisplay(true);
}

void NXTimePicker::keyDown(const Event& event) {
    if (!isEnabled()) return;
    namespace K = platform::KeyCode;
    const int digit = digitForKeyCode(event.keyCode);
    if (digit >= 0) {
        enterDigit(digit, event.timestamp);
        return;
    }
    switch (event.keyCode) {
        case K::LeftArrow:
            // Changing field closes the entry but leaves its timer running, so a lone digit typed
            // just before is still sent.
            cell_.moveLeft();
            checkTimeValue();
            break;
        case K::RightArrow:
        case K::Tab:
        case K::Space:
            cell_.moveRight();
            checkTimeValue();
            break;
        case K::DownArrow:
            // Returns directly because stepSelectedField limits, sends and redraws on its own.
            stepSelectedField(false);
            return;
        case K::UpArrow:
            stepSelectedField(true);
            return;
        default:
            return;
    }
    setNeedsDisplay(true);
}

void NXTimePicker::stepSelectedField(bool up) {
    if (up)
        cell_.moveUp();
    else
        cell_.moveDown();
    // At an upper limit of 90, a step up from 0:1:30 gives 91 and is put back to 90; the action
    // still goes out.
    checkTimeValue();
    fire2SendAction();
    setNeedsDisplay(true);
}

void NXTimePicker::mouseDown(const Event& event) {
    if (!isEnabled()) return;
    if (window()) window()->makeFirstResponder(this);
    // The width must be that of the bounds drawRect passes to the cell, or clicks would miss the
    // drawn fields. Selecting a field sends nothing; a stepper click sends through the cell.
    cell_.trackMouse(convertPoint(event.locationInWindow, nullptr), bounds().width());
    setNeedsDisplay(true);
}

void NXTimePicker::drawRect(platform::GraphicsContext& context, const Rect&) {
    // The whole cell is painted whatever part is dirty, and the ring follows so that it lies on
    // top.
    cell_.drawWithFrame(context, bounds());
    if (window() && window()->isKeyWindow() && window()->firstResponder() == this) {
        context.setStrokeColor(editor_appearance::focusRingColor());
        context.strokeRect(bounds().inset(1, 1), 2.0);
    }
}

void NXTimePicker::stopObservingWindow() {
    auto& center = platform::NotificationCenter::defaultCenter();
    if (becameKeyObserver_) center.removeObserver(becameKeyObserver_);
    if (resignedKeyObserver_) center.removeObserver(resignedKeyObserver_);
    // Zeroed so that a further call, such as the destructor's after leaving a window, removes
    // nothing twice.
    becameKeyObserver_ = resignedKeyObserver_ = 0;
}

void NXTimePicker::viewDidMoveToWindow() {
    Control::viewDidMoveToWindow();
    // The old observers go first, as their tokens are about to be overwritten and could not be
    // removed afterwards. A picker taken out of its window ends up with none.
    stopObservingWindow();
    if (!window()) return;
    auto& center = platform::NotificationCenter::defaultCenter();
    auto changed = [this](const platform::Notification&) { windowKeyStateDidChange(); };
    becameKeyObserver_ = center.addObserver(platform::WindowDidBecomeKeyNotification, window(), changed);
    resignedKeyObserver_ = center.addObserver(platform::WindowDidResignKeyNotification, window(), changed);
}

void NXTimePicker::windowKeyStateDidChange() {
    if (window() && window()->firstResponder() == this) setNeedsDisplay(true);
}
