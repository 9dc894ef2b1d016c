#include "PictureStart.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace dazuruziv {

namespace {

// A decoder gives its first frame a few packets after a keyframe (as many as it reorders); one
// that gives none by this many is given up, rather than decoding seconds of a damaged picture.
constexpr int kMostPacketsDecoded = 40;
// Keyframes come seconds apart; a picture with none this long after its first packet (or whose
// parser marks none) is not read on through a recording of hours.
constexpr std::int64_t kLongestGroupSeconds = 30;

// Transport and program streams are cut anywhere; other containers start their picture on a
// keyframe or say where it shows from.
bool cutAnywhere(const AVFormatContext* context) {
    if (context->iformat == nullptr || context->iformat->name == nullptr) return false;
    const std::string_view name(context->iformat->name);
    return name == "mpegts" || name == "mpeg";
}

struct WholePicture {
    std::int64_t shown = AV_NOPTS_VALUE;     // the first frame decoded, in the stream's time base
    std::int64_t earliest = AV_NOPTS_VALUE;  // the earliest time of the packets read up to it
};

class Decoding {
public:
    explicit Decoding(const AVStream* stream) {
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (codec == nullptr || (context_ = avcodec_alloc_context3(codec)) == nullptr ||
            (frame_ = av_frame_alloc()) == nullptr || (packet_ = av_packet_alloc()) == nullptr)
            return;
        context_->pkt_timebase = stream->time_base;
        // Frames on other threads would come out only after as many more packets.
        context_->thread_count = 1;
        open_ = avcodec_parameters_to_context(context_, stream->codecpar) >= 0 &&
                avcodec_open2(context_, codec, nullptr) >= 0;
    }
    ~Decoding() {
        av_packet_free(&packet_);
        av_frame_free(&frame_);
        avcodec_free_context(&context_);
    }
    Decoding(const Decoding&) = delete;
    Decoding& operator=(const Decoding&) = delete;

    bool open() const { return open_; }
    AVPacket* packet() { return packet_; }

    // Decodes the packet (null: the end of the stream); the time of the first frame that comes
    // out, AV_NOPTS_VALUE while none has.
    std::int64_t decode(const AVPacket* packet) {
        // A packet the decoder refuses (a damaged one) leaves it waiting for the next.
        avcodec_send_packet(context_, packet);
        if (avcodec_receive_frame(context_, frame_) < 0) return AV_NOPTS_VALUE;
        const std::int64_t shown =
            frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp : frame_->pts;
        av_frame_unref(frame_);
        return shown;
    }

private:
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    bool open_ = false;
};

// Reads the picture's packets from the first the context gives, decoding from its first keyframe
// until a frame comes out; none where the first is a keyframe.
std::optional<WholePicture> firstWholePicture(AVFormatContext* context, ReadingLimits& limits, int video) {
    Decoding decoding(context->streams[video]);
    if (!decoding.open()) return std::nullopt;
    AVPacket* packet = decoding.packet();
    const AVRational base = context->streams[video]->time_base;
    WholePicture found;
    std::int64_t firstRead = AV_NOPTS_VALUE;
    bool seen = false, keyed = false;
    int decoded = 0;
    int result = 0;
    while (found.shown == AV_NOPTS_VALUE && decoded < kMostPacketsDecoded &&
           (result = av_read_frame(context, packet)) >= 0) {
        if (packet->stream_index == video && !(packet->flags & AV_PKT_FLAG_DISCARD)) {
            const std::int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (time != AV_NOPTS_VALUE && (found.earliest == AV_NOPTS_VALUE || time < found.earliest))
                found.earliest = time;
            const std::int64_t read = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            const bool key = packet->flags & AV_PKT_FLAG_KEY;
            // A picture that starts on a keyframe shows from there: nothing is decoded.
            if (!seen && key) return std::nullopt;
            seen = true;
            if (firstRead == AV_NOPTS_VALUE) firstRead = read;
            keyed = keyed || key;
            std::int64_t since = 0;
            if (!keyed && read != AV_NOPTS_VALUE &&
                (__builtin_sub_overflow(read, firstRead, &since) ||
                 av_compare_ts(since, base, kLongestGroupSeconds, AVRational{1, 1}) > 0))
                return std::nullopt;
            if (keyed) {
                found.shown = decoding.decode(packet);
                ++decoded;
            }
        }
        av_packet_unref(packet);
        if (pastDeadline(&limits)) return std::nullopt;
    }
    // A picture that ends within a decoder's delay of its keyframe.
    if (found.shown == AV_NOPTS_VALUE && keyed && result == AVERROR_EOF)
        found.shown = decoding.decode(nullptr);
    if (found.shown == AV_NOPTS_VALUE || found.earliest == AV_NOPTS_VALUE) return std::nullopt;
    return found;
}

// The first whole picture of the file at path, read as the context was (which has read all of its
// packets): a reading sought back to its first byte gives its first packets other times than the
// reading from its opening did.
std::optional<WholePicture> firstWholePictureAnew(const char* path, ReadingLimits& limits, int video) {
    AVFormatContext* context = nullptr;
    ReadingLimits own;
    if (openMediaFile(path, own, &context) < 0) return std::nullopt;
    own.deadline = std::min(own.deadline, limits.deadline);
    std::optional<WholePicture> found;
    if (static_cast<unsigned>(video) < context->nb_streams && firstVideoStream(context) == video)
        found = firstWholePicture(context, own, video);
    avformat_close_input(&context);
    return found;
}

}  // namespace

void startPictureAtFirstWholeFrame(const char* path, AVFormatContext* context, ReadingLimits& limits,
                                   PictureCountedFrom from, DNAVMediaInfo* record) {
    const int video = firstVideoStream(context);
    if (video < 0 || !cutAnywhere(context)) return;
    const AVStream* stream = context->streams[video];
    const std::optional<WholePicture> found = from == PictureCountedFrom::FirstPacket
                                                  ? firstWholePicture(context, limits, video)
                                                  : firstWholePictureAnew(path, limits, video);
    if (!found) return;
    const std::int64_t counted =
        from == PictureCountedFrom::EarliestPacket ? found->earliest : stream->start_time;
    // A damaged file's timestamps may be any number: a gap out of reach moves nothing.
    std::int64_t gap = 0;
    if (counted == AV_NOPTS_VALUE || __builtin_sub_overflow(found->shown, counted, &gap) || gap <= 0) return;
    const std::int64_t later = av_rescale_q(gap, stream->time_base, AV_TIME_BASE_Q);
    if (later <= 0 || later > INT32_MAX) return;
    record->videoStartMicroseconds =
        static_cast<std::int32_t>(std::min<std::int64_t>(record->videoStartMicroseconds + later, INT32_MAX));
    // The picture still ends where its last frame does.
    if (record->videoDurationMilliseconds > 0)
        record->videoDurationMilliseconds = static_cast<std::int32_t>(
            std::max<std::int64_t>(1, record->videoDurationMilliseconds - (later + 500) / 1000));
}

}  // namespace dazuruziv
