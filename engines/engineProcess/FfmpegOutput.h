// What the engines read from the ffmpeg program they run: where it is, the lines by which it
// admits an unfinished output, and its machine-readable progress lines.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine_process {

// $VANTREL_FFMPEG, else "ffmpeg" found on PATH.
std::string ffmpegProgram();

// ffmpeg 5.1 reports a failure to finish its output file in these lines but still exits with 0,
// for instance when the disk is full.
bool reportsUnfinishedOutput(std::string_view line);

// A line "key=value" of ffmpeg's -progress output as its key and value.
std::optional<std::pair<std::string_view, std::string_view>> progressField(std::string_view line);

// The encoding rate of one run of ffmpeg: the frames it has written over the time since the run
// began. ffmpeg's own "fps" field stays 0 through its first second, in which a short run may
// write all its frames, so the engines take the rate from the frames they are told.
class RunRate {
public:
    RunRate() : began_(std::chrono::steady_clock::now()) {}
    double framesPerSecond(long long frames) const;

private:
    std::chrono::steady_clock::time_point began_;
};

}  // namespace engine_process
