// The old encoder and container options in ffmpeg's: "-ovc"/"-oac" with their option lists,
// and "-of" with its format, or the output file's name where that settles the container. Pure
// and thread-safe.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "DiscArguments.h"

namespace qvvideocore {

struct EncoderChoice {
    std::vector<std::string> arguments;  // ffmpeg's options for the stream's encoder
    bool copies = false;                 // the stream is copied unchanged
    bool drops = false;                  // no such stream in the output
    std::string extraAudioFilter;        // a gain the encoder's options asked for ("vol=")
};

std::optional<EncoderChoice> videoEncoder(const DiscJob& job, bool safeMode, std::string& error);
// `sourceFormat` is the chosen DVD track's format code (0 AC-3), -1 when unknown.
std::optional<EncoderChoice> audioEncoder(const DiscJob& job, int sourceFormat, std::string& error);
// ffmpeg's name of the output container.
std::optional<std::string> outputMuxer(const DiscJob& job, std::string& error);
// The old bitrate numbers are kbit/s, or bit/s when above 16000.
std::string bitrate(const std::string& value);
// The file name's extension in lower case, without the dot.
std::string lowerExtension(const std::string& path);

}  // namespace qvvideocore
