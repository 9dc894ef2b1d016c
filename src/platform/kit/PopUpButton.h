// platform::PopUpButton: a button showing one item of a list; clicking opens the list (through
// MenuPresenter) and choosing an item selects it, runs the item's own action and sends the
// button's. Titles may repeat. Before the list opens, PopUpButtonWillPopUpNotification is posted
// (sender: the button). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/kit/Control.h"
#include "platform/kit/Menu.h"

namespace platform {

inline constexpr const char* PopUpButtonWillPopUpNotification = "PopUpButtonWillPopUp";

class PopUpButton : public Control {
public:
    explicit PopUpButton(const Rect& frame = {}, bool pullsDown = false);

    const std::shared_ptr<Menu>& menu() const { return menu_; }
    // The selection moves to the new menu's first item.
    void setMenu(std::shared_ptr<Menu> menu);
    bool pullsDown() const { return pullsDown_; }
    void setPullsDown(bool pullsDown);

    void addItemWithTitle(const std::string& title);
    void addItemsWithTitles(const std::vector<std::string>& titles);
    void insertItemWithTitle(const std::string& title, int index);
    void removeItemAtIndex(int index);
    void removeItemWithTitle(const std::string& title);
    void removeAllItems();

    int numberOfItems() const { return menu_->numberOfItems(); }
    std::shared_ptr<MenuItem> itemAtIndex(int index) const { return menu_->itemAtIndex(index); }
    std::shared_ptr<MenuItem> itemWithTitle(const std::string& title) const {
        return menu_->itemWithTitle(title);
    }
    std::string itemTitleAtIndex(int index) const;
    std::vector<std::string> itemTitles() const;
    std::shared_ptr<MenuItem> lastItem() const { return menu_->itemAtIndex(numberOfItems() - 1); }
    int indexOfItemWithTag(int tag) const { return menu_->indexOfItemWithTag(tag); }
    int indexOfItemWithTitle(const std::string& title) const { return menu_->indexOfItemWithTitle(title); }

    // -1 (or an index out of range) clears the selection.
    void selectItemAtIndex(int index);
    void selectItem(const MenuItem* item);
    // False, and the selection unchanged, when no item has the tag or title.
    bool selectItemWithTag(int tag);
    bool selectItemWithTitle(const std::string& title);
    int indexOfSelectedItem() const;
    std::shared_ptr<MenuItem> selectedItem() const;
    std::string titleOfSelectedItem() const;
    // The tag of the selected item, or -1.
    int selectedTag() const;

    // The selected item's title, and its index.
    std::string stringValue() const override { return titleOfSelectedItem(); }
    int intValue() const override { return indexOfSelectedItem(); }
    void setIntValue(int value) override { selectItemAtIndex(value); }

    void mouseDown(const Event& event) override;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;
    void sizeToFit() override;
    // The narrowest width at which the button draws the title whole, in its font; narrower, the
    // title is cut short with an ellipsis.
    double widthShowingTitle(const std::string& title) const;

private:
    std::shared_ptr<Menu> menu_;
    std::weak_ptr<MenuItem> selected_;
    bool pullsDown_;
};

}  // namespace platform
