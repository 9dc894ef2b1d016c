// NXMediaTableView: the main window's list of sources. It is a scroll view whose document view
// (NXView) holds one row (DNCell) per listed media node, placed by hand one under the other. The
// list owns the order of the nodes, the rows' places, the selection and the pending scroll
// request; what a row looks like and what its buttons lead to it leaves to its delegate.
//
// The node array is shared with the main window, which changes it only through the list. The
// operations are split by group: the model and wiring here (NXMediaTableView.cpp), layout and
// scrolling (+Layout.cpp), selection (+Selection.cpp).
//
// Main thread only. A relayout spins the run loop for a fixed time, so clicks and timers can run
// inside a list operation: walks over the nodes go over snapshots.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "model/DNDVDNode.h"
#include "model/NXBasicMediaNode.h"
#include "model/NXMediaPath.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/ScrollView.h"
#include "tableView/DNCell.h"
#include "tableView/NXMediaTableViewDelegate.h"
#include "tableView/NXView.h"

// Object: a bool, true when the change came from a click or a list operation, false when it came
// from a play request.
inline constexpr const char* NXMediaTableViewSelectionDidChangedNotification =
    "NXMediaTableViewSelectionDidChangedNotification @_@";
// Object: a bool, true when nodes were added; after a clear or removal, whether any node is left.
inline constexpr const char* NXMediaTableViewAmountDidChangedNotification =
    "NXMediaTableViewAmountDidChangedNotification >_<";
inline constexpr const char* NXMediaTableViewDidClearViewNotification =
    "NXMediaTableViewDidClearViewNotification_";
// After every scroll-wheel event over the list and after rows moved; the mouse event (a
// platform::Event) is in the user information under DNScrollWheelEventKey.
inline constexpr const char* DNNotificationScrollWheel = "DNNotificationScrollWheel";
inline constexpr const char* DNScrollWheelEventKey = "DNScrollWheelEventKey";

// The class of a selection: rows of different classes are never selected together. Photo
// slideshows and DVD titles use their node's number, so each is a class of its own.
enum NXMediaTableSelectionType : std::int32_t {
    NXMediaTableSelectionNone = 0,
    NXMediaTableSelectionFile = -9,
    NXMediaTableSelectionDVD = -7,
    NXMediaTableSelectionGroupChild = -5,
    NXMediaTableSelectionOther = -100,
};

// What the list of nodes holds as media (the drop area decides by it).
enum NXMediaTableMediaType : std::int32_t {
    NXMediaTableEmpty = 0,
    NXMediaTablePhotos = 1,
    NXMediaTableFiles = 2,
    NXMediaTableDVDs = 3,
};

class NXMediaTableView : public platform::ScrollView {
public:
    using NodePtr = std::shared_ptr<NXBasicMediaNode>;
    using NodeArray = std::vector<NodePtr>;

    explicit NXMediaTableView(const platform::Rect& frame);
    ~NXMediaTableView() override;

    // --- wiring and model (NXMediaTableView.cpp)
    std::shared_ptr<NXMediaTableViewDelegate> delegate() const { return delegate__.lock(); }
    void setDelegate(std::weak_ptr<NXMediaTableViewDelegate> delegate) { delegate__ = std::move(delegate); }
    // The live node array, shared with the main window.
    void setDatasource(std::shared_ptr<NodeArray> nodes);
    const std::shared_ptr<NodeArray>& datasource() const { return datasource_; }
    // A copy of the current top-level nodes.
    NodeArray dataSource() const { return *datasource_; }
    NXView& documentNXView() const { return *document_; }

    // The node at the path: the top-level node for child index -1, else its child; null when
    // either index is out of range.
    NodePtr mediaNodeAtPath(const std::shared_ptr<NXMediaPath>& path) const;
    NodePtr mediaNodeAtPath(std::int32_t mainIndex, std::int32_t childIndex) const;
    std::int32_t tableMediaType() const;

