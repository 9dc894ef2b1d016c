/*
 * Sets up the scrolling list and its document view, and holds the basic steps that the layout,
 * selection and animated operations build on. The top-level nodes live in one shared array, and a
 * node's row hangs on the node itself, so rows are reached through nodes and not through a second
 * list. A row is made once through the delegate, parked above the document, and gets its real
 * place in a later layout. A node's selection traces are cleared separately from the array and the
 * document, so whoever removes a node has to do all three.
 */
#include "tableView/NXMediaTableView.h"

#include <algorithm>

#include "controls/NXScroller.h"
#include "model/DNNodeTagController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Window.h"

using namespace platform;

namespace {
// Room the rows leave for the vertical scroller.
constexpr double ScrollerRoom = 15;
}  // namespace

NXMediaTableView::NXMediaTableView(const Rect& frame)
    : ScrollView(frame), datasource_(std::make_shared<NodeArray>()) {
    setVerticalScroller(std::make_shared<NXScroller>());
    setHasVerticalScroller(true);
    document_ = std::make_shared<NXView>(Rect(0, 0, contentSize().width, contentSize().height));
    document_->setAutoresizingMask(ViewWidthSizable);
    // The document gets a plain pointer back to the list, which the destructor clears because the
    // document is shared and may outlive it.
    document_->setOwnerTableView(this);
    setDocumentView(document_);
    refreshObserver_ = NotificationCenter::defaultCenter().addObserver(
        NXMediaTableViewRefreshAllCells, nullptr, [this](const Notification&) { refreshAllCells(); });
}

// Both observers capture a bare this, so they have to go before the list does.
NXMediaTableView::~NXMediaTableView() {
    NotificationCenter::defaultCenter().removeObserver(refreshObserver_);
    NotificationCenter::defaultCenter().removeObserver(windowResizeObserver_);
    document_->setOwnerTableView(nullptr);
}

void NXMediaTableView::viewDidMoveToWindow() {
    ScrollView::viewDidMoveToWindow();
    // Only the list's own window resizes it.
    NotificationCenter::defaultCenter().removeObserver(windowResizeObserver_);
    // Zero stands for no observer, so a list outside a window keeps no old token for the
    // destructor to remove.
    windowResizeObserver_ = 0;
    if (!window()) return;
    windowResizeObserver_ = NotificationCenter::defaultCenter().addObserver(
        WindowDidResizeNotification, window(),
        [this](const Notification& notification) { mainWindowDidResizeFrame(notification); });
}

// Null becomes an empty array, which lets the other methods dereference datasource_ untested. The
// array is shared with the caller, so later inserts and removals show up there too. No rows are
// made or placed here.
void NXMediaTableView::setDatasource(std::shared_ptr<NodeArray> nodes) {
    datasource_ = nodes ? std::move(nodes) : std::make_shared<NodeArray>();
}

NXMediaTableView::NodePtr NXMediaTableView::mediaNodeAtPath(const std::shared_ptr<NXMediaPath>& path) const {
    if (!path) return nullptr;
    return mediaNodeAtPath(path->mainIndex(), path->childIndex());
}

// A negative child index means the top-level node itself: (2, -1) is the third node and (2, 0) its
// first child.
NXMediaTableView::NodePtr NXMediaTableView::mediaNodeAtPath(std::int32_t mainIndex,
                                                            std::int32_t childIndex) const {
    // A negative main index, taken unsigned, is past the end.
    const auto main = static_cast<std::uint32_t>(mainIndex);
    if (main >= datasource_->size()) return nullptr;
    const NodePtr& node = (*datasource_)[main];
    if (childIndex < 0) return node;
    return node ? node->childAtIndex(childIndex) : nullptr;
}

// The last node alone decides: a file followed by a disc counts as DVDs.
std::int32_t NXMediaTableView::tableMediaType() const {
    if (datasource_->empty() || !datasource_->back()) return NXMediaTableEmpty;
    switch (datasource_->back()->mediaType()) {
        case NXMediaTypeFile:
        case NXMediaTypeFileGroup:
            return NXMediaTableFiles;
        case NXMediaTypeGraphics:
            return NXMediaTablePhotos;
        default:
            return NXMediaTableDVDs;
    }
}

double NXMediaTableView::cellWidth() const {
    return bounds().width() - ScrollerRoom;
}

// The weak pointer keeps a pending step from prolonging the list's life; if the list is gone by
// then, the step is dropped.
void NXMediaTableView::performLater(double delay, std::function<void(NXMediaTableView&)> step) {
    std::weak_ptr<View> weakList = weak_from_this();
    RunLoop::main().performAfterDelay(delay, [weakList, step = std::move(step)] {
        if (auto list = std::static_pointer_cast<NXMediaTableView>(weakList.lock())) step(*list);
    });
}

// Null also comes back when the node already has a row, so callers that need the row ask
// DNCell::cellOfNode afterwards, as insertNodes does.
std::shared_ptr<DNCell> NXMediaTableView::giveCellToNode(const NodePtr& node) {
    auto delegate = this->delegate();
    if (!node || node->dataView() || !delegate) return nullptr;
    auto cell = delegate->needNodeCellForNode(node);
    if (!cell) return nullptr;
    const double height = delegate->cellHeightForNodePath(node);
    // A row 40 high starts at y -40 and ends at 0, just out of sight above the document until a
    // layout moves it.
    cell->setFrame(Rect(0, -height, cellWidth(), height));
    node->setDataView(cell);
    document_->addSubview(cell);
    return cell;
}

void NXMediaTableView::makeCellsForNode(const NodePtr& node) {
    if (!node) return;
    giveCellToNode(node);
    const auto children = node->children();
    for (const auto& child : children) giveCellToNode(child);
}

// Call this while the node still has its children and their rows, since both are used to find what
// to drop. It leaves the array and the document alone. The result lets a caller removing several
// nodes post one selection change at the end.
bool NXMediaTableView::nodeDidLeaveList(const NodePtr& node) {
    if (!node) return false;
    NodeArray leaving{node};
    leaving.insert(leaving.end(), node->children().begin(), node->children().end());
    const size_t before = selectCell_.size();
    for (const auto& gone : leaving) {
        if (!gone) continue;
        if (selecedDVDNode_.lock() == gone) selecedDVDNode_.reset();
        const auto cell = DNCell::cellOfNode(gone.get());
        if (cell) std::erase(selectCell_, cell);
    }
    return selectCell_.size() != before;
}

// Updates contents only: no row is made, moved or given a new height. The loops run over copies,
// so a change to the list during an update does not disturb them.
void NXMediaTableView::refreshAllCells() {
    const NodeArray nodes = *datasource_;
    for (const auto& node : nodes) {
        if (!node) continue;
        if (auto cell = DNCell::cellOfNode(node.get())) cell->updateCellContent();
        const auto children = node->children();
        for (const auto& child : children)
            if (auto cell = DNCell::cellOfNode(child.get())) cell->updateCellContent();
    }
}
