#include "MediaInfo.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include "ClockJumps.h"
#include "MediaFileOpening.h"
#include "PictureStart.h"

namespace dazuruziv {

namespace {

std::atomic<void (*)(std::string_view)> gLibrarySink{nullptr};

void forwardLibraryMessage(void* context, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_WARNING) return;
    auto sink = gLibrarySink.load();
    if (sink == nullptr) return;
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &printPrefix);
    std::string_view text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (!text.empty()) sink(text);
}

// "01:02:03.500000000" as milliseconds; -1 when the text is not such a time.
std::int64_t clockMilliseconds(const char* text) {
    unsigned hours = 0, minutes = 0;
    double seconds = 0;
    if (std::sscanf(text, "%u:%u:%lf", &hours, &minutes, &seconds) != 3 || seconds < 0) return -1;
    return static_cast<std::int64_t>(hours) * 3600000 + static_cast<std::int64_t>(minutes) * 60000 +
           static_cast<std::int64_t>(seconds * 1000.0 + 0.5);
}

// The picture of a transport stream, whose demuxer knows the length of each of its frames: its
// length from the timestamps runs from the first frame's start to the last frame's end.
bool timedToItsLastFrame(const AVFormatContext* context, const AVStream* stream) {
    return context->duration_estimation_method == AVFMT_DURATION_FROM_PTS && context->iformat != nullptr &&
           std::string_view(context->iformat->name) == "mpegts" &&
           stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
}

std::int32_t clampedMilliseconds(std::int64_t milliseconds) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(milliseconds, 0, INT32_MAX));
}

// The stream's own length: the "DURATION" tag that Matroska files carry for each track, else the
// length the container gives the stream (the container's own where nothing else tells); 0 when
// unknown. A length the demuxer guessed from the last timestamps it found (MPEG program and
// transport streams) or from the bitrate is no stream's own: it misses the last frame, a
// different share of each stream; but for a transport stream's picture (timedToItsLastFrame).
std::int32_t streamMilliseconds(const AVFormatContext* context, const AVStream* stream) {
    std::int64_t milliseconds = -1;
    if (const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "DURATION", nullptr, 0))
        milliseconds = clockMilliseconds(tag->value);
    if (milliseconds < 0 &&
        (context->duration_estimation_method == AVFMT_DURATION_FROM_STREAM ||
         timedToItsLastFrame(context, stream)) &&
        stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        milliseconds = av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});
    return clampedMilliseconds(milliseconds);
}

// Where a stream's packets run, in its time base: from the first one's start to the last one's
// end, less what the clock jumps over on the way (StreamClock), or the sum of their lengths where
// they carry no times.
struct PacketSpan {
    StreamClock clock;
    std::int64_t summed = 0;
    // The stream's whole length where its container records one, else 0.
    std::int64_t recordedLength = 0;

    // A packet's length as it can be. The Ogg demuxer gives the last packet of a short Vorbis
    // stream a negative length read as an unsigned 32-bit number (2^32 less a few samples): a
    // packet longer than its whole stream cannot be, nor, where the length is not recorded, one
    // of such a wrapped size.
    std::int64_t possibleLength(const AVPacket& packet) const {
        const std::int64_t duration = std::max<std::int64_t>(packet.duration, 0);
        const bool impossible =
            recordedLength > 0 ? duration > recordedLength
                               : duration >= (std::int64_t{1} << 31) && duration < (std::int64_t{1} << 32);
        return impossible ? 0 : duration;
    }
    void add(const AVPacket& packet) {
        const std::int64_t duration = possibleLength(packet);
        summed = duration > INT64_MAX - summed ? INT64_MAX : summed + duration;
        clock.add(packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts, packet.dts, duration);
    }
    std::int64_t first() const { return clock.first(); }
    // Times too far apart to subtract are no real span either.
    bool timed() const { return clock.length() > 0; }
    std::int64_t length() const { return timed() ? clock.length() : summed; }
};

