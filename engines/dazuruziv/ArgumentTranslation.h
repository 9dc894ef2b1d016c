// Turns an argument vector written for the engine into the arguments of the ffmpeg program.
// The vectors use an older spelling of a few options; only those that ffmpeg 5.1 rejects or would
// silently ignore are rewritten, everything else passes through untouched. Pure and thread-safe.
#pragma once

#include <string>
#include <vector>

namespace dazuruziv {

// `arguments` is the vector without its program-name slot; the result is ready to follow
// the program name of ffmpeg.
std::vector<std::string> translateArguments(const std::vector<std::string>& arguments);

}  // namespace dazuruziv
