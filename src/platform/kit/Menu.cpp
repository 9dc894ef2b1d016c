/*
 * Keeps an ordered list of shared items and the links between menus, items and submenus, and runs
 * a pop-up from the delegate's first call to the chosen action. A menu owns its items, while the
 * pointers back to the holding menu are bare, so each insertion, removal and destruction must set
 * or clear them together with the list. Lookups by title or tag go through an index, where -1
 * stands for no match and is accepted by the methods that take an index.
 */
#include "platform/kit/Menu.h"

#include <algorithm>

#include "platform/kit/MenuPresenter.h"
#include "platform/kit/View.h"

namespace platform {

Menu::Menu(std::string title) : title_(std::move(title)) {}

// Items and submenus are shared and may outlive this menu, so their pointers back to it are
// cleared.
Menu::~Menu() {
    for (auto& item : items_) {
        item->menu_ = nullptr;
        if (item->submenu_) item->submenu_->supermenu_ = nullptr;
    }
}

void Menu::addItem(std::shared_ptr<MenuItem> item) {
    insertItem(std::move(item), numberOfItems());
}

void Menu::insertItem(std::shared_ptr<MenuItem> item, int index) {
    if (!item) return;
    if (item->menu_) item->menu_->removeItem(item.get());
    // Clamped only after the removal, which may have shortened this same list: moving the first of
    // three items to index 3 leaves two, so it goes to index 2.
    index = std::clamp(index, 0, numberOfItems());
    item->menu_ = this;
    if (item->submenu_) item->submenu_->supermenu_ = this;
    items_.insert(items_.begin() + index, std::move(item));
}

std::shared_ptr<MenuItem> Menu::addItemWithTitle(const std::string& title, const std::string& keyEquivalent) {
    auto item = std::make_shared<MenuItem>(title, keyEquivalent);
    addItem(item);
    return item;
}

void Menu::removeItem(const MenuItem* item) {
    removeItemAtIndex(indexOfItem(item));
}

void Menu::removeItemAtIndex(int index) {
    if (index < 0 || index >= numberOfItems()) return;
    // This is a reference into the list, so the links are cleared before the erase, which may
    // destroy the item.
    auto& item = items_[static_cast<size_t>(index)];
    item->menu_ = nullptr;
    if (item->submenu_) item->submenu_->supermenu_ = nullptr;
    items_.erase(items_.begin() + index);
}

void Menu::removeAllItems() {
    while (!items_.empty()) removeItemAtIndex(numberOfItems() - 1);
}

std::shared_ptr<MenuItem> Menu::itemAtIndex(int index) const {
    if (index < 0 || index >= numberOfItems()) return nullptr;
    return items_[static_cast<size_t>(index)];
}

std::shared_ptr<MenuItem> Menu::itemWithTitle(const std::string& title) const {
    return itemAtIndex(indexOfItemWithTitle(title));
}

std::shared_ptr<MenuItem> Menu::itemWithTag(int tag) const {
    return itemAtIndex(indexOfItemWithTag(tag));
}

int Menu::indexOfItem(const MenuItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
}

int Menu::indexOfItemWithTitle(const std::string& title) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i]->isSeparatorItem() && items_[i]->title() == title) return static_cast<int>(i);
    return -1;
}

int Menu::indexOfItemWithTag(int tag) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i]->isSeparatorItem() && items_[i]->tag() == tag) return static_cast<int>(i);
    return -1;
}

bool Menu::isItemEnabled(const MenuItem& item) const {
    if (item.isSeparatorItem() || !item.isEnabled()) return false;
    if (!autoenablesItems_) return true;
    return item.hasAction() || item.hasSubmenu();
}

std::shared_ptr<MenuItem> Menu::popUp(const MenuItem* positioned, Point location, View* view) {
    // Holds the menu while it is open, in case a delegate or the presenter's work drops the last
    // other reference.
    auto keep = weak_from_this().lock();
    if (auto d = delegate()) {
        d->menuNeedsUpdate(*this);
        d->menuWillOpen(*this);
    }
    auto chosen = MenuPresenter::shared().popUpMenu(*this, positioned, location, view);
    // The delegate is asked for again because it is held weakly and may have gone while the menu
    // was open.
    if (auto d = delegate()) d->menuDidClose(*this);
    // Checked after the delegate's last call, against the state at that moment. The test covers
    // this menu's own items; one chosen from a submenu is returned as it is.
    if (chosen && !isItemEnabled(*chosen) && chosen->menu() == this) chosen = nullptr;
    return chosen;
}

void Menu::popUpContextMenu(const std::shared_ptr<Menu>& menu, const Event& event, View* view) {
    if (!menu) return;
    // Converted from window coordinates to the view's, which popUp expects.
    const Point where = view ? view->convertPoint(event.locationInWindow, nullptr) : event.locationInWindow;
    if (auto chosen = menu->popUp(nullptr, where, view)) chosen->performAction();
}

}  // namespace platform
