// NXMediaTableView: the main window's list of sources. It is a scroll view whose document view
// (NXView) holds one row (DNCell) per listed media node, placed by hand one under the other. The
// list owns the order of the nodes, the rows' places, the selection and the pending scroll
// request; what a row looks like and what its buttons lead to it leaves to its delegate.
//
// The node array is shared with the main window, which changes it only through the list. The
// operations are split by group: the model and wiring here (NXMediaTableView.cpp), layout and
// scrolling (+Layout.cpp), selection (+Selection.cpp), the animated operations that add and take
// away nodes (+Operations.cpp) and that group, open and swap them (+GroupOperations.cpp), and
// what the rows ask of the list (+CellRequests.cpp).
//
// Main thread only. A relayout spins the run loop for a fixed time, so clicks and timers can run
// inside a list operation: walks over the nodes go over snapshots.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "model/DNDVDNode.h"
#include "model/NXBasicMediaNode.h"
#include "model/NXMediaPath.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/ViewAnimation.h"
#include "tableView/DNCell.h"
#include "tableView/NXDragDetectView.h"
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

// The user default that merges every file added to the list into the one listed file group.
inline constexpr const char* NXMergeExistsMediaNodeKey = "MergeExistsMediaNode";

// What animationWithType_nodes_paths does.
enum NXMediaTableAnimationType : std::int32_t {
    NXMediaTableAnimationInsert = 0,          // the nodes, at the end
    NXMediaTableAnimationClear = 1,           // every node
    NXMediaTableAnimationRemoveNodes = 2,     // the top-level nodes, or those at the paths
    NXMediaTableAnimationRemoveChildren = 3,  // the children of one group at the paths
    NXMediaTableAnimationMergeNodes = 4,      // the file nodes, into a new group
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

    // NXMediaTableView.cpp: wiring and model
    explicit NXMediaTableView(const platform::Rect& frame);
    ~NXMediaTableView() override;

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
    void viewDidMoveToWindow() override;

    // NXMediaTableView+Layout.cpp: layout and scrolling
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

    // The animated list operations below block until their animation has ended; timers and other
    // list operations may run meanwhile.
    using PathArray = std::vector<std::shared_ptr<NXMediaPath>>;

    // NXMediaTableView+Operations.cpp: adding and taking away nodes
    // Adds a node at the end; with the merge switch on, a file joins the one listed file (group).
    // A node that comes while an add runs (its animation or its wait) is listed at once and the
    // call returns at once: its row comes in with the next insert, one animation for every node
    // that came meanwhile, after the main loop had a turn.
    void addMovieNode(const NodePtr& node);
    // Puts a node at the path (a top-level path past the end adds it); the caller relays out.
    void insertMovieNode_AtPath(const NodePtr& node, const std::shared_ptr<NXMediaPath>& path);
    void animationWithType_nodes_paths(std::int32_t type, const NodeArray& nodes, const PathArray& paths);
    void clearAll();
    void removeNodeAtPaths(const PathArray& paths);

    // NXMediaTableView+GroupOperations.cpp: grouping, opening and swapping nodes
    void removeChildNodeAtPaths(const PathArray& paths);
    void mergeMovieNodes(const NodeArray& nodes);
    void mergeMovieNodes_toGroup(const NodeArray& nodes, const std::shared_ptr<NXMediaPath>& groupPath);
    void ungroupMergedGroup(const std::shared_ptr<NXMediaPath>& groupPath);
    void showGroupChildrenAtMoviePath(const std::shared_ptr<NXMediaPath>& path);
    void hiddenGroupChildrenAtMoviePath(const std::shared_ptr<NXMediaPath>& path);
    // Closes the children of every top-level node of the media type.
    void hiddenGroupForType(std::int32_t mediaType);
    // Swaps two neighbours: two top-level nodes or two children of one group.
    void exchangeMovieNodeAt_toMovieNode(const std::shared_ptr<NXMediaPath>& first,
                                         const std::shared_ptr<NXMediaPath>& second);

    // NXMediaTableView+CellRequests.cpp: what rows ask of the list. A request from a row that no
    // longer shows a listed node is ignored.
    void cellPlayPressed(const std::shared_ptr<DNCell>& cell);
    void cellMoveUp(const std::shared_ptr<DNCell>& cell);
    void cellMoveDown(const std::shared_ptr<DNCell>& cell);
    void cellRemove(const std::shared_ptr<DNCell>& cell);
    void cellUpGroup(const std::shared_ptr<DNCell>& cell);
    void cellHiddenGroupChild(const std::shared_ptr<DNCell>& cell);
    void cellShowGroupChild(const std::shared_ptr<DNCell>& cell);
    void cellSettingPressed(const std::shared_ptr<DNCell>& cell);
    void cellChangeCurProfilePressed(const std::shared_ptr<DNCell>& cell);
    void cellChangeProfilePressed(const std::shared_ptr<DNCell>& cell);
    void cellChangeTagPressed(const std::shared_ptr<DNCell>& cell);
    void cellEditLoadExtSubtitle(const std::shared_ptr<DNCell>& cell);
    void cellEdit(const std::shared_ptr<DNCell>& cell);
    void cellEditChangeVolume(const std::shared_ptr<DNCell>& cell);
    void cellEditTrim(const std::shared_ptr<DNCell>& cell);
    void cellEditCropExpand(const std::shared_ptr<DNCell>& cell);
    void cellCheckStateChanged(const std::shared_ptr<DNCell>& cell);
    void onEditCell(const std::shared_ptr<DNCell>& cell);
    void onInfoOfCell(const std::shared_ptr<DNCell>& cell);

