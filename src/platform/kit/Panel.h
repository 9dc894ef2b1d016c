// platform::Panel: an auxiliary window (inspector, tool palette, sheet content). A floating panel
// stays above normal windows. Main thread only.
#pragma once

#include "platform/kit/Window.h"

namespace platform {

class Panel : public Window {
public:
    explicit Panel(const Rect& contentRect,
                   unsigned styleMask = TitledWindowMask | ClosableWindowMask | UtilityWindowMask);

    bool isFloatingPanel() const { return level() >= FloatingWindowLevel; }
    void setFloatingPanel(bool floating) { setLevel(floating ? FloatingWindowLevel : NormalWindowLevel); }
    // A panel that becomes key only when one of its views needs the keyboard (an editable text
    // field under the click), so clicking its buttons leaves the main window key.
    bool becomesKeyOnlyIfNeeded() const { return becomesKeyOnlyIfNeeded_; }
    void setBecomesKeyOnlyIfNeeded(bool onlyIfNeeded) { becomesKeyOnlyIfNeeded_ = onlyIfNeeded; }

    bool canBecomeKeyWindow() const override;
    // A closable panel of its own (not a sheet, not running modally) closes on Escape, when no
    // button takes that key, and on Command-W (the Control key here).
    void keyDown(const Event& event) override;

private:
    bool becomesKeyOnlyIfNeeded_ = false;
};

}  // namespace platform
