// DNMenuButton: an image button (DNButton) that pops a menu when held down and acts as an ordinary
// button on a short click; the main window's DVD source button with its disc, folder and image
// sources. Until setMenu gives the real menu it holds a placeholder of two items. It keeps its
// real target alive. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "controls/DNButton.h"
#include "controls/DNMenuButtonCell.h"

class DNMenuButton : public DNButton {
public:
    explicit DNMenuButton(const platform::Rect& frame = {});

    DNMenuButtonCell& cell() { return *cell_; }
    const DNMenuButtonCell& cell() const { return *cell_; }

    // A menu becomes the one to pop; null is ignored. The view's own context menu stays unset.
    void setMenu(std::shared_ptr<platform::Menu> menu);

    // The action the button sends on a click; the target is kept alive by the button.
    template <class T>
    void setTarget(const std::shared_ptr<T>& target, void (T::*action)(platform::Control*)) {
        mTargert_ = target;
        mAction_ = [action](const std::shared_ptr<void>& receiver, platform::Control* sender) {
            (static_cast<T*>(receiver.get())->*action)(sender);
        };
        routeThroughCell();
    }
    const std::shared_ptr<void>& mTargert() const { return mTargert_; }

    // The button's own action: the real one, unless the menu popped during this press.
    void onCellActionTrigger(platform::Control* sender);

    void mouseDown(const platform::Event& event) override;

private:
    void routeThroughCell();

    std::unique_ptr<DNMenuButtonCell> cell_;
    std::shared_ptr<void> mTargert_;
    std::function<void(const std::shared_ptr<void>&, platform::Control*)> mAction_;
    std::shared_ptr<int> anchor_ = std::make_shared<int>(0);
};
