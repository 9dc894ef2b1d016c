// What the rows ask of the media list: the list moves, removes, opens and closes rows itself and
// forwards every other request, with the row's node path, to its delegate. A row sends some
// requests after a delay and the list's operations run the run loop, so a request can come from
// a row whose node has left the list meanwhile: such requests are dropped, as the row's stored
// place would name another node.
#include <algorithm>

#include "model/DNDVDTitle.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;

namespace {
// Once rows have moved, every row re-tests the pointer after this delay.
constexpr double CellPositionBroadcastDelay = 0.5;

// The editor tabs a row's edit requests open.
enum EditorTab : int { EditorTabEdit = 0, EditorTabTrim = 2, EditorTabCrop = 3 };

std::shared_ptr<NXMediaPath> pathAt(std::int32_t mainIndex, std::int32_t childIndex) {
    return NXMediaPath::nodePathWithMainIndex_childIndex(mainIndex, childIndex);
}
}  // namespace

// Returns null unless the cell still sits in the document view and its stored path still leads to
// its own node. If a cell stores main index 3 and a row above it has gone, index 3 now holds
// another node, the comparison fails and the request is dropped.
std::shared_ptr<NXMediaPath> NXMediaTableView::listedPathOfCell(const std::shared_ptr<DNCell>& cell) const {
    if (!cell || cell->superview() != document_.get()) return nullptr;
    auto path = cell->nodePath();
    const NodePtr node = mediaNodeAtPath(path);
    if (!node || node != cell->data()) return nullptr;
    return path;
}

// The callable gets the delegate and the checked path, so a pointer to a delegate method that
// takes just a path can be passed directly. Without a listed path or a delegate nothing happens.
void NXMediaTableView::forwardCellRequest(const std::shared_ptr<DNCell>& cell,
                                          const DelegateRequest& request) {
    const auto path = listedPathOfCell(cell);
    auto delegate = this->delegate();
    if (path && delegate) request(*delegate, path);
}

void NXMediaTableView::scheduleCellPositionBroadcast() {
    // Move, remove, open and close handlers schedule this before their own checks, so the pointer
    // is tested again even when the request itself is dropped.
    performLater(CellPositionBroadcastDelay,
                 [](NXMediaTableView& list) { list.broadcastCellPositionDidChanged(); });
}

void NXMediaTableView::cellPlayPressed(const std::shared_ptr<DNCell>& cell) {
    if (!listedPathOfCell(cell)) return;
    // The play request carries no path, so the row has to be selected before the delegate is told.
    cellSelected(cell, false, false);
    if (auto delegate = this->delegate()) delegate->movieViewCellRequestPlay();
}

// The callers pass a step of -1 for up and 1 for down. A child index below zero marks a top-level
// row, which trades places in the data source; any other row trades places with a sibling inside
// its group.
void NXMediaTableView::moveCell(const std::shared_ptr<DNCell>& cell, std::int32_t step) {
    scheduleCellPositionBroadcast();
    const auto path = listedPathOfCell(cell);
    if (!path) return;
    const std::int32_t main = path->mainIndex();
    const std::int32_t child = path->childIndex();
    if (child < 0) {
        // The sum is formed in 64 bits so that it cannot overflow before the range check. In a
        // list of three rows, moving row 2 down gives 3 and moving row 0 up gives -1; both return
        // without a change.
        const std::int64_t target = std::int64_t{main} + step;
        if (target < 0 || target >= static_cast<std::int64_t>(datasource_->size())) return;
        const auto neighbour = static_cast<std::int32_t>(target);
        // The smaller index goes first whichever way the row moves: row 2 moving up and row 1
        // moving down both exchange 1 with 2.
        exchangeMovieNodeAt_toMovieNode(pathAt(std::min(main, neighbour), -1),
                                        pathAt(std::max(main, neighbour), -1));
    } else if (child + step >= 0) {
        // Below the last child there is nothing: that path resolves to no node.
        exchangeMovieNodeAt_toMovieNode(pathAt(main, child), pathAt(main, child + step));
    }
}

void NXMediaTableView::cellMoveUp(const std::shared_ptr<DNCell>& cell) {
    moveCell(cell, -1);
}

void NXMediaTableView::cellMoveDown(const std::shared_ptr<DNCell>& cell) {
    moveCell(cell, 1);
}

void NXMediaTableView::cellRemove(const std::shared_ptr<DNCell>& cell) {
    scheduleCellPositionBroadcast();
    const auto path = listedPathOfCell(cell);
    if (!path) return;
    const NodePtr node = cell->data();
    const auto selectedDVD = selecedDVDNode_.lock();
    // When the row removed is a child of the selected disc, the list lets go of that disc first,
    // while the node is still in place and its parent can be compared.
    if (selectedDVD && node->parent() == selectedDVD) selecedDVDNode_.reset();
    // A member leaves through the child removal, which also dissolves a file group left with one
    // file or none; a top-level row goes through the removal of whole nodes.
    if (path->childIndex() >= 0)
        animationWithType_nodes_paths(NXMediaTableAnimationRemoveChildren, {}, {path});
    else
        removeNodeAtPaths({path});
}