// Where the converter follows the clock's jumps, so do the spans from the stream `from` on.
void followJumps(const AVFormatContext* context, std::vector<PacketSpan>& spans, std::size_t from) {
    if (!clockMayJump(context)) return;
    for (std::size_t i = from; i < spans.size(); ++i)
        spans[i].clock.setTimeBase(context->streams[i]->time_base);
}

// Reads every packet to the end (cheap next to decoding them): where each stream's packets run.
// Empty when the reading stopped short of the end (the deadline, a read error); timedOut says
// whether the deadline stopped it.
std::vector<PacketSpan> readSpans(AVFormatContext* context, ReadingLimits& limits, bool* timedOut) {
    *timedOut = false;
    std::vector<PacketSpan> spans(context->nb_streams);
    if (context->duration_estimation_method == AVFMT_DURATION_FROM_STREAM)
        for (unsigned i = 0; i < context->nb_streams; ++i)
            spans[i].recordedLength = std::max<std::int64_t>(context->streams[i]->duration, 0);
    followJumps(context, spans, 0);
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) return {};
    int result = 0;
    while ((result = av_read_frame(context, packet)) >= 0) {
        // A demuxer may add a stream on the way.
        if (const std::size_t known = spans.size(); known < context->nb_streams) {
            spans.resize(context->nb_streams);
            followJumps(context, spans, known);
        }
        // Packets the container marks to be dropped (an edit list's lead-in) are not played.
        if (static_cast<unsigned>(packet->stream_index) < spans.size() &&
            !(packet->flags & AV_PKT_FLAG_DISCARD))
            spans[packet->stream_index].add(*packet);
        av_packet_unref(packet);
        if (pastDeadline(&limits)) {
            result = AVERROR_EXIT;
            break;
        }
    }
    av_packet_free(&packet);
    if (result != AVERROR_EOF) {
        *timedOut = pastDeadline(&limits) != 0;
        return {};
    }
    spans.resize(context->nb_streams);
    return spans;
}

// What the record says of one stream: its length in milliseconds and how long after the file's
// start it starts, in microseconds; 0 each when unknown.
struct StreamFacts {
    std::int32_t milliseconds = 0;
    std::int32_t startMicroseconds = 0;
};

// Each stream's span and place as the packets give them, and the file's length from the start of
// its earliest stream to the end of its latest (0 when unknown): what a written file really holds.
// clockJumped is set to 1 where a picture's or a sound's clock jumps.
std::vector<StreamFacts> measuredSpans(AVFormatContext* context, ReadingLimits& limits,
                                       std::int64_t* fileMicroseconds, bool* timedOut,
                                       std::int32_t* clockJumped) {
    *fileMicroseconds = 0;
    const std::vector<PacketSpan> spans = readSpans(context, limits, timedOut);
    std::vector<StreamFacts> facts(context->nb_streams);
    if (spans.empty()) return facts;
    std::vector<std::int64_t> firsts(spans.size(), AV_NOPTS_VALUE);
    std::int64_t earliest = INT64_MAX, latest = INT64_MIN;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const AVRational base = context->streams[i]->time_base;
        facts[i].milliseconds =
            clampedMilliseconds(av_rescale_q(spans[i].length(), base, AVRational{1, 1000}));
        const AVMediaType type = context->streams[i]->codecpar->codec_type;
        if (spans[i].clock.jumped() && (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO))
            *clockJumped = 1;
        if (!spans[i].timed()) continue;
        // A damaged file's timestamps may be any number: a span out of reach places nothing.
        const std::int64_t first = av_rescale_q(spans[i].first(), base, AV_TIME_BASE_Q);
        std::int64_t stop = 0;
        if (__builtin_add_overflow(first, av_rescale_q(spans[i].length(), base, AV_TIME_BASE_Q), &stop))
            continue;
        firsts[i] = first;
        earliest = std::min(earliest, first);
        latest = std::max(latest, stop);
    }
    if (earliest == INT64_MAX) {
        // Packets without times (a raw H.264 stream): the file lasts as long as its longest stream.
        for (std::size_t i = 0; i < spans.size(); ++i)
            *fileMicroseconds =
                std::max(*fileMicroseconds,
                         av_rescale_q(spans[i].length(), context->streams[i]->time_base, AV_TIME_BASE_Q));
        return facts;
    }
    if (__builtin_sub_overflow(latest, earliest, fileMicroseconds)) {
        *fileMicroseconds = 0;
        return facts;
    }
    for (std::size_t i = 0; i < spans.size(); ++i) {
        std::int64_t after = 0;
        if (firsts[i] != AV_NOPTS_VALUE && !__builtin_sub_overflow(firsts[i], earliest, &after))
            facts[i].startMicroseconds =
                static_cast<std::int32_t>(std::clamp<std::int64_t>(after, 0, INT32_MAX));
    }
    return facts;
}

