/*
 * A press arms a one-shot timer; if the button is still highlighted when it fires, the menu pops
 * and a synthetic mouse-up then ends the press. The displayed flag, cleared as each press starts,
 * tells the button's action which kind of press it was.
 */
#include "controls/DNMenuButtonCell.h"

#include "platform/kit/Button.h"
#include "platform/kit/Window.h"

DNMenuButtonCell::DNMenuButtonCell() = default;

DNMenuButtonCell::~DNMenuButtonCell() {
    cancelTimer();
}

void DNMenuButtonCell::cancelTimer() {
    // The timer's closure holds a bare this, so it must not outlive the cell.
    if (menuTimer_) platform::RunLoop::main().cancel(menuTimer_);
    menuTimer_ = 0;
}

void DNMenuButtonCell::startTrackingAt(const platform::Event& event, platform::Button& view) {
    cancelTimer();
    isMenuDisplayed_ = false;
    view_ = view.weak_from_this();
    pressEvent_ = event;
    menuTimer_ = platform::RunLoop::main().performAfterDelay(delayTime_, [this] {
        menuTimer_ = 0;
        menuDelayCallback();
    });
}

void DNMenuButtonCell::menuDelayCallback() {
    auto view = std::dynamic_pointer_cast<platform::Button>(view_.lock());
    menuTimer_ = 0;
    // A short click leaves the timer running; the lost highlight stops it here.
    if (!view || !view->isHighlighted()) return;
    isMenuDisplayed_ = true;
    platform::Menu::popUpContextMenu(popMenu_, pressEvent_, view.get());
    // The menu took the release of this press, so the press ends here, away from any click.
    platform::Event up = platform::Event::mouseEvent(platform::EventType::LeftMouseUp, mouseDownPoint_, 0,
                                                     platform::RunLoop::clock().now(), view->window(), 1);
    view->mouseUp(up);
    view->setState(platform::OnState);
}
