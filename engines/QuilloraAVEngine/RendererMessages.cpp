#include "RendererMessages.h"

#include <unistd.h>

#include <cerrno>

namespace slideshow_renderer {

namespace {

void sendLine(const std::string& line) {
    // A pipe takes up to PIPE_BUF bytes in one piece; longer lines are rare (very long paths).
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace

void sendProgress(std::int64_t totalFrames, std::int64_t currentFrame, const std::string& photoPath) {
    sendLine("progress:" + std::to_string(totalFrames) + ":" + std::to_string(currentFrame) + ":" +
             photoPath + "\n");
}

void sendResult(int code, const std::string& moviePath) {
    sendLine("result:" + std::to_string(code) + ":" + (code == 0 ? moviePath : std::string()) + "\n");
}

}  // namespace slideshow_renderer
