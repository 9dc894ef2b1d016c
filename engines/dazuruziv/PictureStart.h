// Where a recording's picture starts showing. A TV recording, or a transport or program stream cut
// from a longer one, starts wherever the broadcast was: its first pictures are the tail of a group
// whose keyframe was never recorded, they cannot be decoded, and the first whole picture comes a
// fraction of a second to seconds after the first packet.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include "MediaFileOpening.h"
#include "dazuruziv.h"

namespace dazuruziv {

// Which of its packets the record's picture start and length were counted from.
enum class PictureCountedFrom {
    // The first one read (the container's start of the stream); the context has read no packet
    // yet, and is read on from where it is.
    FirstPacket,
    // The earliest in time of all, measured from every packet; the file is opened anew.
    EarliestPacket,
};

// Starts the record's picture at its first whole picture, its length shortened by as much, for the
// transport or program stream at path, opened as context: found by reading its packets from the
// file's start to the first keyframe in decoding order and decoding from there until the first
// frame comes out, as a decoder of the whole file gives it. The record is left as it is where that
// is not known within the limits (a damaged file, a picture that cannot be decoded).
void startPictureAtFirstWholeFrame(const char* path, AVFormatContext* context, ReadingLimits& limits,
                                   PictureCountedFrom from, DNAVMediaInfo* record);

}  // namespace dazuruziv
