/*
 * A press arms the cell's delay timer before the base button handles the mouse, and the click's
 * action arrives at onCellActionTrigger, which passes it to the stored target unless the cell
 * reports a popped menu.
 */
#include "controls/DNMenuButton.h"

#include <string>

DNMenuButton::DNMenuButton(const platform::Rect& frame)
    : DNButton(frame), cell_(std::make_unique<DNMenuButtonCell>()) {
    auto placeholder = std::make_shared<platform::Menu>("Menu");
    for (int i = 1; i <= 2; ++i) placeholder->addItemWithTitle("Menu " + std::to_string(i), "");
    cell_->setPopMenu(placeholder);
    setButtonType(platform::ButtonType::MomentaryChange);
}

void DNMenuButton::setMenu(std::shared_ptr<platform::Menu> menu) {
    if (menu) cell_->setPopMenu(std::move(menu));
}

void DNMenuButton::routeThroughCell() {
    setAction(anchor_, [this](platform::Control* sender) { onCellActionTrigger(sender); });
}

void DNMenuButton::onCellActionTrigger(platform::Control* sender) {
    if (cell_->isMenuDisplayed() || !mAction_ || !mTargert_) return;
    // The copy holds the target until the call returns, even if mTargert_ is reassigned meanwhile.
    auto keep = mTargert_;
    mAction_(keep, sender);
}

void DNMenuButton::mouseDown(const platform::Event& event) {
    if (isEnabled()) cell_->startTrackingAt(event, *this);
    DNButton::mouseDown(event);
}
