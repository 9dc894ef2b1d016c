// The media list's animated operations on groups and neighbours: removing members of a file
// group, merging files into a new or an existing group, dissolving a group, opening and closing
// the children of a group or a disc, and swapping two neighbours.
#include <algorithm>

#include "model/DNFileGroupNode.h"
#include "platform/foundation/Exception.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;

namespace {

std::shared_ptr<NXMediaPath> topLevelPath(std::int32_t mainIndex) {
    return NXMediaPath::nodePathWithMainIndex_childIndex(mainIndex, -1);
}

// A grouped file going back to the top level of the list.
void leaveGroup(const NXMediaTableView::NodePtr& file) {
    file->setParent(nullptr);
    file->setMediaType(NXMediaTypeFile);
    if (auto cell = file->dataView()) cell->setType(0);
}

std::int32_t indexIn(const NXMediaTableView::NodeArray& nodes, const NXMediaTableView::NodePtr& node) {
    const auto found = std::find(nodes.begin(), nodes.end(), node);
    return found == nodes.end() ? -1 : static_cast<std::int32_t>(found - nodes.begin());
}

}  // namespace

std::vector<ViewAnimationEntry> NXMediaTableView::fadeEntriesOfVisibleChildren(
    const NodeArray& children, ViewAnimationEffect effect) const {
    const Rect visible = documentVisibleRect();
    std::vector<ViewAnimationEntry> entries;
    for (const auto& child : children) {
        const auto cell = DNCell::cellOfNode(child.get());
        // Titles of a disc never fade.
        if (cell && child->mediaType() != NXMediaTypeDVDTitle && cellShowsIn(*cell, visible))
            entries.push_back({cell, std::nullopt, std::nullopt, effect});
    }
    return entries;
}

void NXMediaTableView::removeChildNodeAtPaths(const PathArray& paths) {
    animationWithType_nodes_paths(NXMediaTableAnimationRemoveChildren, {}, paths);
}

void NXMediaTableView::removeChildren(const PathArray& paths) {
    if (paths.empty())
        throw Exception(InternalInconsistencyException, "no path of node to remove while remove children");
    const NodePtr group = paths.back() ? mediaNodeAtPath(paths.back()->mainIndex(), -1) : nullptr;
    if (!group) return;
    // Only members of that group, each once.
    NodeArray children;
    for (const auto& path : paths) {
        const NodePtr child = (path && path->childIndex() >= 0) ? mediaNodeAtPath(path) : nullptr;
        if (child && child->parent() == group && indexIn(children, child) < 0) children.push_back(child);
    }
    runCellAnimation(fadeEntriesOfVisibleChildren(children, ViewAnimationEffect::FadeOut),
                     AnimationCurve::Linear);

    bool selectionShrank = false;
    for (const auto& child : children) {
        if (auto cell = DNCell::cellOfNode(child.get())) cell->removeFromSuperview();
        std::erase(group->children(), child);
        selectionShrank |= nodeDidLeaveList(child);
    }
    const auto groupCell = DNCell::cellOfNode(group.get());
    // A file group of one file or none is no group; a disc keeps what titles it has left. The
    // list loses a source only when a group went empty.
    const bool isFileGroup = group->mediaType() == NXMediaTypeFileGroup;
    const bool sourceLeft = isFileGroup && group->children().empty();
    if (isFileGroup && group->children().size() <= 1) {
        if (group->children().size() == 1) {
            const NodePtr remaining = group->children().front();
            group->children().clear();
            leaveGroup(remaining);
            insertMovieNode_AtPath(remaining, topLevelPath(indexIn(*datasource_, group)));
        }
        if (groupCell) groupCell->removeFromSuperview();
        std::erase(*datasource_, group);
        selectionShrank |= nodeDidLeaveList(group);
    } else if (groupCell) {
        groupCell->updateGroupIcons();
    }
    refreshViewWithNeedResetFrame(true);
    // Observers must not go on acting on rows that are gone, nor miss an emptied list.
    if (selectionShrank) postSelectionDidChange(true);
    if (sourceLeft) postAmountDidChange(!datasource_->empty());
}

void NXMediaTableView::mergeMovieNodes(const NodeArray& nodes) {
    animationWithType_nodes_paths(NXMediaTableAnimationMergeNodes, nodes, {});
}

