/*
 * Decides when a panel may become key and which keystrokes close it. Keys that do not close the
 * panel go on to Window::keyDown.
 */
#include "platform/kit/Panel.h"

#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/Event.h"

namespace platform {

Panel::Panel(const Rect& contentRect, unsigned styleMask) : Window(contentRect, styleMask) {}

bool Panel::canBecomeKeyWindow() const {
    if (becomesKeyOnlyIfNeeded_) {
        // Needed when the keyboard already has a taker here.
        const Responder* first = firstResponder();
        // The panel being its own first responder does not count: some other responder must want
        // the keyboard.
        return first && first != this && first->acceptsFirstResponder();
    }
    return Window::canBecomeKeyWindow();
}

void Panel::keyDown(const Event& event) {
    // Shift is left out of the mask, so holding it with Escape still counts as Escape alone.
    const unsigned modifiers = event.modifierFlags & (CommandKeyMask | ControlKeyMask | AlternateKeyMask);
    const bool escape = modifiers == 0 && event.characters == "\x1b";
    const bool commandW = modifiers == CommandKeyMask && event.charactersIgnoringModifiers == "w";
    const bool ownWindow = (styleMask() & ClosableWindowMask) != 0 && !isSheet() &&
                           !(Application::exists() && Application::shared().modalWindow() == this);
    if (ownWindow && commandW) {
        performClose();
        return;
    }
    if (ownWindow && escape && !hasButtonForKeyEquivalent("\x1b")) {
        performClose();
        return;
    }
    Window::keyDown(event);
}

}  // namespace platform