// How long after the file's start the stream starts, in microseconds, within 0..INT32_MAX; 0 when
// either is unknown (or out of reach: a damaged file's timestamps may be any number).
std::int32_t startMicroseconds(const AVFormatContext* context, const AVStream* stream) {
    if (context->start_time == AV_NOPTS_VALUE || stream->start_time == AV_NOPTS_VALUE) return 0;
    const std::int64_t start = av_rescale_q(stream->start_time, stream->time_base, AV_TIME_BASE_Q);
    std::int64_t after = 0;
    if (start == INT64_MIN || __builtin_sub_overflow(start, context->start_time, &after)) return 0;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(after, 0, INT32_MAX));
}

// The length the container records of its own, in microseconds (AV_TIME_BASE); 0 where it
// records none and the demuxer guessed one from the last timestamps or the bitrate.
std::int64_t recordedMicroseconds(const AVFormatContext* context) {
    return context->duration_estimation_method == AVFMT_DURATION_FROM_STREAM &&
                   context->duration != AV_NOPTS_VALUE && context->duration > 0
               ? context->duration
               : 0;
}

// What the container tells of each stream.
std::vector<StreamFacts> containerFacts(const AVFormatContext* context) {
    std::vector<StreamFacts> facts(context->nb_streams);
    for (unsigned i = 0; i < context->nb_streams; ++i)
        facts[i] = {streamMilliseconds(context, context->streams[i]),
                    startMicroseconds(context, context->streams[i])};
    return facts;
}

// A transport or program stream whose clock jumps lasts as long as it plays, not from each
// stream's first timestamp to its last as the demuxer times it; its sound's length, which the
// container does not tell otherwise, is known so too. The record's streams are counted already; a
// picture whose start the record places after its first packet plays that much less. False, and
// nothing changed, where the clock does not jump or that cannot be told in time.
bool followClockJumps(AVFormatContext* context, ReadingLimits& limits, DNAVMediaInfo* record) {
    const std::vector<std::int64_t> played = playedLengthsOf(context, limits);
    std::int64_t earliest = INT64_MAX, latest = INT64_MIN;
    std::int32_t pictureMilliseconds = -1, soundMilliseconds = -1;
    for (unsigned i = 0; i < context->nb_streams && i < played.size(); ++i) {
        const AVStream* stream = context->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if ((type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) || played[i] <= 0) continue;
        const std::int64_t start = av_rescale_q(stream->start_time, stream->time_base, AV_TIME_BASE_Q);
        std::int64_t stop = 0;
        if (__builtin_add_overflow(start, played[i], &stop)) continue;
        earliest = std::min(earliest, start);
        latest = std::max(latest, stop);
        if (type == AVMEDIA_TYPE_AUDIO && soundMilliseconds < 0)
            soundMilliseconds = clampedMilliseconds(played[i] / 1000);
        if (type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
            pictureMilliseconds < 0) {
            const std::int64_t moved = std::max<std::int64_t>(
                0, std::int64_t{record->videoStartMicroseconds} - startMicroseconds(context, stream));
            pictureMilliseconds = clampedMilliseconds((played[i] - moved) / 1000);
        }
    }
    std::int64_t length = 0;
    if (earliest == INT64_MAX || __builtin_sub_overflow(latest, earliest, &length)) return false;
    if (pictureMilliseconds >= 0) record->videoDurationMilliseconds = pictureMilliseconds;
    if (soundMilliseconds >= 0) record->audioDurationMilliseconds = soundMilliseconds;
    record->durationMicroseconds = length;
    return true;
}

