#include "KeyframeLookup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

extern "C" {
#include <libavformat/avformat.h>
}

#include "MediaFileOpening.h"
#include "dazuruziv.h"

namespace dazuruziv {

namespace {

// Keyframes come every few seconds in most files: the first look reaches back this far, and each
// further one twice as far.
constexpr std::int64_t kFirstLookBack = 2 * AV_TIME_BASE;

struct Keyframe {
    std::int64_t shown;  // its presentation time, in the stream's time base
    std::int64_t read;   // its decoding time: pictures shown before it may be decoded after it
};

// Reads the picture's packets from `from` (AV_TIME_BASE, on the container's clock) until one is
// decoded after `until` (the stream's time base): the last keyframe shown at or before `until`.
// Sets *failed on a seek or read error (the deadline included) that leaves the answer unknown.
std::optional<Keyframe> lastKeyframeBetween(AVFormatContext* context, ReadingLimits& limits, int video,
                                            std::int64_t from, std::int64_t until, bool* failed) {
    std::optional<Keyframe> found;
    if (avformat_seek_file(context, -1, INT64_MIN, from, from, 0) < 0) {
        *failed = true;
        return found;
    }
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) {
        *failed = true;
        return found;
    }
    int result = 0;
    while ((result = av_read_frame(context, packet)) >= 0) {
        const std::int64_t shown = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const std::int64_t read = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        const bool ours = packet->stream_index == video && read != AV_NOPTS_VALUE;
        const bool key = (packet->flags & AV_PKT_FLAG_KEY) && !(packet->flags & AV_PKT_FLAG_DISCARD);
        av_packet_unref(packet);
        if (pastDeadline(&limits)) {
            result = AVERROR_EXIT;
            break;
        }
        if (!ours) continue;
        // Packets come in decoding order, and none is shown before it is decoded.
        if (read > until) break;
        if (key && shown <= until && (!found || shown >= found->shown))
            found = Keyframe{shown, std::min(shown, read)};
    }
    av_packet_free(&packet);
    if (result < 0 && result != AVERROR_EOF) *failed = true;
    return found;
}

}  // namespace

int findKeyframeBefore(const char* path, double seconds, double* readFromSeconds) {
    if (readFromSeconds != nullptr) *readFromSeconds = 0;
    if (path == nullptr || readFromSeconds == nullptr || !std::isfinite(seconds) || seconds < 0 ||
        seconds > 1e9)
        return DNDAZuruzivMediaInfoBadArguments;
    if (!isRegularFile(path)) return DNDAZuruzivMediaInfoNotAFile;

    AVFormatContext* context = nullptr;
    ReadingLimits limits;
    const int opened = openMediaFile(path, limits, &context);
    if (opened < 0) return pastDeadline(&limits) ? DNDAZuruzivMediaInfoTimedOut : opened;
    const int video = firstVideoStream(context);
    if (video < 0) {
        avformat_close_input(&context);
        return AVERROR_STREAM_NOT_FOUND;
    }
    // A program stream's pictures may carry no time of their own (a DVD's keyframes have only
    // their decoding time): the demuxer works out when each shows from the pictures after it.
    context->flags |= AVFMT_FLAG_GENPTS;
    // Only the picture's packets are looked at; the demuxer skips the others' unread.
    for (unsigned i = 0; i < context->nb_streams; ++i)
        if (static_cast<int>(i) != video) context->streams[i]->discard = AVDISCARD_ALL;

    // The converter counts a file's seconds from its start, the earliest stream's first time.
    const std::int64_t origin = context->start_time != AV_NOPTS_VALUE ? context->start_time : 0;
    const std::int64_t target = origin + static_cast<std::int64_t>(std::llround(seconds * AV_TIME_BASE));
    const AVRational base = context->streams[video]->time_base;
    const std::int64_t until = av_rescale_q(target, AV_TIME_BASE_Q, base);

    int result = DNDAZuruzivMediaInfoSucceeded;
    std::optional<Keyframe> found;
    for (std::int64_t lookBack = kFirstLookBack;; lookBack *= 2) {
        const std::int64_t from = std::max(origin, target - lookBack);
        bool failed = false;
        found = lastKeyframeBetween(context, limits, video, from, until, &failed);
        if (failed) {
            result = pastDeadline(&limits) ? DNDAZuruzivMediaInfoTimedOut : AVERROR(EIO);
            break;
        }
        // From the file's start, a picture that has no keyframe before the time is read from there.
        if (found || from == origin) break;
    }
    if (result == DNDAZuruzivMediaInfoSucceeded && found) {
        const std::int64_t read = av_rescale_q(found->read, base, AV_TIME_BASE_Q) - origin;
        *readFromSeconds = std::max<std::int64_t>(0, read) / static_cast<double>(AV_TIME_BASE);
    }
    avformat_close_input(&context);
    return result;
}

}  // namespace dazuruziv