void NXMediaTableView::mergeNodesIntoNewGroup(const NodeArray& nodes) {
    // Only listed plain files merge; slideshows, discs and groups stay as they are.
    std::vector<std::shared_ptr<DNFileNode>> files;
    for (const auto& node : nodes) {
        auto file = std::dynamic_pointer_cast<DNFileNode>(node);
        if (!file || file->mediaType() != NXMediaTypeFile || indexIn(*datasource_, node) < 0) continue;
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    }
    if (files.empty()) return;
    const std::int32_t groupIndex = indexIn(*datasource_, files.front());
    auto group = DNFileGroupNode::fileGroupNodeWithNodes(files);
    giveCellToNode(group);
    insertMovieNode_AtPath(group, topLevelPath(groupIndex));
    for (const auto& file : files) std::erase(*datasource_, file);
    unselectMovieViewCell();
    refreshViewWithNeedResetFrame(true);
}

void NXMediaTableView::mergeMovieNodes_toGroup(const NodeArray& nodes,
                                               const std::shared_ptr<NXMediaPath>& groupPath) {
    // Waits run events and timers, which may drop the last other owner of the list.
    const auto keepAlive = weak_from_this().lock();
    const NodePtr group = mediaNodeAtPath(groupPath);
    if (!group || group->mediaType() != NXMediaTypeFileGroup) return;
    bool selectionShrank = false;
    for (const auto& node : nodes) {
        if (!node || node->mediaType() != NXMediaTypeFile || indexIn(*datasource_, node) < 0) continue;
        // The row now belongs to a group member, which is of another selection class.
        selectionShrank |= nodeDidLeaveList(node);
        joinGroup(node, group);
        std::erase(*datasource_, node);
    }
    if (auto groupCell = DNCell::cellOfNode(group.get())) groupCell->updateGroupIcons();
    refreshViewWithNeedResetFrame(true);
    if (selectionShrank) postSelectionDidChange(true);
}

void NXMediaTableView::ungroupMergedGroup(const std::shared_ptr<NXMediaPath>& groupPath) {
    // Waits run events and timers, which may drop the last other owner of the list.
    const auto keepAlive = weak_from_this().lock();
    const NodePtr group = mediaNodeAtPath(groupPath);
    // Only file groups dissolve: the titles of a disc are not sources of their own.
    if (!group || group->mediaType() != NXMediaTypeFileGroup) return;
    // From the last member to the first, each in front of the one before: they stand in their
    // order where the group stood.
    const auto groupPlace = topLevelPath(indexIn(*datasource_, group));
    const NodeArray children = group->children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        leaveGroup(*child);
        insertMovieNode_AtPath(*child, groupPlace);
    }
    group->children().clear();
    const bool wasCollapsed = group->isHiddenChildren();
    if (auto groupCell = DNCell::cellOfNode(group.get())) groupCell->removeFromSuperview();
    std::erase(*datasource_, group);
    const bool groupRowWasSelected = nodeDidLeaveList(group);
    refreshViewWithNeedResetFrame(true);

    if (wasCollapsed) {
        std::vector<ViewAnimationEntry> entries;
        for (const auto& child : children)
            if (auto cell = DNCell::cellOfNode(child.get()))
                entries.push_back({cell, std::nullopt, std::nullopt, ViewAnimationEffect::FadeIn});
        runCellAnimation(std::move(entries));
    }
    if (_NXFlag.selectedType == NXMediaTableSelectionGroupChild) {
        _NXFlag.selectedType = NXMediaTableSelectionFile;
        postSelectionDidChange(true);
    } else if (groupRowWasSelected) {
        postSelectionDidChange(true);
    }
    performLater(0, [](NXMediaTableView& list) {
        if (auto delegate = list.delegate()) delegate->movieViewCellUngroupBehavor();
    });
}

void NXMediaTableView::showGroupChildrenAtMoviePath(const std::shared_ptr<NXMediaPath>& path) {
    // Waits run events and timers, which may drop the last other owner of the list.
    const auto keepAlive = weak_from_this().lock();
    const NodePtr node = mediaNodeAtPath(path);
    if (!node || !node->isGroupNode())
        throw Exception(InternalInconsistencyException, "this is not group node");
    node->setHiddenChildren(false);
    refreshViewWithNeedResetFrame(true);

    const NodeArray children = node->children();
    auto entries = fadeEntriesOfVisibleChildren(children, ViewAnimationEffect::FadeIn);
    if (!entries.empty()) runCellAnimation(std::move(entries));
    for (const auto& child : children)
        if (auto cell = DNCell::cellOfNode(child.get())) cell->setHidden(false);
    if (auto cell = DNCell::cellOfNode(node.get())) cell->setIsOpenup(true);
}

