// What a node offers the profile panel and chooser: its output profile and the most audio channels
// an output may ask for.
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/profiles/DNProfile.h"

class DNProfileProtocol {
public:
    virtual ~DNProfileProtocol() = default;
    // The channel count of the chosen audio; 100 admits every output choice.
    virtual std::int32_t audioChannelOfSelectTrack() const = 0;
    // The node's own profile itself, not a copy.
    virtual std::shared_ptr<DNProfile> curProfileOfSelectTrack() const = 0;
    // The node keeps its own copy.
    virtual void setCurProfileOfSelectTrack(const std::shared_ptr<DNProfile>& profile) = 0;
};
