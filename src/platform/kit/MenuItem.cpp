/*
 * Links an item to its submenu and runs its action on behalf of a weakly held target. The
 * submenu's pointer to its parent menu follows the item's own menu.
 */
#include "platform/kit/MenuItem.h"

#include "platform/kit/Menu.h"

namespace platform {

MenuItem::MenuItem(std::string title, std::string keyEquivalent)
    : title_(std::move(title)), keyEquivalent_(std::move(keyEquivalent)) {}

std::shared_ptr<MenuItem> MenuItem::separatorItem() {
    auto item = std::make_shared<MenuItem>();
    item->separator_ = true;
    item->enabled_ = false;
    return item;
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> submenu) {
    if (submenu_) submenu_->supermenu_ = nullptr;
    submenu_ = std::move(submenu);
    // Null while the item is in no menu; Menu::insertItem sets the link later.
    if (submenu_) submenu_->supermenu_ = menu_;
}

void MenuItem::setAction(const std::shared_ptr<const void>& target, std::function<void(MenuItem*)> action) {
    target_ = target;
    // Without a target the action is dropped, as it could never run.
    action_ = target ? std::move(action) : nullptr;
}

void MenuItem::clearAction() {
    target_.reset();
    action_ = nullptr;
}

bool MenuItem::hasAction() const {
    return action_ && !target_.expired();
}

bool MenuItem::performAction() {
    if (!enabled_ || separator_ || !hasAction()) return false;
    // Target and item are held until the action returns, even if it releases them.
    auto keepTarget = target_.lock();
    auto keepSelf = weak_from_this().lock();
    auto action = action_;  // the action may replace itself
    action(this);
    return true;
}

}  // namespace platform
