// NXOnOffSwitchControl: a sliding on/off switch drawn by its cell (NXOnOffSwitchControlCell); the
// main window's switch that merges all sources into one output. A click toggles it and a drag of
// the thumb sets it by where the thumb is let go; either sends the action. The left and right
// arrow keys move it too, and send the action like the mouse does, so the owner never misses a
// change; a move the switch cannot make beeps. While frozen it lets mouse presses through to the
// view below (the keyboard still works). Main thread only.
#pragma once

#include <memory>

#include "controls/NXOnOffSwitchControlCell.h"
#include "platform/kit/Button.h"

class NXOnOffSwitchControl : public platform::Button {
public:
    explicit NXOnOffSwitchControl(const platform::Rect& frame = {});
    ~NXOnOffSwitchControl() override;

    NXOnOffSwitchControlCell& cell() { return *cell_; }
    const NXOnOffSwitchControlCell& cell() const { return *cell_; }

    bool freeze() const { return freeze_; }
    void setFreeze(bool freeze) { freeze_ = freeze; }

    View* hitTest(platform::Point point) override;
    bool acceptsFirstResponder() const override { return isEnabled(); }
    void keyDown(const platform::Event& event) override;
    void keyUp(const platform::Event& event) override;
    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

protected:
    // The system's alert sound, for a move the switch cannot make.
    virtual void beep();

private:
    // Whether the key's first character is the left (-1) or right (1) arrow; 0 for other keys.
    static int arrowOf(const platform::Event& event);

    std::unique_ptr<NXOnOffSwitchControlCell> cell_;
    bool freeze_ = false;
    platform::Point lastTrackingPoint_;
};
