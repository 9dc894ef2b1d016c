// Helpers of the controls' tests: windows hosting one control, drags through Qt's input path,
// recorded drawing and an action counter.
#pragma once

#include <memory>
#include <vector>

#include "KitTestSupport.h"
#include "platform/graphics/RecordingGraphicsContext.h"
#include "platform/kit/Control.h"
#include "platform/kit/View.h"
#include "platform/kit/Window.h"

namespace controlstest {

// A shown window whose content area is `contentSize` at a fixed place on the screen.
std::shared_ptr<platform::Window> showWindow(platform::Size contentSize);

// Presses at `from`, moves through every point of `path` and releases at its last point (window
// base coordinates).
void drag(platform::Window& window, platform::Point from, const std::vector<platform::Point>& path);
// Presses at `from` and moves through `path` without releasing.
void pressAndMove(platform::Window& window, platform::Point from, const std::vector<platform::Point>& path);
void moveHeld(platform::Window& window, platform::Point to);

// What the view draws of itself (not its subviews), recorded.
std::unique_ptr<platform::RecordingGraphicsContext> record(platform::View& view);

// Counts the actions a control sends and keeps the last sender.
struct ActionCounter {
    int count = 0;
    platform::Control* lastSender = nullptr;
    void fired(platform::Control* sender) {
        ++count;
        lastSender = sender;
    }
};

}  // namespace controlstest
