// What the renderer tells the program on its standard output: one line a message, each in a
// single write, so that messages never mix.
#pragma once

#include <cstdint>
#include <string>

namespace slideshow_renderer {

void sendProgress(std::int64_t totalFrames, std::int64_t currentFrame, const std::string& photoPath);
void sendResult(int code, const std::string& moviePath = "");

}  // namespace slideshow_renderer
