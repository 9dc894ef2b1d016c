/*
 * Builds the setting the media list's tests run in. ShownList puts a real list in a window and
 * connects it to a node array and a ScriptedDelegate; add() stores nodes and has the list make
 * their rows, which come from the delegate as RecordingCells, and cellOf finds a row again from
 * its node. NotificationLog works apart from the list and collects posts for as long as it lives.
 */
#include "MediaListTestSupport.h"

#include "KitTestSupport.h"

using namespace platform;

namespace medialisttest {

std::shared_ptr<DNCell> ScriptedDelegate::needNodeCellForNode(const std::shared_ptr<NXBasicMediaNode>& node) {
    cellRequests.push_back(node->nodeID());
    auto cell = DNCell::cellNormal<RecordingCell>();
    // The table is set before the data, so the row already knows its list when setData runs.
    cell->setHostTable(list);
    cell->setData(node);
    return cell;
}

double ScriptedDelegate::cellHeightForNodePath(const std::shared_ptr<NXBasicMediaNode>& node) {
    heightRequests.push_back(node->nodeID());
    return heightFor(*node);
}

// Static and without logging, so a test can work out expected heights without adding to
// heightRequests.
double ScriptedDelegate::heightFor(const NXBasicMediaNode& node) {
    switch (node.mediaType()) {
        case NXMediaTypeGroupedFile:
            return 85;
        case NXMediaTypeDVDTitle:
            return 30;
        default:
            return 115;
    }
}

std::shared_ptr<DNFileNode> fileNode() {
    return std::make_shared<DNFileNode>();
}

std::shared_ptr<DNGraphicsNode> photoNode() {
    auto node = std::make_shared<DNGraphicsNode>();
    node->setMediaType(NXMediaTypeGraphics);
    return node;
}

std::shared_ptr<DNFileGroupNode> groupNode(int members) {
    std::vector<std::shared_ptr<DNFileNode>> files;
    for (int i = 0; i < members; ++i) files.push_back(fileNode());
    return DNFileGroupNode::fileGroupNodeWithNodes(files);
}

std::shared_ptr<DNDVDNode> dvdNode(int titles) {
    auto dvd = std::make_shared<DNDVDNode>();
    for (int i = 0; i < titles; ++i) {
        auto title = std::make_shared<DNDVDTitle>();
        title->setIndex(i);
        // Gives titles different lengths: 60, 120 and 180 for a DVD of three.
        title->setLength(60 * (i + 1));
        dvd->appendTitle(title);
        title->setParent(dvd);
    }
    return dvd;
}

std::shared_ptr<RecordingCell> cellOf(const std::shared_ptr<NXBasicMediaNode>& node) {
    // Null when the node has no row, or when its row is not a RecordingCell.
    return std::dynamic_pointer_cast<RecordingCell>(DNCell::cellOfNode(node.get()));
}

ShownList::ShownList() {
    window = kittest::showWindow(Rect(100, 100, 600, 300));
    list = std::make_shared<NXMediaTableView>(Rect(0, 0, 600, 300));
    window->contentView()->addSubview(list);
    list->setDatasource(nodes);
    list->setDelegate(delegate);
    // Must be set before add() runs, because the delegate hands this pointer to each row it makes.
    delegate->list = list;
    kittest::pump();
}

ShownList::~ShownList() {
    list->removeFromSuperview();
    window->close();
}

void ShownList::add(const std::vector<std::shared_ptr<NXBasicMediaNode>>& added) {
    for (const auto& node : added) {
        // As the list's add does: a first source may be pinned, a second source unpins it.
        list->documentNXView().setEnableStickCell(nodes->empty());
        // Comes after the empty() test above: with the node already stored, even the first source
        // would count as a second one.
        nodes->push_back(node);
        list->makeCellsForNode(node);
    }
    // Once, after the loop, so the layout sees all the new rows together.
    list->repostionAllCellViewsWithoutAnimation();
}

NotificationLog::NotificationLog(std::string name) {
    // The callback holds this, so the log must stay at its address while subscribed; the
    // destructor ends the subscription through the token.
    token_ = NotificationCenter::defaultCenter().addObserver(
        std::move(name), nullptr, [this](const Notification& n) { seen.push_back(n); });
}

NotificationLog::~NotificationLog() {
    NotificationCenter::defaultCenter().removeObserver(token_);
}

std::vector<bool> NotificationLog::flags() const {
    std::vector<bool> result;
    // Throws std::bad_any_cast if an object is not a bool, so this suits only notifications that
    // carry one.
    for (const auto& n : seen) result.push_back(std::any_cast<bool>(n.object));
    return result;
}

}  // namespace medialisttest
