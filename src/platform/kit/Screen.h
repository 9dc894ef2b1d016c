// platform::Screen: a display. Frames are in screen coordinates: points with the origin at the
// lower-left corner of the primary screen and y up, the space window frames use. Main thread.
#pragma once

#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace platform {

class Screen {
public:
    // The primary screen; its frame starts at the origin.
    static Screen mainScreen();
    // The primary screen first; one empty screen when there is no display.
    static std::vector<Screen> screens();

    const Rect& frame() const { return frame_; }
    // The frame without panels and docks that the desktop keeps for itself.
    const Rect& visibleFrame() const { return visibleFrame_; }
    // Pixels per point.
    double backingScaleFactor() const { return scale_; }
    const std::string& name() const { return name_; }

    Screen(Rect frame, Rect visibleFrame, double scale, std::string name);

private:
    Rect frame_;
    Rect visibleFrame_;
    double scale_;
    std::string name_;
};

}  // namespace platform