    // NXMediaTableView+DropAndPrompt.cpp: the drop area and the empty-list prompt laid over the
    // list. Both are made in the superview, unless it holds them already, when the list enters it.
    void viewDidMoveToSuperview() override;
    // Dropped files the drop area accepted, for the delegate.
    void draggingFileIntoTable(const NXDragContent& content);
    // The prompt's add button: the delegate is asked to add movies on the next run-loop pass.
    void actionAddMovies(platform::Control* sender);

    // NXMediaTableView+Selection.cpp: the selection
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

    // NXMediaTableView.cpp
    // The row the delegate makes for a node without one: full width (less room for the
    // scroller), the delegate's height, just above the document, attached and in the document
    // view. Null when the node has a row already.
    std::shared_ptr<DNCell> giveCellToNode(const NodePtr& node);
    // The width of every row: the list's less room for the scroller.
    double cellWidth() const;
    // Runs a step on the list after the delay, unless the list is gone by then.
    void performLater(double delay, std::function<void(NXMediaTableView&)> step);

    // NXMediaTableView+Layout.cpp
    // The walk that numbers the rows and places them; returns the stack's height.
    double placeCells(bool moveRows, bool animate);
    void applyDocumentHeightRule(double stackHeight);

    // NXMediaTableView+Operations.cpp: shared steps
    static void postAmountDidChange(bool amount);
    // Whether a row shows in the visible rectangle taken when the operation started.
    static bool cellShowsIn(const DNCell& cell, const platform::Rect& visible);
    // Fade-out entries for the visible rows of the nodes and their children; DVD title rows
    // are hidden at once instead.
    std::vector<platform::ViewAnimationEntry> fadeOutEntries(const NodeArray& nodes) const;
    // Runs a blocking row animation of the list's speed.
    static void runCellAnimation(std::vector<platform::ViewAnimationEntry> entries,
                                 platform::AnimationCurve curve = platform::AnimationCurve::EaseInOut);
    // Takes the rows of the nodes and their children out of the document view and forgets them.
    bool takeNodesOutOfView(const NodeArray& nodes);
    void insertNodes(const NodeArray& nodes);
    // Adds the nodes' rows to the document, each over its children's rows, which wait in place
    // while it moves in.
    void putRowsInDocument(const NodeArray& nodes);
    // For nodes just listed at the end, their rows placed: scrolls to the end and animates the rows
    // that show there in from a strip above the visible area (one blocking animation); rows out of
    // sight stay where they are.
    void bringRowsIntoView(const NodeArray& nodes);
    // Gives the added file its row and makes it a member of the listed file or group.
    void joinListedNode(const NodePtr& node, const NodePtr& listed);
    // An add that comes while another runs: listed now, brought in by the next insert.
    void joinRunningAdd(const NodePtr& node);
    // The insert (or relayout) for what came while the last add ran.
    void addWaitingNodes();
    // Ends an add: what came meanwhile is added on the next pass of the main loop.
    void endAdd();
    class RunningAdd;
    void clearNodes();
    void removeNodes(const NodeArray& nodes);
    // A file joins a group as its last child.
    static void joinGroup(const NodePtr& file, const NodePtr& group);
    // The one listed node that an added file joins while the merge switch is on, or null.
    NodePtr mergeTargetForAddedNode(const NodePtr& node) const;

    // NXMediaTableView+GroupOperations.cpp
    // Fade entries for the rows of the children that show; DVD titles never fade.
    std::vector<platform::ViewAnimationEntry> fadeEntriesOfVisibleChildren(
        const NodeArray& children, platform::ViewAnimationEffect effect) const;
    void removeChildren(const PathArray& paths);
    void mergeNodesIntoNewGroup(const NodeArray& nodes);

    // NXMediaTableView+CellRequests.cpp
    // The path of the row when it shows a node of this list, else null.
    std::shared_ptr<NXMediaPath> listedPathOfCell(const std::shared_ptr<DNCell>& cell) const;
    void scheduleCellPositionBroadcast();
    // A row asks to move one place up (-1) or down (1) among its neighbours.
    void moveCell(const std::shared_ptr<DNCell>& cell, std::int32_t step);
    // A group or disc row asks to show (true) or hide its children.
    void openOrCloseChildrenOfCell(const std::shared_ptr<DNCell>& cell, bool open);
    using DelegateRequest =
        std::function<void(NXMediaTableViewDelegate&, const std::shared_ptr<NXMediaPath>&)>;
    // Hands the row's path to the delegate when the row shows a listed node.
    void forwardCellRequest(const std::shared_ptr<DNCell>& cell, const DelegateRequest& request);
    void forwardEditRequest(const std::shared_ptr<DNCell>& cell, int tabIndex);

    // NXMediaTableView+Selection.cpp
    void postSelectionDidChange(bool postOut);
    std::shared_ptr<DNCell> cellOfCurrentTitle(const DNDVDNode& dvd) const;

    // Adds coming while an add runs wait here for the next insert.
    struct AddBatch {
        bool running = false;   // an add runs, or the one for what came meanwhile is queued
        NodeArray waiting;      // listed, their rows out of sight until they come in
        bool relayout = false;  // files joined a group meanwhile
    };

    std::weak_ptr<NXMediaTableViewDelegate> delegate__;
    std::shared_ptr<NodeArray> datasource_;
    std::vector<std::shared_ptr<DNCell>> selectCell_;
    ScrollAndSelectionFlags _NXFlag;
    std::weak_ptr<DNDVDNode> selecedDVDNode_;
    std::shared_ptr<NXView> document_;
    platform::ObserverToken refreshObserver_ = 0;
    platform::ObserverToken windowResizeObserver_ = 0;
    AddBatch addBatch_;
};
