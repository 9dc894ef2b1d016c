// Saves a picture as "shotNNNN.png" (the first free number) in the working folder.
#pragma once

#include <string>

struct AVFrame;

namespace qvplayer {

// The file name written, or empty with the reason in `error`.
std::string saveScreenshot(const AVFrame& picture, std::string& error);

}  // namespace qvplayer
