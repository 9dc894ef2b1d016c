/*
 * Joins several file nodes into one group node and derives the group's path, output name, channel
 * limit and total duration from its members. Children are added first, because the group's info is
 * taken from the first of them.
 */
#include "model/DNFileGroupNode.h"

#include "convertAndProfile/profiles/DNProfileManager.h"
#include "model/DNGraphicsNode.h"

std::shared_ptr<DNFileGroupNode> DNFileGroupNode::fileGroupNodeWithNodes(
    const std::vector<std::shared_ptr<DNFileNode>>& nodes) {
    auto group = std::make_shared<DNFileGroupNode>();
    group->setProfile(DNProfileManager::profileManager().lastProfileOfType(DNProfileTypeVideo));
    // A group's bitrate advice does not depend on tracks of its own.
    group->tracksDidLoad();
    for (const auto& node : nodes) {
        // Null entries are dropped here and skipped again below.
        if (node) group->children().push_back(node);
    }
    group->updateGroupNodeInfo();
    group->setMediaType(NXMediaTypeFileGroup);
    for (const auto& node : nodes) {
        if (!node) continue;
        node->setMediaType(NXMediaTypeGroupedFile);
        node->setParent(group);
        if (auto cell = node->dataView()) cell->setType(1);
    }
    return group;
}

void DNFileGroupNode::updateGroupNodeInfo() {
    // An empty group, or a first child that is not a file node, leaves the path empty.
    auto first = children().empty() ? nullptr : std::dynamic_pointer_cast<DNFileNode>(children().front());
    setPath(first ? first->path() : std::string());
    initializeConfigOnDidLoadVideoInfo();
    setOutputName(nodeInfo() ? nodeInfo()->displayName() : std::string());
}

std::int32_t DNFileGroupNode::audioChannelOfSelectTrack() const {
    // Finds the smallest channel count among the members' selected tracks: 6 and 2 give 2. With no
    // selected track in any member the result stays 100.
    std::int32_t limit = 100;
    for (const auto& child : children()) {
        auto file = std::dynamic_pointer_cast<DNFileNode>(child);
        if (!file) continue;
        auto track = file->selectedAudioTrack();
        if (track && track->channel() < limit) limit = track->channel();
    }
    return limit;
}

float DNFileGroupNode::membersDuration() const {
    float duration = 0;
    for (const auto& child : children()) {
        const auto member = DNGroupMemberFile(child);
        // Members without a selected video track add nothing to the sum.
        if (const auto track = member ? member->selectedVideoTrack() : nullptr) duration += track->duration();
    }
    return duration;
}
