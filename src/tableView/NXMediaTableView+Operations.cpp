// The media list's animated operations that bring nodes in and take them away: adding (with the
// merge switch), inserting, clearing and removing top-level nodes, and the shared steps of every
// animated operation. Each animation blocks until it has ended; nodes added meanwhile join the
// next insert, so that a stream of nodes costs one animation per batch and not one per node.
#include <algorithm>
#include <utility>

#include "model/DNFileGroupNode.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;

namespace {
constexpr double CellAnimationDuration = 0.5;
constexpr double CellAnimationFrameRate = 20;
// Rows that enter the list grow from a strip this high just above the visible area.
constexpr double EnteringStripHeight = 80;

bool isPlainFile(const NXMediaTableView::NodePtr& node) {
    return node && node->mediaType() == NXMediaTypeFile && std::dynamic_pointer_cast<DNFileNode>(node);
}
}  // namespace

// Marks an add as running for its life; the outermost one, at its end, lets what came meanwhile
// follow.
class NXMediaTableView::RunningAdd {
public:
    explicit RunningAdd(NXMediaTableView& list) : list_(list), outermost_(!list.addBatch_.running) {
        list_.addBatch_.running = true;
    }
    ~RunningAdd() {
        if (outermost_) list_.endAdd();
    }
    RunningAdd(const RunningAdd&) = delete;
    RunningAdd& operator=(const RunningAdd&) = delete;

private:
    NXMediaTableView& list_;
    bool outermost_;
};

void NXMediaTableView::postAmountDidChange(bool amount) {
    NotificationCenter::defaultCenter().post(NXMediaTableViewAmountDidChangedNotification, nullptr, amount);
}

bool NXMediaTableView::cellShowsIn(const DNCell& cell, const Rect& visible) {
    const Rect frame = cell.frame();
    return visible.containsPoint({frame.minX(), frame.minY()}) ||
           visible.containsPoint({frame.minX(), frame.minY() + frame.height()});
}

std::vector<ViewAnimationEntry> NXMediaTableView::fadeOutEntries(const NodeArray& nodes) const {
    const Rect visible = documentVisibleRect();
    std::vector<ViewAnimationEntry> entries;
    const auto fadeOut = [&](const std::shared_ptr<DNCell>& cell) {
        if (cell && cellShowsIn(*cell, visible))
            entries.push_back({cell, std::nullopt, std::nullopt, ViewAnimationEffect::FadeOut});
    };
    for (const auto& node : nodes) {
        if (!node) continue;
        fadeOut(DNCell::cellOfNode(node.get()));
        for (const auto& child : node->children()) {
            const auto cell = DNCell::cellOfNode(child.get());
            if (!cell || !cellShowsIn(*cell, visible)) continue;
            // Titles of a disc never fade: they go at once.
            if (child->mediaType() == NXMediaTypeDVDTitle)
                cell->setHidden(true);
            else
                fadeOut(cell);
        }
    }
    return entries;
}

void NXMediaTableView::runCellAnimation(std::vector<ViewAnimationEntry> entries, AnimationCurve curve) {
    auto animation = std::make_shared<ViewAnimation>(std::move(entries));
    animation->setFrameRate(CellAnimationFrameRate);
    animation->setDuration(CellAnimationDuration);
    animation->setAnimationCurve(curve);
    animation->setAnimationBlockingMode(AnimationBlockingMode::Blocking);
    animation->startAnimation();
}

bool NXMediaTableView::takeNodesOutOfView(const NodeArray& nodes) {
    bool selectionShrank = false;
    for (const auto& node : nodes) {
        if (!node) continue;
        selectionShrank |= nodeDidLeaveList(node);
        if (auto cell = DNCell::cellOfNode(node.get())) cell->removeFromSuperview();
        for (const auto& child : node->children())
            if (auto cell = DNCell::cellOfNode(child.get())) cell->removeFromSuperview();
    }
    return selectionShrank;
}

void NXMediaTableView::joinGroup(const NodePtr& file, const NodePtr& group) {
    file->setMediaType(NXMediaTypeGroupedFile);
    if (auto cell = file->dataView()) cell->setType(1);
    file->setParent(group);
    group->children().push_back(file);
}

NXMediaTableView::NodePtr NXMediaTableView::mergeTargetForAddedNode(const NodePtr& node) const {
    if (!UserDefaults::standard().boolForKey(NXMergeExistsMediaNodeKey)) return nullptr;
    // Only files merge: a slideshow or a disc never joins a group, and a listed slideshow or disc
    // never becomes a member of one. The switch keeps the list to one file source.
    if (datasource_->size() != 1 || !isPlainFile(node)) return nullptr;
    const NodePtr& listed = datasource_->front();
    const bool isFileGroup = listed && listed->mediaType() == NXMediaTypeFileGroup;
    return (isFileGroup || isPlainFile(listed)) ? listed : nullptr;
}

