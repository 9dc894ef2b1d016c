// platform::FullScreenMode: a view's full-screen mode. Entering takes the view out of its window
// into a borderless window of its own that covers a screen above the other windows, and makes it
// that window's first responder when it accepts; leaving puts it back into its former superview,
// at its former frame and place among its siblings, closes that window and gives the keyboard
// back to the view's former window. Main thread only.
#pragma once

#include <memory>

#include "platform/kit/Forward.h"

namespace platform {

class Screen;

class FullScreenMode {
public:
    // False, changing nothing, when the view is in full-screen mode already.
    static bool enterFullScreenMode(const std::shared_ptr<View>& view, const Screen& screen);
    // Does nothing for a view that is not in full-screen mode.
    static void exitFullScreenMode(View& view);
    static bool isInFullScreenMode(const View& view);
};

}  // namespace platform
