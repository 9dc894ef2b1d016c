// The media list's selection: the selected rows in the order they were chosen, the class that
// keeps a multiple selection to one kind of row, and the selected DVD, whose source row and
// current title row show the selected look together.
#include <algorithm>

#include "model/DNDVDTitle.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;

// The class decides what may be selected together: cellSelected appends a row only when its class
// equals that of the selection. A file and a file group share one class, so they mix, while a
// grouped file has its own. Graphics and disc titles use their own nodeID as the class, so two
// such rows go together only when their nodeIDs are equal.
std::int32_t NXMediaTableView::selectionTypeOfNode(const NXBasicMediaNode& node) {
    switch (node.mediaType()) {
        case NXMediaTypeFile:
        case NXMediaTypeFileGroup:
            return NXMediaTableSelectionFile;
        case NXMediaTypeDVD:
            return NXMediaTableSelectionDVD;
        case NXMediaTypeGroupedFile:
            return NXMediaTableSelectionGroupChild;
        case NXMediaTypeGraphics:
        case NXMediaTypeDVDTitle:
            return node.nodeID();
        default:
            return NXMediaTableSelectionOther;
    }
}

void NXMediaTableView::postSelectionDidChange(bool postOut) {
    NotificationCenter::defaultCenter().post(NXMediaTableViewSelectionDidChangedNotification, nullptr,
                                             postOut);
}

std::shared_ptr<DNCell> NXMediaTableView::cellOfCurrentTitle(const DNDVDNode& dvd) const {
    const auto title = dvd.childAtIndex(dvd.titleSelected());
    return DNCell::cellOfNode(title.get());
}

// A plain call replaces the selection and keeps the disc and title pair in step; an append adds
// one row and leaves that pair alone. A cell whose path leads to no listed node changes nothing.
void NXMediaTableView::cellSelected(const std::shared_ptr<DNCell>& cell, bool append, bool postOut) {
    if (!cell) return;
    const auto node = mediaNodeAtPath(cell->nodePath());
    if (!node) return;
    const std::int32_t selectionType = selectionTypeOfNode(*node);

    if (append) {
        const bool alreadySelected =
            std::find(selectCell_.begin(), selectCell_.end(), cell) != selectCell_.end();
        // A refused append is silent: no state changes and no notification goes out. The class
        // compared here is the one the last plain selection stored.
        if (alreadySelected || selectionType != _NXFlag.selectedType) return;
        cell->setState(DNCellStateSelected);
        selectCell_.push_back(cell);
        postSelectionDidChange(postOut);
        return;
    }

    // Must be read before the next call empties selectCell_. Choosing the only selected row again
    // gives false and posts nothing; choosing one of two selected rows gives true, since the
    // selection shrinks to one.
    const bool changed = !(selectCell_.size() == 1 && selectCell_.back() == cell);
    // The old rows are reset before the new one is marked, because the new cell may be among them
    // and would lose its selected state again.
    unselectMovieViewCell();
    cell->setState(DNCellStateSelected);
    _NXFlag.selectedType = selectionType;
    selectCell_.push_back(cell);

    const auto title = std::dynamic_pointer_cast<DNDVDTitle>(node);
    const auto dvdOfTitle = title ? std::dynamic_pointer_cast<DNDVDNode>(title->parent()) : nullptr;
    if (dvdOfTitle) {
        if (dvdOfTitle == selecedDVDNode_.lock()) {
            // The previous title is looked up before setTitleSelected moves the index; afterwards
            // the same call would return the new title's row. With title 1 current and title 3
            // chosen, row 1 goes back to normal here.
            const auto previous = cellOfCurrentTitle(*dvdOfTitle);
            if (previous && previous != cell) previous->setState(DNCellStateNormal);
        } else {
            // Releasing the old disc also resets selecedDVDNode_, so the new disc is stored after
            // it.
            setDVDGroupSelect(false, selecedDVDNode_.lock());
            selecedDVDNode_ = dvdOfTitle;
        }
        dvdOfTitle->setTitleSelected(title->index());
        // The disc's row only gets the look. It does not enter selectCell_, so viewSelectedNodes
        // reports the title and not its disc.
        if (auto dvdCell = DNCell::cellOfNode(dvdOfTitle.get())) dvdCell->setState(DNCellStateSelected);
    } else if (const auto dvd = std::dynamic_pointer_cast<DNDVDNode>(node)) {
        if (auto titleCell = cellOfCurrentTitle(*dvd)) titleCell->setState(DNCellStateSelected);
        if (dvd != selecedDVDNode_.lock()) {
            setDVDGroupSelect(false, selecedDVDNode_.lock());
            selecedDVDNode_ = dvd;
        }
    }
    if (changed) postSelectionDidChange(postOut);
}

// The list is moved out first, so selectCell_ is already empty while the rows are being reset. The
// remembered disc and selectedType stay as they were.
void NXMediaTableView::unselectMovieViewCell() {
    const auto selected = std::move(selectCell_);
    selectCell_.clear();
    for (const auto& cell : selected) cell->setViewCellUnselect();
}

// Switching on ends in cellSelected, which calls back here only to switch another disc off. That
// path returns before cellSelected, so the two methods cannot loop. Switching off changes looks
// and the remembered disc but leaves selectCell_ alone.
void NXMediaTableView::setDVDGroupSelect(bool selected, const std::shared_ptr<DNDVDNode>& node) {
    if (!node || node->mediaType() != NXMediaTypeDVD) return;
    const std::int32_t state = selected ? DNCellStateSelected : DNCellStateNormal;
    if (auto dvdCell = DNCell::cellOfNode(node.get())) dvdCell->setState(state);
    const auto titleCell = cellOfCurrentTitle(*node);
    if (titleCell) titleCell->setState(state);
    if (!selected) {
        if (selecedDVDNode_.lock() == node) selecedDVDNode_.reset();
        return;
    }
    if (titleCell) cellSelected(titleCell, false);
}

void NXMediaTableView::selectDvdNode(const std::shared_ptr<DNDVDNode>& node) {
    selecedDVDNode_ = node;
    setDVDGroupSelect(true, node);
}

void NXMediaTableView::unselectDvdNode() {
    if (auto dvd = selecedDVDNode_.lock()) setDVDGroupSelect(false, dvd);
}

std::vector<std::shared_ptr<NXMediaPath>> NXMediaTableView::viewSelectedCellPaths() const {
    std::vector<std::shared_ptr<NXMediaPath>> paths;
    for (const auto& cell : selectCell_) paths.push_back(cell->nodePath());
    return paths;
}

// Rows without a node are skipped, so this can be shorter than viewSelectedCellPaths; do not pair
// the two by index.
NXMediaTableView::NodeArray NXMediaTableView::viewSelectedNodes() const {
    NodeArray nodes;
    for (const auto& cell : selectCell_)
        if (auto node = cell->data()) nodes.push_back(std::move(node));
    return nodes;
}

void NXMediaTableView::cellDeselectAll(const std::shared_ptr<DNCell>&) {
    // Only DVD titles are chosen for conversion one by one; a grouped file in a mixed list has
    // no such choice and is left alone.
    const NodeArray nodes = *datasource_;
    for (const auto& node : nodes) {
        if (!node) continue;
        const NodeArray children = node->children();
        for (const auto& child : children)
            if (auto title = std::dynamic_pointer_cast<DNDVDTitle>(child)) title->setIsSelected(false);
    }
}
