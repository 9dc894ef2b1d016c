#include "shared/clockJumps/ClockJumps.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <queue>
#include <utility>

namespace clock_jumps {

namespace {

std::int64_t saturatedSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}

// b - a where a <= b and the difference fits; else 0.
std::int64_t spanBetween(std::int64_t a, std::int64_t b) {
    std::int64_t span = 0;
    if (a == AV_NOPTS_VALUE || b == AV_NOPTS_VALUE || b <= a || __builtin_sub_overflow(b, a, &span)) return 0;
    return span;
}

}  // namespace

bool clockMayJump(const AVFormatContext* context) {
    return context->iformat != nullptr && (context->iformat->flags & AVFMT_TS_DISCONT) != 0;
}

void StreamClock::setTimeBase(AVRational base) {
    if (base.num <= 0 || base.den <= 0) return;
    // The converter's own bounds: its input may go back a tenth of a second, and forward less
    // than its largest gap between two timestamps (10 s), before it counts a jump.
    backward_ = av_rescale_q(AV_TIME_BASE / 10, AV_TIME_BASE_Q, base);
    forward_ = av_rescale_q(10 * std::int64_t{AV_TIME_BASE}, AV_TIME_BASE_Q, base);
}

bool StreamClock::add(std::int64_t start, std::int64_t decoded, std::int64_t duration) {
    const std::int64_t at = decoded != AV_NOPTS_VALUE ? decoded : start;
    bool began = false;
    if (at != AV_NOPTS_VALUE && lastDecoded_ != AV_NOPTS_VALUE && backward_ > 0) {
        std::int64_t back = 0, ahead = 0;
        const bool wentBack = !__builtin_sub_overflow(lastDecoded_, at, &back) && back > backward_;
        const bool jumpedAhead = !__builtin_sub_overflow(at, nextDecoded_, &ahead) && ahead > forward_;
        if (wentBack || jumpedAhead) {
            closed_ = saturatedSum(closed_, spanBetween(runStart_, runEnd_));
            runStart_ = runEnd_ = AV_NOPTS_VALUE;
            jumped_ = began = true;
        }
    }
    if (at != AV_NOPTS_VALUE) {
        lastDecoded_ = at;
        nextDecoded_ = saturatedSum(at, duration);
    }
    if (start == AV_NOPTS_VALUE) return began;
    if (first_ == AV_NOPTS_VALUE || (!jumped_ && start < first_)) first_ = start;
    if (runStart_ == AV_NOPTS_VALUE || start < runStart_) runStart_ = start;
    const std::int64_t stop = saturatedSum(start, duration);
    if (runEnd_ == AV_NOPTS_VALUE || stop > runEnd_) runEnd_ = stop;
    return began;
}

std::int64_t StreamClock::length() const {
    return saturatedSum(closed_, spanBetween(runStart_, runEnd_));
}

std::int64_t StreamClock::jumpedOver() const {
    std::int64_t span = 0, over = 0;
    if (first_ == AV_NOPTS_VALUE || runEnd_ == AV_NOPTS_VALUE ||
        __builtin_sub_overflow(runEnd_, first_, &span) || __builtin_sub_overflow(span, length(), &over))
        return 0;
    return over;
}

namespace {

// Samples at first, and at most this many in all: where more would be needed, the spans that look
// the likeliest to hold a jump are read.
constexpr int kFirstSamples = 32;
constexpr int kMostSamples = 160;
// Two samples whose times lie further apart than their distance in bytes tells, or nearer, by
// more than this, may hold a jump.
constexpr double kSuspectSeconds = 5;
// The packets around a jump are read from this much before it to this much after it, at the
// file's rate: a multiplexer writes a stream up to a second or so ahead of another.
constexpr double kMarginSeconds = 3;
constexpr std::int64_t kLeastMarginBytes = 64 * 1024;
// How far past the byte position asked a sample looks for a timestamp of its stream.
constexpr std::int64_t kSampleReachBytes = 4 * 1024 * 1024;

struct ByteSpan {
    std::int64_t from = 0, to = 0;
};

class JumpFinder {
public:
    JumpFinder(AVFormatContext* context, const std::function<bool()>& stop, int reference, AVPacket* packet)
        : context_(context), stop_(stop), reference_(reference), packet_(packet) {}

    std::optional<Sample> sampleAt(std::int64_t position) {
        ++taken_;
        if (stop_()) {
            failed_ = true;
            return std::nullopt;
        }
        return clock_jumps::sampleAt(context_, reference_, position, packet_, stop_);
    }

