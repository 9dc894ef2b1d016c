// platform::MenuItem: one entry of a menu: a title, a tag, a state mark, an optional key
// equivalent and submenu, and an action. The action's target is held weakly: once the target is
// gone the item does nothing (and, in a menu that enables its items itself, shows disabled).
// Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/kit/Event.h"
#include "platform/kit/Forward.h"

namespace platform {

enum ControlStateValue : int { MixedState = -1, OffState = 0, OnState = 1 };

class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
    explicit MenuItem(std::string title = {}, std::string keyEquivalent = {});
    static std::shared_ptr<MenuItem> separatorItem();

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    int state() const { return state_; }
    void setState(int state) { state_ = state; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    bool isSeparatorItem() const { return separator_; }
    const Image& image() const { return image_; }
    void setImage(Image image) { image_ = std::move(image); }
    const std::string& toolTip() const { return toolTip_; }
    void setToolTip(std::string toolTip) { toolTip_ = std::move(toolTip); }
    // A character; an upper-case letter implies Shift.
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(std::string key) { keyEquivalent_ = std::move(key); }
    std::uint32_t keyEquivalentModifierMask() const { return keyMask_; }
    void setKeyEquivalentModifierMask(std::uint32_t mask) { keyMask_ = mask; }
    // Whether the key equivalent also works while a sheet or panel of the window has the keyboard
    // (Quit, say), not only in the window that shows the menu bar.
    bool keyEquivalentInEveryWindow() const { return everyWindow_; }
    void setKeyEquivalentInEveryWindow(bool every) { everyWindow_ = every; }
    const std::any& representedObject() const { return representedObject_; }
    void setRepresentedObject(std::any object) { representedObject_ = std::move(object); }

    const std::shared_ptr<Menu>& submenu() const { return submenu_; }
    void setSubmenu(std::shared_ptr<Menu> submenu);
    bool hasSubmenu() const { return submenu_ != nullptr; }
    // The menu holding this item, or null.
    Menu* menu() const { return menu_; }

    // The action runs only while `target` lives.
    template <class T>
    void setTarget(const std::shared_ptr<T>& target, void (T::*action)(MenuItem*)) {
        std::weak_ptr<T> weak = target;
        setAction(target, [weak, action](MenuItem* item) {
            if (auto t = weak.lock()) (t.get()->*action)(item);
        });
    }
    void setAction(const std::shared_ptr<const void>& target, std::function<void(MenuItem*)> action);
    void clearAction();
    // Whether an action is set and its target still lives.
    bool hasAction() const;
    // Runs the action when the item is enabled and has one; returns whether it ran.
    bool performAction();

private:
    friend class Menu;
    std::string title_;
    std::string keyEquivalent_;
    std::uint32_t keyMask_ = CommandKeyMask;
    int tag_ = 0;
    int state_ = OffState;
    bool enabled_ = true;
    bool hidden_ = false;
    bool separator_ = false;
    bool everyWindow_ = false;
    Image image_;
    std::string toolTip_;
    std::any representedObject_;
    std::shared_ptr<Menu> submenu_;
    Menu* menu_ = nullptr;
    std::weak_ptr<const void> target_;
    std::function<void(MenuItem*)> action_;
};

}  // namespace platform
