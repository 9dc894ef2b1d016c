// DNCell: the base of every row of the media list. The list tells a row where it stands (main
// and child order), which layout it has (type) and whether it is selected (state); the row tells
// the list about clicks and follows the mouse pointer (hover). The concrete rows (file, photo
// slideshow, group, DVD) build their own subviews and supply content, menu and edits.
//
// A row belongs to its media node (the node keeps it) and sits in the list's document view; it
// refers to its node and its host list without keeping them. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/DNNodeCellProtocol.h"
#include "model/NXBasicMediaNode.h"
#include "model/NXMediaPath.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Menu.h"
#include "platform/kit/MenuItem.h"
#include "platform/kit/View.h"

class NXMediaTableView;
namespace platform {
class TrackingArea;
}  // namespace platform

// The selection look of a row.
enum DNCellState : std::int32_t {
    DNCellStateUnset = 0,
    DNCellStateNormal = 1,
    DNCellStateSelected = 2,
};

// The class-wide row backgrounds: selected or not, under the mouse or not, with or without the
// separator line at the bottom.
enum class DNCellBackground {
    SelectedHover,
    NormalHover,
    SelectedIdle,
    NormalIdle,
    SelectedHoverNoLine,
    NormalHoverNoLine,
    SelectedIdleNoLine,
    NormalIdleNoLine,
};

class DNCell : public platform::View, public DNNodeCellProtocol {
public:
    explicit DNCell(const platform::Rect& frame);
    ~DNCell() override;

    // A new row of the given class, 600 x 115 at the origin.
    template <class Cell = DNCell>
    static std::shared_ptr<Cell> cellNormal() {
        return std::make_shared<Cell>(platform::Rect(0, 0, 600, 115));
    }
    // The row a node shows in the list, or null.
    static std::shared_ptr<DNCell> cellOfNode(const NXBasicMediaNode* node);
    static const platform::Image& backgroundImage(DNCellBackground which);

    std::int32_t state() const { return state_; }
    void setState(std::int32_t state);
    void setViewCellUnselect() { setState(DNCellStateNormal); }
    bool isFocused() const { return isFocused_; }
    void setIsFocused(bool focused);
    std::int32_t type() const { return type_; }
    void setType(std::int32_t type) override { type_ = type; }

    std::int32_t MainOrder() const { return MainOrder_; }
    std::int32_t ChildOrder() const { return ChildOrder_; }
    void setMainOrder(std::int32_t order) { MainOrder_ = order; }
    void setChildOrder(std::int32_t order) { ChildOrder_ = order; }
    void setMainOrder_ChildOrder(std::int32_t mainOrder, std::int32_t childOrder);
    std::shared_ptr<NXMediaPath> nodePath() const;
    // The path of the top-level node the row belongs to.
    std::shared_ptr<NXMediaPath> fatherNodePath() const;

    std::shared_ptr<NXMediaTableView> hostTable() const { return hostTable_.lock(); }
    void setHostTable(std::weak_ptr<NXMediaTableView> table) { hostTable_ = std::move(table); }
    std::shared_ptr<NXBasicMediaNode> data() const { return data_.lock(); }
    virtual void setData(const std::shared_ptr<NXBasicMediaNode>& node) { data_ = node; }

    // Refreshes the row's views from its node.
    virtual void updateCellContent() {}
    // Rows of nodes with children: the list tells them when their children were shown (true) or
    // hidden, and when the children of a file group changed.
    virtual void setIsOpenup(bool open) { (void)open; }
    virtual void updateGroupIcons() {}
    // Asks the host list to move the row one place down.
    virtual void onMoveDown();
    // Rows with an output-name field move the keyboard focus into it (true) or back (false).
    virtual void setEditState(bool editing) { (void)editing; }
    // Every row class builds its own context menu; the base has none to offer.
    virtual std::shared_ptr<platform::Menu> createCellMenu();
    virtual void mouseDoubleClick(const platform::Event& event) { (void)event; }
    void setEnabled(bool enabled) { (void)enabled; }
    bool isOpaque() const override { return true; }

    // Re-installs the hover tracking area over the current bounds.
    void addTrackEvent();
    // Re-tests whether the pointer is over the row after the list scrolled or rows moved.
    void onDNNotificationScrollWheel(const platform::Notification& notification);

    void mouseDown(const platform::Event& event) override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    // Hover begins and ends: with the tracking area's event, or without one (null) when the
    // re-test after scrolling found the pointer. Rows that show more on hover extend these.
    virtual void hoverEntered(const platform::Event* event) {
        (void)event;
        setIsFocused(true);
    }
    virtual void hoverExited(const platform::Event* event) {
        (void)event;
        setIsFocused(false);
    }

    void setFrame(const platform::Rect& frame) override;
    void setFrameSize(platform::Size size) override;
    void viewDidEndLiveResize() override;

    // The bottom edge in the list's document coordinates.
    float frameMaxY() const override { return static_cast<float>(frame().maxY()); }

private:
    std::int32_t state_ = DNCellStateUnset;
    std::weak_ptr<NXMediaTableView> hostTable_;
    std::int32_t type_ = 0;
    std::weak_ptr<NXBasicMediaNode> data_;
    std::int32_t MainOrder_ = 0;
    std::int32_t ChildOrder_ = -1;
    bool isFocused_ = false;
    std::weak_ptr<platform::TrackingArea> cellTrackArea_;
    platform::ObserverToken scrollWheelObserver_ = 0;
};

// A context-menu item with the title and action and no key equivalent.
std::shared_ptr<platform::MenuItem> DNCellMenuItem(const std::string& title,
                                                   const std::shared_ptr<const void>& target,
                                                   std::function<void(platform::MenuItem*)> action);

// "HH:MM:SS - HH:MM:SS" for a trim range of whole seconds; a time that cuts something off (a
// start after 0, an end before the duration) is red, the other black.
platform::AttributedString DNTrimRangeAttributedString(std::int32_t start, std::int32_t end,
                                                       std::int32_t duration);
