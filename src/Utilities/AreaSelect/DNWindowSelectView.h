// DNWindowSelectView: the content of the screen-region window: an area selector over the whole
// screen whose handles sit on the rectangle's corners and edges, where dragging outside the
// rectangle draws a new one (at least lowerLimitSize once released), and with a "Start Recording"
// button centred in the rectangle that sends the view's action. The button appears on the first
// pass of the run loop after the view is made. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Utilities/AreaSelect/DNAreaSelector.h"
#include "Utilities/AreaSelect/DNWindowCenterCell.h"
#include "Utilities/AreaSelect/DNWindowDragCell.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Button.h"

class DNWindowSelectView : public DNAreaSelector {
public:
    explicit DNWindowSelectView(const platform::Rect& frame = {});
    ~DNWindowSelectView() override;

    DNDragCellClass classOfDragCell() const override { return &DNWindowDragCell::make; }
    DNDragCellClass classOfCenterDragArea() const override { return &DNWindowCenterCell::make; }
    void refreshDragCellPosition() override;
    void refresh() { refreshDragCellPosition(); }
    // Stores and moves the start button to the rectangle's middle; the cells stay.
    void setSelectionArea(const platform::Rect& area) override;

    // The action's receiver is not kept: its owner clears it (clearTarget) before it goes.
    template <class T>
    void setTarget(T* target, void (T::*action)(platform::Control* sender)) {
        target_ = target;
        action_ = [action](void* receiver, platform::Control* sender) {
            (static_cast<T*>(receiver)->*action)(sender);
        };
    }
    void clearTarget() { target_ = nullptr; }
    void* target() const { return target_; }

    void creatWidgetInCenterArea();
    const std::shared_ptr<platform::Button>& done() const { return done_; }
    static platform::Image recordingButtonBackgroundImage(platform::Size size);
    static platform::AttributedString recordingButtonTitle(const std::string& title);
    void onDoneClicked(platform::Control* sender);

    // Drawing a new rectangle: the one spanned by the two points, within the bounds, no limit.
    void updateCreateDragArea(platform::Point start, platform::Point current);
    // Widens or heightens a new rectangle that is smaller than the limit, centring it on the
    // screen along that axis.
    void checkSelectionArea();

    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    void placeDoneButton();

    void* target_ = nullptr;
    std::function<void(void*, platform::Control*)> action_;
    std::shared_ptr<platform::Button> done_;
    bool creating_ = false;
    platform::Point createStart_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