    // Gives the node, and each of its children, that has no row yet the row the delegate makes:
    // full width (less room for the scroller), the delegate's height, placed just above the
    // document, host and node set. For nodes that enter the list.
    void makeCellsForNode(const NodePtr& node);
    // Forgets a node (and its children) that left the list: their rows leave the selection and a
    // selected DVD among them is no longer the selected DVD. Returns whether the selection shrank.
    bool nodeDidLeaveList(const NodePtr& node);

    // Tells every row, in list order and children included, to refresh from its node.
    void refreshAllCells();

    // --- layout and scrolling (NXMediaTableView+Layout.cpp)
    // Numbers the rows and stacks them without gaps; with reset, rows move (visible ones
    // animated) and the call returns after the animation had time to run. Then sizes the
    // document and carries out a pending scroll request when the rows outgrow the list.
    void refreshViewWithNeedResetFrame(bool reset);
    void refreshView() { refreshViewWithNeedResetFrame(false); }
    void reloadData() { refreshView(); }
    void repostionAllCellViewsWithoutAnimation();
    // Requests a scroll to the top (true) or the bottom (false); the next relayout does it.
    void scrollViewToTopOrBottom(bool top);
    // Requests that the row at the path be brought into view; the bottom for a missing node.
    void scrollViewToNodePath(const std::shared_ptr<NXMediaPath>& path);
    void scrollDocumentView();
    // Tells every row to re-test whether the pointer is over it.
    void broadcastCellPositionDidChanged();
    void mainWindowDidResizeFrame(const platform::Notification& notification);

    bool hasPendingScroll() const { return _NXFlag.scroll; }
    std::int32_t pendingScrollModel() const { return _NXFlag.scrollModel; }

    void viewDidEndLiveResize() override;
    void scrollWheel(const platform::Event& event) override;
    void keyDown(const platform::Event& event) override;
    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override { return true; }
    void reflectScrolledClipView(platform::ClipView& clip) override;
    void viewDidMoveToWindow() override;

    // --- selection (NXMediaTableView+Selection.cpp)
    void cellSelected(const std::shared_ptr<DNCell>& cell, bool append, bool postOut = true);
    void unselectMovieViewCell();
    void setDVDGroupSelect(bool selected, const std::shared_ptr<DNDVDNode>& node);
    void selectDvdNode(const std::shared_ptr<DNDVDNode>& node);
    void unselectDvdNode();
    std::int32_t viewSelectedType() const { return _NXFlag.selectedType; }
    std::vector<std::shared_ptr<DNCell>> viewSelectedCell() const { return selectCell_; }
    std::vector<std::shared_ptr<NXMediaPath>> viewSelectedCellPaths() const;
    NodeArray viewSelectedNodes() const;
    std::shared_ptr<DNDVDNode> selectedDVDNode() const { return selecedDVDNode_.lock(); }
    void cellDeselectAll(const std::shared_ptr<DNCell>& cell);
    // The selection class of a node.
    static std::int32_t selectionTypeOfNode(const NXBasicMediaNode& node);

private:
    struct ScrollAndSelectionFlags {
        bool scroll = false;
        std::int32_t offsetMain = std::numeric_limits<std::int32_t>::max();
        std::int32_t offsetChild = std::numeric_limits<std::int32_t>::max();
        std::int32_t scrollModel = 2;
        std::int32_t selectedType = NXMediaTableSelectionNone;
    };

    // Layout: the walk that numbers the rows and places them; returns the stack's height.
    double placeCells(bool moveRows, bool animate);
    void applyDocumentHeightRule(double stackHeight);
    void postSelectionDidChange(bool postOut);
    std::shared_ptr<DNCell> cellOfCurrentTitle(const DNDVDNode& dvd) const;

    std::weak_ptr<NXMediaTableViewDelegate> delegate__;
    std::shared_ptr<NodeArray> datasource_;
    std::vector<std::shared_ptr<DNCell>> selectCell_;
    ScrollAndSelectionFlags _NXFlag;
    std::weak_ptr<DNDVDNode> selecedDVDNode_;
    std::shared_ptr<NXView> document_;
    platform::ObserverToken refreshObserver_ = 0;
    platform::ObserverToken windowResizeObserver_ = 0;
};