// A file whose container records no length of its own: a raw sound or picture stream (ADTS, AC3,
// a camera's H.264), a WebM or Matroska file written as it goes (to a pipe, live, or stopped by a
// crash). The demuxer makes a length up from the bitrate of the first packets it read, which a
// sound with quiet and loud parts or a picture that changes makes seconds wrong, or has none. A raw
// DV file's frames are all of one size, so that the bitrate gives its length exactly, and such a
// file runs to gigabytes: it is not read through.
bool recordsNoLength(const AVFormatContext* context) {
    return context->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE &&
           !(context->iformat != nullptr && std::string_view(context->iformat->name) == "dv");
}

// The stream's mean rate as the demuxer reads it; 0 when it tells none. The base rate it guesses
// from the shortest gap between two frames is no rate of a picture whose frames come unevenly.
float framesPerSecond(const AVStream* stream) {
    const AVRational rate = stream->avg_frame_rate;
    return rate.num > 0 && rate.den > 0 ? static_cast<float>(av_q2d(rate)) : 0;
}

void countStreams(const AVFormatContext* context, const std::vector<StreamFacts>& facts,
                  DNAVMediaInfo* record) {
    for (unsigned i = 0; i < context->nb_streams && i < facts.size(); ++i) {
        const AVStream* stream = context->streams[i];
        switch (stream->codecpar->codec_type) {
            case AVMEDIA_TYPE_VIDEO:
                // Cover art is a picture, not a video stream, for the file's other readers too.
                if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) break;
                if (record->videoStreams++ == 0) {
                    record->videoDurationMilliseconds = facts[i].milliseconds;
                    record->videoStartMicroseconds = facts[i].startMicroseconds;
                    record->videoFramesPerSecond = framesPerSecond(stream);
                }
                break;
            case AVMEDIA_TYPE_AUDIO:
                if (record->audioStreams++ == 0) {
                    record->audioDurationMilliseconds = facts[i].milliseconds;
                    record->audioStartMicroseconds = facts[i].startMicroseconds;
                }
                break;
            case AVMEDIA_TYPE_SUBTITLE:
                ++record->subtitleStreams;
                break;
            default:
                break;
        }
    }
}

// The serial numbers of an Ogg file's streams in the order of their first pages, which is the
// order of the demuxer's streams (it makes one for each first page); the demuxer does not keep
// them on its streams. Every stream's first page comes before any other page of the file.
std::vector<std::int64_t> oggStreamSerials(const char* path) {
    std::vector<std::int64_t> serials;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return serials;
    unsigned char header[27];
    unsigned char lacing[255];
    while (serials.size() < 256 && std::fread(header, 1, sizeof header, file) == sizeof header &&
           std::memcmp(header, "OggS", 4) == 0 && (header[5] & 0x02) != 0) {
        serials.push_back(static_cast<std::int64_t>(header[14]) | static_cast<std::int64_t>(header[15]) << 8 |
                          static_cast<std::int64_t>(header[16]) << 16 |
                          static_cast<std::int64_t>(header[17]) << 24);
        const std::size_t segments = header[26];
        if (std::fread(lacing, 1, segments, file) != segments) break;
        long body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += lacing[i];
        if (std::fseek(file, body, SEEK_CUR) != 0) break;
    }
    std::fclose(file);
    return serials;
}

