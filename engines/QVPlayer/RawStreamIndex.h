// Where the key pictures of a raw picture stream (a camera's .h264 or .hevc) lie. Such a stream
// carries no times and cannot be sought by time: its pictures are counted from its first byte,
// and a picture's place is that of the key picture before it, found by reading the packets (not
// decoding them) as far as asked and kept for the next seek. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct AVFormatContext;

namespace qvplayer {

class RawStreamIndex {
public:
    struct Key {
        std::int64_t picture = 0;   // counted from 0 in decoding order
        std::int64_t position = 0;  // its first byte in the file
    };

    // The last key picture at or before `picture` of the stream `stream`, reading on from the
    // last key picture known where the pictures counted so far do not reach it. The stream's
    // first byte where it has none. Leaves the input anywhere: the caller seeks it afterwards.
    Key keyAtOrBefore(AVFormatContext* format, int stream, std::int64_t picture);

private:
    std::vector<Key> keys_;
    std::int64_t counted_ = 0;  // pictures counted from the start
    bool complete_ = false;     // read to the end
};

}  // namespace qvplayer
