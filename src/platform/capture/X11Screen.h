// platform::capture X11 screen access: whether the screen can be recorded here (an X display that
// answers; a Wayland session cannot be recorded this way), its size, and the pointer's buttons
// for the click marks. A PointerProbe holds its own display connection and belongs to one thread.
#pragma once

#include <string>

#include "platform/capture/CapturePresets.h"

struct _XDisplay;

namespace platform::capture {

// Empty when the screen can be recorded; else why not, in words for the user.
std::string screenCaptureProblem();
// The X display's name ($DISPLAY).
std::string screenDisplayName();
// The default screen's size in pixels; zero when there is no display.
PixelSize screenPixelSize();
// Whether a compositing manager blends translucent windows on the default screen; without one a
// translucent window shows as its colour over black.
bool screenHasCompositingManager();

class PointerProbe {
public:
    PointerProbe();
    ~PointerProbe();
    PointerProbe(const PointerProbe&) = delete;
    PointerProbe& operator=(const PointerProbe&) = delete;

    struct State {
        int x = 0, y = 0;  // on the screen, from its top-left corner
        bool buttonDown = false;
    };
    // False without a display.
    bool query(State& state);

private:
    _XDisplay* display_ = nullptr;
};

// Draws the mark of a pressed button: a ring around (x, y) on a picture of 4-byte pixels (B G R
// and one unused byte), clipped to it.
void drawClickMark(unsigned char* pixels, int lineSize, int width, int height, int x, int y);

}  // namespace platform::capture