// Each counted picture's, sound's and subtitle's identifier, in the converter's order (see the
// record).
void listStreamIdentifiers(const AVFormatContext* context, const char* path, DNAVMediaInfo* record) {
    std::fill(std::begin(record->videoStreamIdentifiers), std::end(record->videoStreamIdentifiers), -1);
    std::fill(std::begin(record->audioStreamIdentifiers), std::end(record->audioStreamIdentifiers), -1);
    std::fill(std::begin(record->subtitleStreamIdentifiers), std::end(record->subtitleStreamIdentifiers), -1);
    const bool ogg = context->iformat != nullptr && std::string_view(context->iformat->name) == "ogg";
    const std::vector<std::int64_t> serials = ogg ? oggStreamSerials(path) : std::vector<std::int64_t>{};
    std::size_t video = 0, audio = 0, subtitle = 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        std::int64_t identifier = stream->id;
        if (ogg) identifier = i < serials.size() && serials.size() == context->nb_streams ? serials[i] : -1;
        switch (stream->codecpar->codec_type) {
            case AVMEDIA_TYPE_VIDEO:
                if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) break;
                if (video < std::size(record->videoStreamIdentifiers))
                    record->videoStreamIdentifiers[video] = identifier;
                ++video;
                break;
            case AVMEDIA_TYPE_AUDIO:
                if (audio < std::size(record->audioStreamIdentifiers))
                    record->audioStreamIdentifiers[audio] = identifier;
                ++audio;
                break;
            case AVMEDIA_TYPE_SUBTITLE:
                if (subtitle < std::size(record->subtitleStreamIdentifiers))
                    record->subtitleStreamIdentifiers[subtitle] = identifier;
                ++subtitle;
                break;
            default:
                break;
        }
    }
}

}  // namespace

void routeLibraryMessages(void (*sink)(std::string_view line)) {
    gLibrarySink.store(sink);
    static std::once_flag installed;
    std::call_once(installed, [] { av_log_set_callback(forwardLibraryMessage); });
}

namespace {

int readMediaInfo(const char* path, DNAVMediaInfo* record, bool readThrough) {
    if (path == nullptr || record == nullptr) return DNDAZuruzivMediaInfoBadArguments;
    std::memset(record, 0, sizeof *record);
    if (!isRegularFile(path)) return DNDAZuruzivMediaInfoNotAFile;

    AVFormatContext* context = nullptr;
    ReadingLimits limits;
    const int result = openMediaFile(path, limits, &context);
    // Out of time, the file is neither known good nor known broken.
    if (result < 0) return pastDeadline(&limits) ? DNDAZuruzivMediaInfoTimedOut : result;

    // Where the container records no length, the file is measured as a written file is.
    if (readThrough || recordsNoLength(context)) {
        bool timedOut = false;
        countStreams(
            context,
            measuredSpans(context, limits, &record->durationMicroseconds, &timedOut, &record->clockJumps),
            record);
        // Stopped short, the file is held to no length read from part of it.
        if (timedOut) {
            record->readingTimedOut = 1;
            record->durationMicroseconds = recordedMicroseconds(context);
        } else {
            record->lengthsMeasured = record->durationMicroseconds > 0 ? 1 : 0;
            startPictureAtFirstWholeFrame(path, context, limits, PictureCountedFrom::EarliestPacket, record);
        }
    } else {
        countStreams(context, containerFacts(context), record);
        startPictureAtFirstWholeFrame(path, context, limits, PictureCountedFrom::FirstPacket, record);
        if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
            record->durationMicroseconds = context->duration;  // AV_TIME_BASE is microseconds
        // Sampling the clock moves the reading: whatever reads the file's first packets comes first.
        if (followClockJumps(context, limits, record)) record->clockJumps = 1;
    }
    listStreamIdentifiers(context, path, record);
    if (context->iformat != nullptr && context->iformat->name != nullptr)
        std::strncpy(record->formatName, context->iformat->name, sizeof record->formatName - 1);
    record->probeScore = context->probe_score;
    avformat_close_input(&context);
    return DNDAZuruzivMediaInfoSucceeded;
}

}  // namespace

int readMediaInfo(const char* path, DNAVMediaInfo* record) {
    return readMediaInfo(path, record, false);
}

int measureMediaInfo(const char* path, DNAVMediaInfo* record) {
    return readMediaInfo(path, record, true);
}

}  // namespace dazuruziv
