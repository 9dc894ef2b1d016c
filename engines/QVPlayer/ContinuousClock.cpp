#include "ContinuousClock.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace qvplayer {

namespace {

// The clock is learnt within this time, else the file plays on its own clock.
constexpr auto kLearningTime = std::chrono::seconds(5);
// A seek within a run narrows the byte positions down to this many.
constexpr std::int64_t kCloseBytes = 4096;

}  // namespace

void ContinuousClock::learn(const std::string& path, AVFormatContext* format) {
    if (!clock_jumps::clockMayJump(format) || !format->pb || !(format->pb->seekable & AVIO_SEEKABLE_NORMAL))
        return;
    AVFormatContext* own = nullptr;
    if (avformat_open_input(&own, path.c_str(), format->iformat, nullptr) < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + kLearningTime;
    auto stop = [deadline] { return std::chrono::steady_clock::now() > deadline; };
    // The same demuxer on the same file numbers its streams alike.
    if (avformat_find_stream_info(own, nullptr) >= 0 && own->nb_streams == format->nb_streams)
        runs_ = clock_jumps::jumpsOf(own, stop).runs;
    avformat_close_input(&own);
    if (!jumps()) {
        runs_.clear();
        return;
    }
    format_ = format;
    reference_ = clock_jumps::referenceStream(format);
    expected_.assign(format->nb_streams, AV_NOPTS_VALUE);
    run_.assign(format->nb_streams, 0);
}

void ContinuousClock::place(AVPacket* packet) {
    if (!jumps() || packet->stream_index < 0 || unsigned(packet->stream_index) >= expected_.size()) return;
    const AVRational base = format_->streams[packet->stream_index]->time_base;
    const std::int64_t at = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    // The run by the packet's byte position (a program stream tells the first packet's of a pack
    // only; the others lie in the same run); but a multiplexer writes one stream somewhat ahead of
    // another, so a run beside it that puts the packet nearer where its stream is due is taken.
    std::size_t& best = run_[std::size_t(packet->stream_index)];
    if (packet->pos >= 0) {
        const auto after = std::upper_bound(
            runs_.begin() + 1, runs_.end(), packet->pos,
            [](std::int64_t position, const clock_jumps::Run& run) { return position < run.position; });
        best = std::size_t(after - runs_.begin()) - 1;
    }
    std::int64_t& due = expected_[std::size_t(packet->stream_index)];
    if (at != AV_NOPTS_VALUE) {
        const std::int64_t time = av_rescale_q(at, base, AV_TIME_BASE_Q);
        if (due != AV_NOPTS_VALUE) {
            auto distance = [&](std::size_t run) { return std::llabs(time + runs_[run].offset - due); };
            const std::size_t byPosition = best;
            for (std::size_t run = byPosition > 0 ? byPosition - 1 : 0;
                 run <= byPosition + 1 && run < runs_.size(); ++run)
                if (distance(run) < distance(best)) best = run;
        }
        due = time + runs_[best].offset +
              av_rescale_q(std::max<std::int64_t>(packet->duration, 0), base, AV_TIME_BASE_Q);
    }
    const std::int64_t shift = av_rescale_q(runs_[best].offset, AV_TIME_BASE_Q, base);
    if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
    if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
}

std::int64_t ContinuousClock::positionBefore(std::size_t run, std::int64_t clock, std::int64_t end) {
    AVPacket* packet = av_packet_alloc();
    if (!packet) return runs_[run].position;
    std::int64_t from = runs_[run].position, to = end;
    while (to - from > kCloseBytes) {
        const std::int64_t middle = from + (to - from) / 2;
        const auto sample = clock_jumps::sampleAt(format_, reference_, middle, packet, [] { return false; });
        if (sample && sample->position < end && sample->time <= clock)
            from = middle;
        else
            to = middle;
    }
    av_packet_free(&packet);
    return from;
}

bool ContinuousClock::seek(std::int64_t at,
                           const std::function<std::int64_t(std::int64_t& position)>& keyRead) {
    std::size_t run = runs_.size() - 1;
    while (run > 0 && runs_[run].clock + runs_[run].offset > at) --run;
    const std::int64_t clock = at - runs_[run].offset;
    const std::int64_t start = runs_[run].position;
    const std::int64_t end = run + 1 < runs_.size() ? runs_[run + 1].position : avio_size(format_->pb);
    // Back from the place in steps that double, until the first key picture read from there lies
    // within the run at or before it.
    for (std::int64_t back = 0;; back = back > 0 ? 2 * back : 2 * AV_TIME_BASE) {
        const std::int64_t from = positionBefore(run, clock - back, end);
        if (av_seek_frame(format_, -1, from, AVSEEK_FLAG_BYTE) < 0) return false;
        if (!keyRead) break;
        std::int64_t position = -1;
        const std::int64_t key = keyRead(position);
        if (key != AV_NOPTS_VALUE && key <= clock && position >= start && position < end) {
            if (av_seek_frame(format_, -1, from, AVSEEK_FLAG_BYTE) < 0) return false;
            break;
        }
        if (from <= start) {
            if (av_seek_frame(format_, -1, start, AVSEEK_FLAG_BYTE) < 0) return false;
            break;
        }
    }
    // Read from a place in the run, each stream is taken to be in it until its clock tells.
    std::fill(expected_.begin(), expected_.end(), AV_NOPTS_VALUE);
    std::fill(run_.begin(), run_.end(), run);
    return true;
}

}  // namespace qvplayer
