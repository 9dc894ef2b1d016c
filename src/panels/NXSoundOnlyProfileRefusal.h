// Sound-only profiles and the sources that cannot take them. A source without sound would reach
// the engine with nothing to convert, so such a profile is refused when it is chosen: the source
// keeps the profile it had and one warning on the window names every source left as it was.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "convertAndProfile/profiles/DNProfile.h"
#include "model/NXBasicMediaNode.h"

namespace platform {
class Window;
}

// NXProfileParser::writesSoundOnly.
bool NXProfileWritesSoundOnly(const NXProfileParser& profile);
// A file with a sound track, a group with a member that has one, a slideshow with music; other
// sources (discs) always bring sound.
bool NXNodeHasSound(const NXBasicMediaNode& node);

// Whether the node can take the profile.
bool NXNodeAcceptsProfile(const NXBasicMediaNode& node, const NXProfileParser& profile);
// Gives a copy of the profile to each node that can take it; the others are returned, untouched.
std::vector<std::shared_ptr<NXBasicMediaNode>> NXGiveProfileToNodes(
    const std::shared_ptr<DNProfile>& profile, const std::vector<std::shared_ptr<NXBasicMediaNode>>& nodes);

// The warning naming the sources that kept their profile, as a sheet on the window (on its own
// without one); nothing when none was refused.
void NXShowSoundOnlyRefusal(const std::vector<std::shared_ptr<NXBasicMediaNode>>& refused,
                            platform::Window* window);
