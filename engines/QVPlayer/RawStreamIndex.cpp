/*
 * Finds the key picture from which a wanted picture can be reached, extending a sorted list of
 * keys only as far as the callers' requests go.
 */
#include "RawStreamIndex.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace qvplayer {

RawStreamIndex::Key RawStreamIndex::keyAtOrBefore(AVFormatContext* format, int stream, std::int64_t picture) {
    if (!complete_ && counted_ <= picture) {
        const Key from = keys_.empty() ? Key{} : keys_.back();
        if (av_seek_frame(format, stream, from.position, AVSEEK_FLAG_BYTE) >= 0) {
            AVPacket* packet = av_packet_alloc();
            std::int64_t number = from.picture;
            while (packet && counted_ <= picture) {
                if (av_read_frame(format, packet) < 0) {
                    complete_ = true;
                    break;
                }
                if (packet->stream_index == stream) {
                    // Reading resumes at the last known key, which therefore comes up again; the
                    // strict comparison keeps it from being listed twice, and the max below keeps
                    // the count from falling back.
                    if ((packet->flags & AV_PKT_FLAG_KEY) && packet->pos >= 0 &&
                        (keys_.empty() || number > keys_.back().picture))
                        keys_.push_back({number, packet->pos});
                    counted_ = std::max(counted_, ++number);
                }
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
        }
    }
    const auto after =
        std::upper_bound(keys_.begin(), keys_.end(), picture,
                         [](std::int64_t wanted, const Key& key) { return wanted < key.picture; });
    // With keys at 0, 25 and 50, picture 30 makes the search stop at 50, and one step back gives
    // 25.
    return after == keys_.begin() ? Key{} : *(after - 1);
}

}  // namespace qvplayer