    // Narrows the spans between the samples down to the few bytes around each jump in them, those
    // that look the likeliest to hold one first, as far as the samples allowed go; the file's last
    // few bytes are read too, for where each stream ends.
    void look(const std::vector<Sample>& samples, std::int64_t size, double bytesPerSecond) {
        const std::int64_t margin = std::max<std::int64_t>(
            kLeastMarginBytes, static_cast<std::int64_t>(kMarginSeconds * bytesPerSecond));
        spans_.push_back({std::max<std::int64_t>(0, size - margin), size});
        auto suspicion = [bytesPerSecond](const Sample& from, const Sample& to) {
            const double seconds = static_cast<double>(to.time - from.time) / AV_TIME_BASE;
            const double told = static_cast<double>(to.position - from.position) / bytesPerSecond;
            return seconds < 0 ? HUGE_VAL : std::fabs(seconds - told);
        };
        using Gap = std::pair<double, std::pair<Sample, Sample>>;
        auto lessSuspect = [](const Gap& a, const Gap& b) { return a.first < b.first; };
        std::priority_queue<Gap, std::vector<Gap>, decltype(lessSuspect)> gaps(lessSuspect);
        for (std::size_t i = 1; i < samples.size(); ++i)
            gaps.push({suspicion(samples[i - 1], samples[i]), {samples[i - 1], samples[i]}});
        while (!gaps.empty() && gaps.top().first > kSuspectSeconds && !failed_) {
            const auto [from, to] = gaps.top().second;
            gaps.pop();
            std::optional<Sample> middle;
            if (to.position - from.position > 2 * margin) {
                if (taken_ >= kMostSamples) break;
                middle = sampleAt(from.position + (to.position - from.position) / 2);
            }
            if (middle && middle->position > from.position && middle->position < to.position) {
                gaps.push({suspicion(from, *middle), {from, *middle}});
                gaps.push({suspicion(*middle, to), {*middle, to}});
            } else {
                spans_.push_back({std::max<std::int64_t>(0, from.position - margin), to.position + margin});
            }
        }
    }

    // How long each stream plays, in microseconds, where a picture's or a sound's clock jumps in
    // the spans found: from its first packet to its last one's end, less what its clock jumps
    // over; 0 where that is not known. Empty where no such clock jumps, or the reading failed.
    Jumps found() {
        if (failed_) return {};
        std::sort(spans_.begin(), spans_.end(),
                  [](const ByteSpan& a, const ByteSpan& b) { return a.from < b.from; });
        std::vector<ByteSpan> merged;
        for (const ByteSpan& span : spans_) {
            if (!merged.empty() && span.from <= merged.back().to)
                merged.back().to = std::max(merged.back().to, span.to);
            else
                merged.push_back(span);
        }
        over_.assign(context_->nb_streams, 0);
        ends_.assign(context_->nb_streams, AV_NOPTS_VALUE);
        for (const ByteSpan& span : merged)
            if (!readSpan(span)) return {};
        if (!jumped_) return {};
        Jumps jumps;
        std::vector<std::int64_t>& played = jumps.played;
        played.assign(context_->nb_streams, 0);
        for (unsigned i = 0; i < context_->nb_streams; ++i) {
            const AVStream* stream = context_->streams[i];
            if (stream->start_time == AV_NOPTS_VALUE) continue;
            // The end as the demuxer found it where the last bytes hold no packet of the stream.
            std::int64_t end = ends_[i];
            if (end == AV_NOPTS_VALUE && (stream->duration == AV_NOPTS_VALUE ||
                                          __builtin_add_overflow(stream->start_time, stream->duration, &end)))
                continue;
            const std::int64_t span = av_rescale_q(end, stream->time_base, AV_TIME_BASE_Q) -
                                      av_rescale_q(stream->start_time, stream->time_base, AV_TIME_BASE_Q);
            played[i] = std::max<std::int64_t>(0, span - over_[i]);
        }
        const AVStream* reference = context_->streams[reference_];
        jumps.runs.push_back(
            {0, av_rescale_q(reference->start_time, reference->time_base, AV_TIME_BASE_Q), 0});
        for (Run run : runs_) {
            run.offset += jumps.runs.back().offset;
            jumps.runs.push_back(run);
        }
        return jumps;
    }

private:
    bool readSpan(const ByteSpan& span) {
        if (av_seek_frame(context_, -1, span.from, AVSEEK_FLAG_BYTE) < 0) return false;
        std::vector<StreamClock> clocks(context_->nb_streams);
        for (unsigned i = 0; i < clocks.size(); ++i) clocks[i].setTimeBase(context_->streams[i]->time_base);
        int result = 0;
        bool past = false;
        while (!past && (result = av_read_frame(context_, packet_)) >= 0) {
            past = packet_->pos >= 0 && packet_->pos > span.to;
            if (!past && static_cast<unsigned>(packet_->stream_index) < clocks.size()) {
                StreamClock& clock = clocks[packet_->stream_index];
                const std::int64_t expected = clock.next();
                if (clock.add(packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts, packet_->dts,
                              std::max<std::int64_t>(packet_->duration, 0)) &&
                    packet_->stream_index == reference_)
                    noteRun(expected);
            }
            av_packet_unref(packet_);
            if (stop_()) return false;
        }
        if (!past && result != AVERROR_EOF) return false;
        for (unsigned i = 0; i < clocks.size() && i < over_.size(); ++i) {
            if (!past && clocks[i].end() != AV_NOPTS_VALUE) ends_[i] = clocks[i].end();
            if (!clocks[i].jumped()) continue;
            const AVStream* stream = context_->streams[i];
            over_[i] += av_rescale_q(clocks[i].jumpedOver(), stream->time_base, AV_TIME_BASE_Q);
            const AVMediaType type = stream->codecpar->codec_type;
            jumped_ = jumped_ || type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO;
        }
        return true;
    }

