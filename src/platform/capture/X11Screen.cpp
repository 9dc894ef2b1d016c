/*
 * Answers questions about the X display named by the environment and paints click marks into
 * pictures already in memory. The screen functions each open a connection of their own and close
 * it before returning, so they share no state, while a PointerProbe keeps one open for repeated
 * queries. Drawing the mark needs no display at all.
 */
#include "platform/capture/X11Screen.h"

#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>

namespace platform::capture {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

constexpr int kMarkRadius = 14;
constexpr int kMarkWidth = 4;

}  // namespace

std::string screenDisplayName() {
    return environment("DISPLAY");
}

std::string screenCaptureProblem() {
    const std::string display = screenDisplayName();
    const bool wayland =
        environment("XDG_SESSION_TYPE") == "wayland" || !environment("WAYLAND_DISPLAY").empty();
    if (display.empty()) {
        return wayland ? "The screen cannot be recorded in a Wayland session: screen recording needs an X11 "
                         "session."
                       : "The screen cannot be recorded: there is no X display (DISPLAY is not set).";
    }
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return "The screen cannot be recorded: the X display \"" + display + "\" does not answer.";
    XCloseDisplay(connection);
    // Tested only after the connection succeeded: a Wayland session can offer an X display too,
    // and one that does not answer gets its own message above.
    if (wayland) {
        return "The screen cannot be recorded in a Wayland session: only the windows of X11 programs "
               "would be seen. Please log in to an X11 session to record the screen.";
    }
    return {};
}

PixelSize screenPixelSize() {
    const std::string display = screenDisplayName();
    if (display.empty()) return {};
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return {};
    const int screen = DefaultScreen(connection);
    PixelSize size{DisplayWidth(connection, screen), DisplayHeight(connection, screen)};
    XCloseDisplay(connection);
    return size;
}

bool screenHasCompositingManager() {
    const std::string display = screenDisplayName();
    if (display.empty()) return false;
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return false;
    // A compositing manager owns a selection named after its screen, "_NET_WM_CM_S0" for screen 0;
    // no owner means none is running.
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(connection));
    const bool owned = XGetSelectionOwner(connection, XInternAtom(connection, name.c_str(), False)) != 0;
    XCloseDisplay(connection);
    return owned;
}

PointerProbe::PointerProbe() {
    const std::string display = screenDisplayName();
    if (!display.empty()) display_ = XOpenDisplay(display.c_str());
}

PointerProbe::~PointerProbe() {
    if (display_) XCloseDisplay(display_);
}

bool PointerProbe::query(State& state) {
    if (!display_) return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    // Also fails when the pointer is on another X screen than this root window; `state` is then
    // left as it was.
    if (!XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &x, &y, &mask))
        return false;
    state.x = rootX;
    state.y = rootY;
    // Buttons 4 and 5, by custom the scroll wheel, do not count as a press.
    state.buttonDown = (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
    return true;
}

void drawClickMark(unsigned char* pixels, int lineSize, int width, int height, int x, int y) {
    const int outer = kMarkRadius, inner = kMarkRadius - kMarkWidth;
    for (int dy = -outer; dy <= outer; ++dy) {
        const int py = y + dy;
        if (py < 0 || py >= height) continue;
        for (int dx = -outer; dx <= outer; ++dx) {
            const int px = x + dx;
            if (px < 0 || px >= width) continue;
            // Squared distances spare a root. With radii 14 and 10, values from 100 to 196 are
            // painted: (10, 0) gives 100 and is drawn, (9, 0) gives 81 and stays open, (10, 10)
            // gives 200 and falls outside.
            const int d2 = dx * dx + dy * dy;
            if (d2 > outer * outer || d2 < inner * inner) continue;
            unsigned char* p = pixels + py * lineSize + px * 4;
            p[0] = 0;    // blue
            p[1] = 220;  // green
            p[2] = 255;  // red: a yellow ring
        }
    }
}

}  // namespace platform::capture
