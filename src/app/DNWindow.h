// DNWindow: the main window. A mouse press anywhere in it first makes the window its own first
// responder, so a field being edited gives up its text before the click does anything else (a
// button that acts on the field's value then sees the finished value). Main thread only.
#pragma once

#include "platform/kit/Window.h"

class DNWindow : public platform::Window {
public:
    using platform::Window::Window;

    void sendEvent(const platform::Event& event) override;
};
