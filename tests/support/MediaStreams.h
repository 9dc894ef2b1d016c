// What a media file holds, read in the test process itself with the FFmpeg libraries: the
// container and each stream under ffprobe's names for them ("codec_name", "width",
// "sample_aspect_ratio", "tag:language", ...), with ffprobe's way of writing each value, so that
// checks written against ffprobe's output read the same facts without starting a program for
// every file.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vantrel::testing {

using MediaFields = std::map<std::string, std::string>;

struct MediaStreams {
    bool opened = false;               // the container was recognised and its streams read
    MediaFields format;                // "format_name", "duration" and the container's "tag:..."
    std::vector<MediaFields> streams;  // in file order, each once
};

enum class CountFrames { No, Yes };

// Opens the file as ffprobe does. With CountFrames::Yes every packet of every stream with a
// decoder is decoded to the end, and each stream gets "nb_read_frames", the frames it gave.
MediaStreams readMediaStreams(const std::string& path, CountFrames count = CountFrames::No);

}  // namespace vantrel::testing
