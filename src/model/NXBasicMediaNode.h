// NXBasicMediaNode: the common base of every source in the media list (a file, a file group, a
// photo slideshow, a DVD, a DVD title, merged DVD titles). It holds the media type code, the tree
// links of the list (children owned, parent not), the cell that shows the node and a serial
// number drawn from a process-wide counter.
//
// Nodes are made on loader threads and handed to the main thread complete; from then on they are
// changed on the main thread (see the subclasses for the few exceptions). The node counter is the
// only state shared between threads and is atomic.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/DNNodeCellProtocol.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

// The kind of a media node.
enum NXMediaType : std::int32_t {
    NXMediaTypeFile = 0,  // every node starts with this value
    NXMediaTypeGraphics = 1,
    NXMediaTypeDVD = 2,
    NXMediaTypeDVDTitle = 3,
    NXMediaTypeDVDGroupTitle = 4,
    NXMediaTypeFileGroup = 5,
    NXMediaTypeGroupedFile = 6,  // a media file that is a child of a file group
};

class NXBasicMediaNode : public platform::Object,
                         public platform::ObservableObject,
                         public std::enable_shared_from_this<NXBasicMediaNode> {
public:
    using NodePtr = std::shared_ptr<NXBasicMediaNode>;

    // Type 0, no children, not playing, the next node number, split identifier -1.
    NXBasicMediaNode();
    ~NXBasicMediaNode() override;
    NXBasicMediaNode(const NXBasicMediaNode&) = delete;
    NXBasicMediaNode& operator=(const NXBasicMediaNode&) = delete;

    static std::shared_ptr<NXBasicMediaNode> mediaNode();

    std::vector<NodePtr>& children() { return children_; }
    const std::vector<NodePtr>& children() const { return children_; }
    // The parent is not owned: it is null once the parent is gone.
    NodePtr parent() const { return parent_.lock(); }
    void setParent(const NodePtr& parent) { parent_ = parent; }
    bool isHiddenChildren() const { return hiddeChildren_; }
    void setHiddenChildren(bool hidden) { hiddeChildren_ = hidden; }
    std::shared_ptr<DNNodeCellProtocol> dataView() const { return dataView_; }
    void setDataView(std::shared_ptr<DNNodeCellProtocol> cell) { dataView_ = std::move(cell); }
    // Observers of "isPlaying" are told of every change.
    bool isPlaying() const { return isPlaying_; }
    void setIsPlaying(bool playing);
    std::int32_t nodeID() const { return nodeID_; }
    void setNodeID(std::int32_t nodeID) { nodeID_ = nodeID; }
    std::int32_t rootSplitedID() const { return rootSplitedID_; }
    void setRootSplitedID(std::int32_t splitID) { rootSplitedID_ = splitID; }
    std::int32_t mediaType() const { return mediaType_; }
    void setMediaType(std::int32_t type) { mediaType_ = type; }

    // The child at the index; null when the index is negative or past the last child.
    NodePtr childAtIndex(int index) const;
    // DVDs and file groups.
    bool isGroupNode() const;
    // The bottom edge of the cell that closes the node's block in the list: the last child's when
    // the node is expanded and has children, else the node's own; 0 when that node has no cell.
    float cellMaxYValueWithChildren() const;

protected:
    // Observes a notification of the default centre for as long as the node lives.
    void observeNotification(std::string name, const void* sender,
                             std::function<void(const platform::Notification&)> fn);

private:
    std::int32_t mediaType_ = NXMediaTypeFile;
    std::weak_ptr<NXBasicMediaNode> parent_;
    std::vector<NodePtr> children_;
    std::shared_ptr<DNNodeCellProtocol> dataView_;
    bool isPlaying_ = false;
    bool hiddeChildren_ = false;
    std::int32_t nodeID_ = 0;
    std::int32_t rootSplitedID_ = -1;
    std::vector<platform::ObserverToken> notificationTokens_;
};
