// platform::Responder: something that can take mouse and key events. An event a responder does
// not handle goes on to its next responder (a view's is its superview, the content view's is its
// window), so clicks on labels and images reach the view that holds them. Main thread only.
#pragma once

#include "platform/kit/Forward.h"

namespace platform {

class Responder {
public:
    Responder() = default;
    virtual ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    // An explicitly set next responder wins over the default one; the setter's object must
    // outlive this one or be cleared first.
    virtual Responder* nextResponder() const { return nextResponder_; }
    void setNextResponder(Responder* next) { nextResponder_ = next; }

    virtual bool acceptsFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    // Each default passes the event on to the next responder.
    virtual void mouseDown(const Event& event);
    virtual void mouseDragged(const Event& event);
    virtual void mouseUp(const Event& event);
    virtual void rightMouseDown(const Event& event);
    virtual void rightMouseDragged(const Event& event);
    virtual void rightMouseUp(const Event& event);
    virtual void otherMouseDown(const Event& event);
    virtual void otherMouseDragged(const Event& event);
    virtual void otherMouseUp(const Event& event);
    virtual void mouseMoved(const Event& event);
    virtual void mouseEntered(const Event& event);
    virtual void mouseExited(const Event& event);
    virtual void scrollWheel(const Event& event);
    virtual void keyDown(const Event& event);
    virtual void keyUp(const Event& event);
    virtual void flagsChanged(const Event& event);

    // Called when no responder of the chain took the event; a key press beeps.
    virtual void noResponderFor(const Event& event);

    // Sends the event to the handler its type names.
    void dispatch(const Event& event);

private:
    Responder* nextResponder_ = nullptr;
};

}  // namespace platform
