/*
 * Stateless helpers choose the ffmpeg program and interpret single lines of its output, and a rate
 * is measured on the steady clock.
 */
#include "FfmpegOutput.h"

#include <cstdlib>

namespace engine_process {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string ffmpegProgram() {
    const char* configured = std::getenv("VANTREL_FFMPEG");
    return configured != nullptr && *configured != '\0' ? configured : "ffmpeg";
}

bool reportsUnfinishedOutput(std::string_view line) {
    return startsWith(line, "Error writing trailer of ") || startsWith(line, "Error closing file ");
}

std::optional<std::pair<std::string_view, std::string_view>> progressField(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    // Only the first '=' splits, so "a=b=c" gives "a" and "b=c". Both views point into the
    // caller's text.
    return std::make_pair(line.substr(0, equals), line.substr(equals + 1));
}

double RunRate::framesPerSecond(long long frames) const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
    // Without frames or elapsed time the rate is 0, which also avoids dividing by zero.
    return frames > 0 && seconds > 0 ? static_cast<double>(frames) / seconds : 0;
}

}  // namespace engine_process
