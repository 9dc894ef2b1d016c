/*
 * Carries the state that the nodes of the media list have in common and tells key-value observers
 * when playing changes. Each node draws its number from one atomic counter, so threads can make
 * nodes at the same time without sharing a number. Tokens of notification observers pile up in the
 * node, and the destructor hands each one back.
 */
#include "model/NXBasicMediaNode.h"

#include <atomic>

namespace {
// Nodes are made on the file loader's and the disc scanner's threads as well as the main thread.
std::atomic<std::int32_t> nodeCounter{1000};
}  // namespace

// fetch_add returns the value from before the addition, so the first node gets 1000 + 1 = 1001.
NXBasicMediaNode::NXBasicMediaNode() : nodeID_(nodeCounter.fetch_add(1) + 1) {}

NXBasicMediaNode::~NXBasicMediaNode() {
    for (auto token : notificationTokens_)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
}

std::shared_ptr<NXBasicMediaNode> NXBasicMediaNode::mediaNode() {
    return std::make_shared<NXBasicMediaNode>();
}

void NXBasicMediaNode::setIsPlaying(bool playing) {
    // The assignment has to stand between the two calls; they are sent even when the value stays
    // the same.
    willChangeValueForKey("isPlaying");
    isPlaying_ = playing;
    didChangeValueForKey("isPlaying");
}

NXBasicMediaNode::NodePtr NXBasicMediaNode::childAtIndex(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= children_.size()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

bool NXBasicMediaNode::isGroupNode() const {
    return mediaType_ == NXMediaTypeDVD || mediaType_ == NXMediaTypeFileGroup;
}

float NXBasicMediaNode::cellMaxYValueWithChildren() const {
    const NXBasicMediaNode* closing = this;
    // A null last child counts as no child, and the node's own cell is measured.
    if (!hiddeChildren_ && !children_.empty() && children_.back()) closing = children_.back().get();
    auto cell = closing->dataView();
    return cell ? cell->frameMaxY() : 0.0f;
}

void NXBasicMediaNode::observeNotification(std::string name, const void* sender,
                                           std::function<void(const platform::Notification&)> fn) {
    notificationTokens_.push_back(
        platform::NotificationCenter::defaultCenter().addObserver(std::move(name), sender, std::move(fn)));
}
