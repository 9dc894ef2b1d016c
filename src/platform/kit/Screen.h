// platform::Screen: a display. Frames are in screen coordinates: points with the origin at the
// lower-left corner of the primary screen and y up, the space window frames use. Main thread.
#pragma once

#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace platform {

class Screen {
public:
    // The primary screen; its frame's lower-left corner is at y = 0, its x is where the desktop
    // places it (not 0 where another screen lies to its left).
    static Screen mainScreen();
    // The primary screen first; one empty screen when there is no display.
    static std::vector<Screen> screens();

    const Rect& frame() const { return frame_; }
    // The frame without panels and docks that the desktop keeps for itself.
    const Rect& visibleFrame() const { return visibleFrame_; }
    // Where the window system places the screen: points from the desktop's top-left corner (the
    // X root window's), y down.
    const Rect& desktopFrame() const { return desktopFrame_; }
    // Pixels per point.
    double backingScaleFactor() const { return scale_; }
    const std::string& name() const { return name_; }

    Screen(Rect frame, Rect visibleFrame, Rect desktopFrame, double scale, std::string name);

private:
    Rect frame_;
    Rect visibleFrame_;
    Rect desktopFrame_;
    double scale_;
    std::string name_;
};

}  // namespace platform
