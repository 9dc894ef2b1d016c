// platform::StatusItem: an item in the desktop's status area (the system tray), with a picture, a
// tool tip and one action when clicked. Not every desktop has a tray (a bare X server has none):
// isAvailable() says whether one exists, and an item made without one shows nowhere and stays
// unclicked, so callers keep another way to reach the action. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"

namespace platform {

class StatusItem {
public:
    static bool isAvailable();

    StatusItem(const Image& image, const std::string& toolTip);
    ~StatusItem();
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    void setAction(std::function<void()> action) { action_ = std::move(action); }
    // Runs the action, as a click does.
    void performClick();
    bool isShown() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::function<void()> action_;
};

}  // namespace platform
