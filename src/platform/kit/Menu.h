// platform::Menu: an ordered list of menu items, shown as the menu bar, a submenu, a pop-up
// button's list or a context menu. Titles may repeat. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/kit/Forward.h"
#include "platform/kit/MenuItem.h"

namespace platform {

// Every operation is optional.
class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;
    virtual void menuNeedsUpdate(Menu&) {}
    virtual void menuWillOpen(Menu&) {}
    virtual void menuDidClose(Menu&) {}
};

class Menu : public std::enable_shared_from_this<Menu> {
public:
    explicit Menu(std::string title = {});
    ~Menu();

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }
    int numberOfItems() const { return static_cast<int>(items_.size()); }
    // An item already in another menu is moved here.
    void addItem(std::shared_ptr<MenuItem> item);
    void insertItem(std::shared_ptr<MenuItem> item, int index);
    std::shared_ptr<MenuItem> addItemWithTitle(const std::string& title,
                                               const std::string& keyEquivalent = {});
    void removeItem(const MenuItem* item);
    void removeItemAtIndex(int index);
    void removeAllItems();
    // Null (or -1) when there is no such item.
    std::shared_ptr<MenuItem> itemAtIndex(int index) const;
    std::shared_ptr<MenuItem> itemWithTitle(const std::string& title) const;
    std::shared_ptr<MenuItem> itemWithTag(int tag) const;
    int indexOfItem(const MenuItem* item) const;
    int indexOfItemWithTitle(const std::string& title) const;
    int indexOfItemWithTag(int tag) const;
    Menu* supermenu() const { return supermenu_; }

    // When on (the default), an item without a live action and without a submenu shows disabled.
    bool autoenablesItems() const { return autoenablesItems_; }
    void setAutoenablesItems(bool on) { autoenablesItems_ = on; }
    bool isItemEnabled(const MenuItem& item) const;

    void setDelegate(std::weak_ptr<MenuDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<MenuDelegate> delegate() const { return delegate_.lock(); }

    // Shows the menu where the event happened in `view` and runs the chosen item's action.
    static void popUpContextMenu(const std::shared_ptr<Menu>& menu, const Event& event, View* view);
    // Shows the menu at `location` of `view` (its coordinates; the screen when null), with
    // `positioned` under the mouse when given. Tells the delegate around it and returns the
    // chosen item, or null when the menu was dismissed. Runs no action.
    std::shared_ptr<MenuItem> popUp(const MenuItem* positioned, Point location, View* view);

private:
    friend class MenuItem;
    std::string title_;
    std::vector<std::shared_ptr<MenuItem>> items_;
    bool autoenablesItems_ = true;
    std::weak_ptr<MenuDelegate> delegate_;
    Menu* supermenu_ = nullptr;
};

}  // namespace platform