    // The reference stream's clock jumped at the packet read, where `expected` was due: the run
    // it begins follows on from there.
    void noteRun(std::int64_t expected) {
        const AVRational base = context_->streams[reference_]->time_base;
        const std::int64_t at = packet_->dts != AV_NOPTS_VALUE ? packet_->dts : packet_->pts;
        const std::int64_t clock = av_rescale_q(at, base, AV_TIME_BASE_Q);
        runs_.push_back({packet_->pos, clock, av_rescale_q(expected, base, AV_TIME_BASE_Q) - clock});
    }

    AVFormatContext* context_;
    const std::function<bool()>& stop_;
    int reference_;
    AVPacket* packet_;
    int taken_ = 0;
    bool failed_ = false;
    std::vector<ByteSpan> spans_;
    // Of each stream: what its clock jumps over, in microseconds, and where its last packet ends,
    // in its time base, as the spans read tell.
    std::vector<std::int64_t> over_, ends_;
    bool jumped_ = false;
    // Where the reference stream's clock jumps, each offset by that jump alone.
    std::vector<Run> runs_;
};

}  // namespace

std::optional<Sample> sampleAt(AVFormatContext* context, int reference, std::int64_t position,
                               AVPacket* packet, const std::function<bool()>& stop) {
    if (av_seek_frame(context, -1, position, AVSEEK_FLAG_BYTE) < 0) return std::nullopt;
    const AVStream* stream = context->streams[reference];
    std::optional<Sample> found;
    while (!found && av_read_frame(context, packet) >= 0) {
        const std::int64_t at = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (packet->stream_index == reference && at != AV_NOPTS_VALUE)
            found =
                Sample{std::max(position, packet->pos), av_rescale_q(at, stream->time_base, AV_TIME_BASE_Q)};
        const bool beyondReach = packet->pos >= 0 && packet->pos - position > kSampleReachBytes;
        av_packet_unref(packet);
        if (beyondReach || stop()) break;
    }
    return found;
}

int referenceStream(const AVFormatContext* context) {
    int sound = -1;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return static_cast<int>(i);
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && sound < 0) sound = static_cast<int>(i);
    }
    return sound;
}

Jumps jumpsOf(AVFormatContext* context, const std::function<bool()>& stop) {
    if (!clockMayJump(context) || context->pb == nullptr) return {};
    const int reference = referenceStream(context);
    if (reference < 0) return {};
    const AVStream* stream = context->streams[reference];
    const std::int64_t size = avio_size(context->pb);
    if (size <= 0 || stream->start_time == AV_NOPTS_VALUE || stream->duration == AV_NOPTS_VALUE) return {};
    // The file's last time, as the demuxer found it near the end.
    std::int64_t endTime = 0;
    if (__builtin_add_overflow(stream->start_time, stream->duration, &endTime)) return {};
    const Sample end{size, av_rescale_q(endTime, stream->time_base, AV_TIME_BASE_Q)};

    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) return {};
    JumpFinder finder(context, stop, reference, packet);
    std::vector<Sample> samples;
    for (int i = 0; i < kFirstSamples; ++i) {
        const std::optional<Sample> sample = finder.sampleAt(size / kFirstSamples * i);
        if (sample && (samples.empty() || sample->position > samples.back().position))
            samples.push_back(*sample);
    }
    samples.push_back(end);
    // The file's rate, from the spans between samples that run forward; the middle one, which a
    // jump in one of them does not move.
    std::vector<double> rates;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i].time > samples[i - 1].time)
            rates.push_back(static_cast<double>(samples[i].position - samples[i - 1].position) *
                            AV_TIME_BASE / static_cast<double>(samples[i].time - samples[i - 1].time));
    // Without a span that runs forward, every byte is suspect.
    double bytesPerSecond = static_cast<double>(size);
    if (!rates.empty()) {
        std::nth_element(rates.begin(), rates.begin() + rates.size() / 2, rates.end());
        bytesPerSecond = std::max(1.0, rates[rates.size() / 2]);
    }
    finder.look(samples, size, bytesPerSecond);
    Jumps jumps = finder.found();
    av_packet_free(&packet);
    return jumps;
}

}  // namespace clock_jumps
