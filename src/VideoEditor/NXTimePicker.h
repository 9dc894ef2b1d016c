// NXTimePicker: a small control that shows a duration as 00:01:30 and lets the user change it
// field by field: click a field, type digits, step with the arrow keys or the built-in stepper,
// move between fields with the left and right arrows, Tab or Space. The value is whole seconds
// held between a lower and an upper limit; every action it sends carries a value inside them.
// A single typed digit is sent one second later unless a second digit completes the entry
// first. The fields live in its NXTimeCell. Main thread only.
#pragma once

#include <climits>
#include <memory>
#include <string>

#include "VideoEditor/NXTimeCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/AccessibleAdjustable.h"
#include "platform/kit/Control.h"

class NXTimePicker : public platform::Control, public platform::AccessibleAdjustable {
public:
    explicit NXTimePicker(const platform::Rect& frame = {});
    ~NXTimePicker() override;

    // Limits 0 and the largest int, the stepper style.
    void awakeFromNib();

    NXTimeCell& cell() { return cell_; }
    const NXTimeCell& cell() const { return cell_; }

    // Setters apply the limits and redraw; none sends the action.
    void setDoubleValue(double seconds) override;
    void setFloatValue(float seconds) { setDoubleValue(seconds); }
    void setIntegerValue(long seconds);
    void setIntValue(int seconds) override { setIntegerValue(seconds); }
    double doubleValue() const override { return cell_.doubleValue(); }
    float floatValue() const { return cell_.floatValue(); }
    long integerValue() const { return cell_.integerValue(); }
    int intValue() const override { return cell_.intValue(); }
    std::string stringValue() const override { return cell_.stringValue(); }

    // One field each, shown as written: no normalising, no limits.
    int hours() const { return cell_.timeHours(); }
    int minutes() const { return cell_.timeMinutes(); }
    int secends() const { return cell_.timeSecends(); }
    void setHours(int value);
    void setMinutes(int value);
    void setSecends(int value);

    // Setting a limit does not re-check the current value.
    int maxTimeValue() const { return maxValue_; }
    void setMaxTimeValue(int seconds) { maxValue_ = seconds; }
    int minTimeValue() const { return minValue_; }
    void setMinTimeValue(int seconds) { minValue_ = seconds; }

    int pickerStyle() const { return pickerStyle_; }
    void setPickerStyle(int style);

    void moveRight();
    void moveLeft();
    void performClick();

    // Below the lower limit becomes the lower limit, else above the upper the upper.
    void checkTimeValue();
    // Applies the limits, sends the action and redraws.
    void fire2SendAction();
    // Every action leaves with the value inside the limits, whichever path sent it.
    bool sendAction() override;

    // The action of a separate stepper control: one step up or down by its movement.
    void stepperAction(double stepperNewValue);

    void setEnabled(bool enabled) override;
    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override { return true; }
    bool needsPanelToBecomeKey() const { return true; }

    void keyDown(const platform::Event& event) override;
    void mouseDown(const platform::Event& event) override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    void viewDidMoveToWindow() override;
    // Redraws the focus ring when the window's key state changes and the picker has the focus.
    void windowKeyStateDidChange();

    // NXTimePicker+Accessibility.cpp: read out as a "Time Picker" with its value; Increment and
    // Decrement step the selected field as the up and down arrows do, so the owner hears of it.
    std::string accessibilityRoleDescription() const override;
    std::string accessibilityValue() const override;
    void accessibilityIncrement() override;
    void accessibilityDecrement() override;

    // Whether a typed digit is waiting for its delayed send.
    bool hasPendingSend() const { return pendingSend_ != 0; }

private:
    // The digit d typed at time stamp t (seconds).
    void enterDigit(int digit, double timestamp);
    void cancelPendingSend();
    // One step up or down on the selected field, kept inside the limits and sent (the arrow keys).
    void stepSelectedField(bool up);
    void stopObservingWindow();

    NXTimeCell cell_;
    int pickerStyle_ = 0;
    double stepperValue = 0;
    int minValue_ = 0;
    int maxValue_ = INT_MAX;
    platform::TimerId pendingSend_ = 0;
    platform::ObserverToken becameKeyObserver_ = 0;
    platform::ObserverToken resignedKeyObserver_ = 0;
};
