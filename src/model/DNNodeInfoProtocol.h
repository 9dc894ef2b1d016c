// What a node offers the tag editor and its Apply to all: its output name and tags.
#pragma once

#include <memory>

#include "model/DNNodeInfo.h"

class DNNodeInfoProtocol {
public:
    virtual ~DNNodeInfoProtocol() = default;
    virtual std::shared_ptr<DNNodeInfo> nodeInfoOfSelectTrack() const = 0;
    // Takes the title, artist, genre and comments of the given tags; the output name stays.
    virtual void setNodeInfoOfSelectTrack(const std::shared_ptr<DNNodeInfo>& info) = 0;
};
