// DVD nodes as the disc scanner describes them, for the tests and benchmarks that convert titles
// without scanning a disc first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convertAndProfile/profiles/DNProfile.h"
#include "model/DNDVDNode.h"

namespace vantrel::testing {

// One selected 720x576 title at 25 frames a second with one English AC-3 stereo track per length
// (in seconds), read from `source` (a path no run opens unless it is given), converted with `profile`
// under `outputName`.
std::shared_ptr<DNDVDNode> dvdNodeOf(const std::vector<int>& titleLengths,
                                     const std::shared_ptr<DNProfile>& profile, const std::string& outputName,
                                     const std::string& source = "/media/TINYDVD");

}  // namespace vantrel::testing
