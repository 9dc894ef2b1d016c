/*
 * Moves the first responder before the base class dispatches the press, then passes every event
 * on.
 */
#include "app/DNWindow.h"

#include "platform/kit/Event.h"

void DNWindow::sendEvent(const platform::Event& event) {
    if (event.type == platform::EventType::LeftMouseDown || event.type == platform::EventType::RightMouseDown)
        makeFirstResponder(this);
    platform::Window::sendEvent(event);
}
