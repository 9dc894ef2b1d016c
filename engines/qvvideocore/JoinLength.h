// The length of a join, for its progress: the files' own lengths added up, as ffprobe reads them
// (about a tenth of a second a file, once per join).
#pragma once

#include <string>
#include <vector>

namespace qvvideocore {

// Seconds; 0 when any file's length cannot be read.
double joinedSeconds(const std::vector<std::string>& files);

}  // namespace qvvideocore
