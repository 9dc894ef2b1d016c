// DNMenuButtonCell: the press behaviour of a DNMenuButton. A press held for delayTime seconds
// pops the menu (and the press then sends no action); a shorter one is an ordinary click. The
// delay timer runs on the main run loop, so it fires while the mouse is held. Main thread only.
#pragma once

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Geometry.h"
#include "platform/kit/Event.h"
#include "platform/kit/Menu.h"

namespace platform {
class Button;
}

class DNMenuButtonCell {
public:
    DNMenuButtonCell();
    ~DNMenuButtonCell();
    DNMenuButtonCell(const DNMenuButtonCell&) = delete;
    DNMenuButtonCell& operator=(const DNMenuButtonCell&) = delete;

    const std::shared_ptr<platform::Menu>& popMenu() const { return popMenu_; }
    void setPopMenu(std::shared_ptr<platform::Menu> menu) { popMenu_ = std::move(menu); }
    double delayTime() const { return delayTime_; }
    void setDelayTime(double seconds) { delayTime_ = seconds; }
    bool isMenuDisplayed() const { return isMenuDisplayed_; }
    void setIsMenuDisplayed(bool displayed) { isMenuDisplayed_ = displayed; }
    platform::TimerId menuTimer() const { return menuTimer_; }
    // Where the press is ended once the menu has closed (window coordinates).
    platform::Point mouseDownPoint() const { return mouseDownPoint_; }
    void setMouseDownPoint(platform::Point point) { mouseDownPoint_ = point; }

    // The start of a press on `view` with `event`: arms the delay timer.
    void startTrackingAt(const platform::Event& event, platform::Button& view);
    // The delay has passed: pops the menu when the button is still held down.
    void menuDelayCallback();

private:
    void cancelTimer();

    std::shared_ptr<platform::Menu> popMenu_;
    double delayTime_ = 0.3;
    bool isMenuDisplayed_ = false;
    platform::TimerId menuTimer_ = 0;
    platform::Point mouseDownPoint_;
    std::weak_ptr<platform::View> view_;
    platform::Event pressEvent_;
};