void NXMediaTableView::cellUpGroup(const std::shared_ptr<DNCell>& cell) {
    const auto path = listedPathOfCell(cell);
    if (!path) return;
    const NodePtr top = mediaNodeAtPath(cell->fatherNodePath());
    // ungroupMergedGroup looks up the row's own path again and dissolves nothing but a file group,
    // so passing this test does not by itself mean that a group is taken apart.
    if (top && top->isGroupNode()) ungroupMergedGroup(path);
}

void NXMediaTableView::openOrCloseChildrenOfCell(const std::shared_ptr<DNCell>& cell, bool open) {
    scheduleCellPositionBroadcast();
    const auto path = listedPathOfCell(cell);
    // The group test must come before opening, because showGroupChildrenAtMoviePath throws for a
    // node that is not a group, while the closing call just returns. The cell's node needs no null
    // check here: a listed path proves that it exists.
    if (!path || !cell->data()->isGroupNode()) return;
    if (open)
        showGroupChildrenAtMoviePath(path);
    else
        hiddenGroupChildrenAtMoviePath(path);
    refreshView();
}

void NXMediaTableView::cellHiddenGroupChild(const std::shared_ptr<DNCell>& cell) {
    openOrCloseChildrenOfCell(cell, false);
}

void NXMediaTableView::cellShowGroupChild(const std::shared_ptr<DNCell>& cell) {
    openOrCloseChildrenOfCell(cell, true);
}

void NXMediaTableView::cellSettingPressed(const std::shared_ptr<DNCell>& cell) {
    forwardCellRequest(cell, &NXMediaTableViewDelegate::movieViewCellRequestSetting);
}

void NXMediaTableView::cellChangeCurProfilePressed(const std::shared_ptr<DNCell>& cell) {
    forwardCellRequest(cell, &NXMediaTableViewDelegate::movieViewCellRequestChangeCurrnetProfile);
}

void NXMediaTableView::cellChangeProfilePressed(const std::shared_ptr<DNCell>& cell) {
    forwardCellRequest(cell, &NXMediaTableViewDelegate::movieViewCellRequestChangeProfile);
}

void NXMediaTableView::cellChangeTagPressed(const std::shared_ptr<DNCell>& cell) {
    forwardCellRequest(cell, &NXMediaTableViewDelegate::movieViewCellRequestSetTag);
}

void NXMediaTableView::cellEditLoadExtSubtitle(const std::shared_ptr<DNCell>& cell) {
    forwardCellRequest(cell, &NXMediaTableViewDelegate::movieViewCellRequestLoadSubtitle);
}

void NXMediaTableView::forwardEditRequest(const std::shared_ptr<DNCell>& cell, int tabIndex) {
    // The delegate's edit method needs a tab besides the path, so a lambda carries the index by
    // value; a trim request, for instance, arrives with tab 2.
    forwardCellRequest(cell, [tabIndex](NXMediaTableViewDelegate& delegate, const auto& path) {
        delegate.movieViewCellRequestEdit_tabIdx(path, tabIndex);
    });
}

void NXMediaTableView::cellEdit(const std::shared_ptr<DNCell>& cell) {
    forwardEditRequest(cell, EditorTabEdit);
}

void NXMediaTableView::cellEditChangeVolume(const std::shared_ptr<DNCell>& cell) {
    // Volume has no tab index of its own and opens the same tab 0 as a plain edit.
    forwardEditRequest(cell, EditorTabEdit);
}

void NXMediaTableView::cellEditTrim(const std::shared_ptr<DNCell>& cell) {
    forwardEditRequest(cell, EditorTabTrim);
}

void NXMediaTableView::cellEditCropExpand(const std::shared_ptr<DNCell>& cell) {
    forwardEditRequest(cell, EditorTabCrop);
}

void NXMediaTableView::cellCheckStateChanged(const std::shared_ptr<DNCell>& cell) {
    if (!listedPathOfCell(cell)) return;
    // The new state is the opposite of what the title holds, not a value read from the cell. Rows
    // whose node is not a disc title are left as they are.
    if (auto title = std::dynamic_pointer_cast<DNDVDTitle>(cell->data()))
        title->setIsSelected(!title->isSelected());
}

// The cell is ignored and no path is looked up, since the request concerns the current selection
// and not the row that sent it.
void NXMediaTableView::onEditCell(const std::shared_ptr<DNCell>&) {
    if (auto delegate = this->delegate()) delegate->editSelected();
}

// As with onEditCell, the delegate works from the selection, so a row that has left the list is
// not filtered out here.
void NXMediaTableView::onInfoOfCell(const std::shared_ptr<DNCell>&) {
    if (auto delegate = this->delegate()) delegate->infoOfSelected();
}