void NXMediaTableView::addMovieNode(const NodePtr& node) {
    // Waits run events and timers, which may drop the last other owner of the list.
    const auto keepAlive = weak_from_this().lock();
    if (!node) return;
    if (addBatch_.running) {
        joinRunningAdd(node);
        return;
    }
    if (datasource_->empty()) {
        document_->setEnableStickCell(true);
        postAmountDidChange(true);
        insertNodes({node});
        return;
    }
    document_->setEnableStickCell(false);
    repostionAllCellViewsWithoutAnimation();

    const NodePtr listed = mergeTargetForAddedNode(node);
    if (!listed) {
        insertNodes({node});
        return;
    }
    RunningAdd running(*this);
    joinListedNode(node, listed);
    refreshViewWithNeedResetFrame(true);
}

void NXMediaTableView::joinListedNode(const NodePtr& node, const NodePtr& listed) {
    giveCellToNode(node);
    if (listed->mediaType() == NXMediaTypeFileGroup) {
        joinGroup(node, listed);
        if (auto groupCell = DNCell::cellOfNode(listed.get())) groupCell->updateGroupIcons();
        return;
    }
    const bool selectionShrank = nodeDidLeaveList(listed);
    auto group = DNFileGroupNode::fileGroupNodeWithNodes(
        {std::static_pointer_cast<DNFileNode>(listed), std::static_pointer_cast<DNFileNode>(node)});
    giveCellToNode(group);
    datasource_->clear();
    datasource_->push_back(group);
    // The listed file's row is a group member now, of another selection class.
    if (selectionShrank) postSelectionDidChange(true);
}

void NXMediaTableView::joinRunningAdd(const NodePtr& node) {
    if (const NodePtr listed = mergeTargetForAddedNode(node)) {
        joinListedNode(node, listed);
        addBatch_.relayout = true;
        return;
    }
    // The rows wait just above the document, out of sight.
    makeCellsForNode(node);
    datasource_->push_back(node);
    addBatch_.waiting.push_back(node);
}

void NXMediaTableView::endAdd() {
    if (addBatch_.waiting.empty() && !addBatch_.relayout) {
        addBatch_.running = false;
        return;
    }
    // The next insert waits for the main loop's next pass, so that the user's clicks (Cancel in a
    // loader's sheet, say) come through between two animations.
    std::weak_ptr<View> weakList = weak_from_this();
    RunLoop::main().perform([weakList] {
        if (auto list = std::static_pointer_cast<NXMediaTableView>(weakList.lock())) list->addWaitingNodes();
    });
}

void NXMediaTableView::addWaitingNodes() {
    const auto keepAlive = weak_from_this().lock();
    addBatch_.running = false;
    RunningAdd running(*this);
    NodeArray nodes = std::exchange(addBatch_.waiting, {});
    const bool relayout = std::exchange(addBatch_.relayout, false);
    // Nodes removed meanwhile are not brought in.
    std::erase_if(nodes, [&](const NodePtr& node) {
        return std::find(datasource_->begin(), datasource_->end(), node) == datasource_->end();
    });
    if (nodes.empty()) {
        if (relayout) refreshViewWithNeedResetFrame(true);
        return;
    }
    document_->setEnableStickCell(datasource_->size() == 1);
    for (const auto& node : nodes)
        for (const auto& child : NodeArray(node->children())) child->setParent(node);
    putRowsInDocument(nodes);
    repostionAllCellViewsWithoutAnimation();
    bringRowsIntoView(nodes);
}

void NXMediaTableView::insertMovieNode_AtPath(const NodePtr& node, const std::shared_ptr<NXMediaPath>& path) {
    if (!node || !path) return;
    const auto main = static_cast<std::uint32_t>(path->mainIndex());
    if (main >= datasource_->size()) {
        addMovieNode(node);
        return;
    }
    scrollViewToNodePath(path);
    if (path->childIndex() < 0) {
        datasource_->insert(datasource_->begin() + main, node);
        return;
    }
    const NodePtr& parent = (*datasource_)[main];
    auto& children = parent->children();
    const auto at = std::min<size_t>(static_cast<size_t>(path->childIndex()), children.size());
    node->setParent(parent);
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), node);
    parent->setMediaType(NXMediaTypeFileGroup);
    node->setMediaType(NXMediaTypeGroupedFile);
}

void NXMediaTableView::animationWithType_nodes_paths(std::int32_t type, const NodeArray& nodes,
                                                     const PathArray& paths) {
    // Waits run events and timers, which may drop the last other owner of the list.
    const auto keepAlive = weak_from_this().lock();
    switch (type) {
        case NXMediaTableAnimationInsert:
            insertNodes(nodes);
            break;
        case NXMediaTableAnimationClear:
            clearNodes();
            break;
        case NXMediaTableAnimationRemoveNodes: {
            NodeArray resolved = nodes;
            if (resolved.empty())
                for (const auto& path : paths) resolved.push_back(mediaNodeAtPath(path));
            removeNodes(resolved);
            break;
        }
        case NXMediaTableAnimationRemoveChildren:
            removeChildren(paths);
            break;
        case NXMediaTableAnimationMergeNodes:
            mergeNodesIntoNewGroup(nodes);
            break;
        default:
            break;
    }
}

