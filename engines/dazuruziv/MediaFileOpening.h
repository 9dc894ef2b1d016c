// Opens a media file for reading in this process with libavformat, within limits that a user's
// file cannot break: a regular file only, the file protocol only, and a time limit on the whole
// reading.
#pragma once

#include <chrono>

extern "C" {
#include <libavformat/avformat.h>
}

namespace dazuruziv {

// What the demuxer's callbacks need: when to give up, and the library's own way to open a file.
struct ReadingLimits {
    std::chrono::steady_clock::time_point deadline;
    int (*openDefault)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) = nullptr;
};

// 1 once the limits' deadline has passed (an AVIOInterruptCB callback).
int pastDeadline(void* limits);

bool isRegularFile(const char* path);

// The index of the file's first video stream that is not an attached picture (cover art); -1 when
// it has none.
int firstVideoStream(const AVFormatContext* context);

// Opens the file at path and reads its stream facts; the limits (which must outlive the context)
// then bound the whole reading, to a deadline of a few seconds from now
// ($VANTREL_MEDIA_INFO_TIME_LIMIT_MS). 0 and *context set on success, else the demuxer's error code.
int openMediaFile(const char* path, ReadingLimits& limits, AVFormatContext** context);

}  // namespace dazuruziv
