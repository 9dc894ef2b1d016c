#include "platform/kit/Panel.h"

namespace platform {

Panel::Panel(const Rect& contentRect, unsigned styleMask) : Window(contentRect, styleMask) {}

bool Panel::canBecomeKeyWindow() const {
    if (becomesKeyOnlyIfNeeded_) {
        // Needed when the keyboard already has a taker here.
        const Responder* first = firstResponder();
        return first && first != this && first->acceptsFirstResponder();
    }
    return Window::canBecomeKeyWindow();
}

}  // namespace platform
