// What the engines read from the ffmpeg program they run: where it is, the lines by which it
// admits an unfinished output, and its machine-readable progress lines.
#pragma once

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

}  // namespace engine_process
