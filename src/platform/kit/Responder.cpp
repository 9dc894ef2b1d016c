/*
 * Routes an event to a handler and along the responder chain. dispatch() picks the virtual handler
 * for the event's type; a subclass that overrides it takes the event, while the default calls the
 * same handler on the next responder. Where the chain ends, noResponderFor() gets the event.
 */
#include "platform/kit/Responder.h"

#include <QApplication>

#include "platform/kit/Event.h"

namespace platform {

Responder::~Responder() = default;

// The next responder's handler is virtual too, so an override ends the journey unless it calls the
// base version. noResponderFor() is called on the last responder of the chain, not on the one that
// first got the event. The chain must not loop, or the calls would never end.
#define PASS_ON(handler)                          \
    void Responder::handler(const Event& event) { \
        if (Responder* next = nextResponder())    \
            next->handler(event);                 \
        else                                      \
            noResponderFor(event);                \
    }

PASS_ON(mouseDown)
PASS_ON(mouseDragged)
PASS_ON(mouseUp)
PASS_ON(rightMouseDown)
PASS_ON(rightMouseDragged)
PASS_ON(rightMouseUp)
PASS_ON(otherMouseDown)
PASS_ON(otherMouseDragged)
PASS_ON(otherMouseUp)
PASS_ON(mouseMoved)
PASS_ON(mouseEntered)
PASS_ON(mouseExited)
PASS_ON(scrollWheel)
PASS_ON(keyDown)
PASS_ON(keyUp)
PASS_ON(flagsChanged)

#undef PASS_ON

void Responder::noResponderFor(const Event& event) {
    // Only an unhandled key press is heard; other events nobody takes are dropped silently.
    if (event.type == EventType::KeyDown) QApplication::beep();
}

void Responder::dispatch(const Event& event) {
    // There is no default case, so a new event type reaches no handler until it gets a case here,
    // a virtual method and a PASS_ON line.
    switch (event.type) {
        case EventType::LeftMouseDown:
            mouseDown(event);
            break;
        case EventType::LeftMouseUp:
            mouseUp(event);
            break;
        case EventType::LeftMouseDragged:
            mouseDragged(event);
            break;
        case EventType::RightMouseDown:
            rightMouseDown(event);
            break;
        case EventType::RightMouseUp:
            rightMouseUp(event);
            break;
        case EventType::RightMouseDragged:
            rightMouseDragged(event);
            break;
        case EventType::OtherMouseDown:
            otherMouseDown(event);
            break;
        case EventType::OtherMouseUp:
            otherMouseUp(event);
            break;
        case EventType::OtherMouseDragged:
            otherMouseDragged(event);
            break;
        case EventType::MouseMoved:
            mouseMoved(event);
            break;
        case EventType::MouseEntered:
            mouseEntered(event);
            break;
        case EventType::MouseExited:
            mouseExited(event);
            break;
        case EventType::ScrollWheel:
            scrollWheel(event);
            break;
        case EventType::KeyDown:
            keyDown(event);
            break;
        case EventType::KeyUp:
            keyUp(event);
            break;
        case EventType::FlagsChanged:
            flagsChanged(event);
            break;
    }
}

}  // namespace platform
