// DNFileGroupNode: several files of the media list merged into one output. Its children are the
// grouped file nodes in list order; the conversion manager converts them one by one and joins
// their outputs. The group keeps its own edit setting, profile, tags and output name; its own
// track lists stay empty. Made and changed on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/DNFileNode.h"

class DNFileGroupNode : public DNFileNode {
public:
    DNFileGroupNode() = default;

    // A group of the nodes, in the given order: media type 5, the last used file profile, the first
    // node's path and tags. Each node becomes a grouped file (type 6) with the group as parent and
    // its cell a row inside a group.
    static std::shared_ptr<DNFileGroupNode> fileGroupNodeWithNodes(
        const std::vector<std::shared_ptr<DNFileNode>>& nodes);

    // The path and tags of the first child, and the display name as the group's output name.
    void updateGroupNodeInfo();

    // The fewest channels among the children's chosen audio tracks; 100 when no child has one.
    std::int32_t audioChannelOfSelectTrack() const override;

    // Seconds of the joined output: the sum of the members' chosen video tracks, each whole (the
    // members are converted untrimmed; a slideshow counts as its rendered movie, nothing before).
    float membersDuration() const;
};
