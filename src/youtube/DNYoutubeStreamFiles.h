// Joining the downloaded parts of a stream into one file: the parts in order, written to a hidden
// file beside the destination that takes its name only once whole, so that a full disk or a
// missing part leaves no file that looks finished. The parts are deleted after a success and kept
// after a failure. Any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Nothing on success, else the reason in words for the user.
std::optional<std::string> DNYoutubeJoinStreamParts(const std::vector<std::string>& parts,
                                                    const std::string& destination);