void NXMediaTableView::hiddenGroupChildrenAtMoviePath(const std::shared_ptr<NXMediaPath>& path) {
    // Waits run events and timers, which may drop the last other owner of the list.
    const auto keepAlive = weak_from_this().lock();
    const NodePtr node = mediaNodeAtPath(path);
    if (!node || !node->isGroupNode()) return;
    const NodeArray children = node->children();
    auto entries = fadeEntriesOfVisibleChildren(children, ViewAnimationEffect::FadeOut);
    if (!entries.empty()) runCellAnimation(std::move(entries));
    for (const auto& child : children)
        if (auto cell = DNCell::cellOfNode(child.get())) cell->setHidden(true);
    node->setHiddenChildren(true);
    if (auto cell = DNCell::cellOfNode(node.get())) cell->setIsOpenup(false);
    refreshViewWithNeedResetFrame(true);
}

void NXMediaTableView::hiddenGroupForType(std::int32_t mediaType) {
    const NodeArray nodes = *datasource_;
    for (const auto& node : nodes) {
        if (!node || node->mediaType() != mediaType) continue;
        if (auto cell = DNCell::cellOfNode(node.get())) hiddenGroupChildrenAtMoviePath(cell->nodePath());
    }
}

void NXMediaTableView::exchangeMovieNodeAt_toMovieNode(const std::shared_ptr<NXMediaPath>& first,
                                                       const std::shared_ptr<NXMediaPath>& second) {
    // Waits run events and timers, which may drop the last other owner of the list.
    const auto keepAlive = weak_from_this().lock();
    const NodePtr a = mediaNodeAtPath(first);
    const NodePtr b = mediaNodeAtPath(second);
    if (!a || !b || a == b) return;
    const bool topLevel = first->childIndex() < 0 && second->childIndex() < 0;
    const bool siblings = first->childIndex() >= 0 && second->childIndex() >= 0 && a->parent() == b->parent();
    // A top-level node and a group member are no neighbours.
    if (!topLevel && !siblings) return;
    const auto cellA = DNCell::cellOfNode(a.get());
    const auto cellB = DNCell::cellOfNode(b.get());
    const auto swapPlaces = [&] {
        if (topLevel) {
            std::swap((*datasource_)[first->mainIndex()], (*datasource_)[second->mainIndex()]);
            if (!cellA || !cellB) return;
            const std::int32_t order = cellA->MainOrder();
            cellA->setMainOrder(cellB->MainOrder());
            cellB->setMainOrder(order);
        } else {
            auto& children = a->parent()->children();
            std::swap(children[first->childIndex()], children[second->childIndex()]);
            if (!cellA || !cellB) return;
            const std::int32_t order = cellA->ChildOrder();
            cellA->setChildOrder(cellB->ChildOrder());
            cellB->setChildOrder(order);
        }
    };
    const bool rowsCross = cellA && cellB && (siblings || (a->children().empty() && b->children().empty()));
    if (!rowsCross) {
        // Rows with children below them move through the relayout.
        swapPlaces();
        refreshViewWithNeedResetFrame(true);
        return;
    }
    // The lower row takes the upper one's top and the upper one goes right below it, so that rows
    // of different heights still close up.
    const bool aIsUpper = cellA->frame().minY() <= cellB->frame().minY();
    const auto& upper = aIsUpper ? cellA : cellB;
    const auto& lower = aIsUpper ? cellB : cellA;
    const Rect upperFrame = upper->frame();
    const Rect lowerFrame = lower->frame();
    const Rect lowerTarget(lowerFrame.minX(), upperFrame.minY(), lowerFrame.width(), lowerFrame.height());
    const Rect upperTarget(upperFrame.minX(), upperFrame.minY() + lowerFrame.height(), upperFrame.width(),
                           upperFrame.height());
    runCellAnimation({{lower, std::nullopt, lowerTarget, ViewAnimationEffect::None},
                      {upper, std::nullopt, upperTarget, ViewAnimationEffect::None}});
    swapPlaces();
}