void NXMediaTableView::insertNodes(const NodeArray& nodes) {
    if (nodes.empty()) throw Exception(InternalInconsistencyException, "nodes can not be nil");
    RunningAdd running(*this);
    const NodePtr last = datasource_->empty() ? nullptr : datasource_->back();
    double y = last ? last->cellMaxYValueWithChildren() : 0;

    // Puts the node's row (made now when it has none) at y and moves y below it.
    const auto placeAtY = [&](const NodePtr& node) {
        giveCellToNode(node);
        auto cell = DNCell::cellOfNode(node.get());
        if (!cell) return;
        cell->setFrame(Rect(0, y, cellWidth(), cell->frame().height()));
        y += cell->frame().height();
    };
    for (const auto& node : nodes) {
        if (!node) continue;
        placeAtY(node);
        const NodeArray children = node->children();
        for (const auto& child : children) {
            child->setParent(node);
            placeAtY(child);
        }
    }
    putRowsInDocument(nodes);
    datasource_->insert(datasource_->end(), nodes.begin(), nodes.end());
    bringRowsIntoView(nodes);
}

void NXMediaTableView::putRowsInDocument(const NodeArray& nodes) {
    for (const auto& node : nodes) {
        if (!node) continue;
        const auto cell = DNCell::cellOfNode(node.get());
        if (cell) document_->addSubview(cell);
        for (const auto& child : NodeArray(node->children()))
            if (auto childCell = DNCell::cellOfNode(child.get()))
                document_->addSubview(childCell, WindowOrderingMode::Below, cell.get());
    }
}

void NXMediaTableView::bringRowsIntoView(const NodeArray& nodes) {
    scrollViewToTopOrBottom(false);
    refreshView();
    const Rect visible = documentVisibleRect();
    const Rect enteringStrip(0, visible.minY() - EnteringStripHeight, cellWidth(), EnteringStripHeight);
    std::vector<ViewAnimationEntry> entries;
    for (const auto& node : nodes) {
        const auto cell = node ? DNCell::cellOfNode(node.get()) : nullptr;
        // A row that ends out of sight is not worth waiting for.
        if (cell && cellShowsIn(*cell, visible))
            entries.push_back({cell, enteringStrip, cell->frame(), ViewAnimationEffect::None});
    }
    if (!entries.empty()) runCellAnimation(std::move(entries));

    const NodePtr lastNow = datasource_->empty() ? nullptr : datasource_->back();
    if (const auto dvd = std::dynamic_pointer_cast<DNDVDNode>(lastNow)) {
        if (const auto dvdCell = DNCell::cellOfNode(dvd.get()))
            scrollViewToNodePath(
                NXMediaPath::nodePathWithMainIndex_childIndex(dvdCell->MainOrder(), dvd->titleSelected()));
    }
    postAmountDidChange(true);
    refreshView();
}

void NXMediaTableView::clearAll() {
    if (!datasource_->empty()) animationWithType_nodes_paths(NXMediaTableAnimationClear, {}, {});
    selecedDVDNode_.reset();
}

// What was listed when the clear began goes with its rows. The fade spins the main loop: nodes
// handed over meanwhile stay listed with their rows, and a clear run meanwhile has taken away
// only what this one would.
void NXMediaTableView::clearNodes() {
    const NodeArray nodes = *datasource_;
    runCellAnimation(fadeOutEntries(nodes));
    const bool hadSelection = !selectCell_.empty();
    unselectMovieViewCell();
    takeNodesOutOfView(nodes);
    std::erase_if(*datasource_, [&](const NodePtr& node) {
        return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
    });
    repostionAllCellViewsWithoutAnimation();
    NotificationCenter::defaultCenter().post(NXMediaTableViewDidClearViewNotification, nullptr);
    if (hadSelection) postSelectionDidChange(true);
    postAmountDidChange(!datasource_->empty());
}

void NXMediaTableView::removeNodeAtPaths(const PathArray& paths) {
    animationWithType_nodes_paths(NXMediaTableAnimationRemoveNodes, {}, paths);
}

void NXMediaTableView::removeNodes(const NodeArray& given) {
    // Only listed top-level nodes: a path that names a group member or a node given twice must
    // not take rows away from nodes that stay in the list.
    NodeArray nodes;
    for (const auto& node : given) {
        const bool listed =
            node && std::find(datasource_->begin(), datasource_->end(), node) != datasource_->end();
        if (listed && std::find(nodes.begin(), nodes.end(), node) == nodes.end()) nodes.push_back(node);
    }
    if (nodes.empty()) return;
    runCellAnimation(fadeOutEntries(nodes));
    const bool selectionShrank = takeNodesOutOfView(nodes);
    for (const auto& node : nodes) std::erase(*datasource_, node);
    refreshViewWithNeedResetFrame(true);
    if (selectionShrank) postSelectionDidChange(true);
    postAmountDidChange(!datasource_->empty());
}
