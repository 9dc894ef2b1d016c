// Shared helpers of the media model tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/DNFileNode.h"

namespace model_testing {

// The path of a fixture made by the fixture script (made on the first call).
std::string media(const std::string& name);

// A file node with one video track of the size and duration, and audio tracks of the given
// languages and channel counts; no profile.
std::shared_ptr<DNFileNode> nodeWithTracks(int width, int height, float duration,
                                           const std::vector<std::pair<std::string, int>>& audio = {});

// A video profile whose resolution and bitrate options the bitrate advice reads.
std::shared_ptr<DNProfile> adviceProfile(const std::string& resolution, int minKbps, int maxKbps);

}  // namespace model_testing
