// Where the clock of a transport or program stream jumps: two recordings joined end to end, whose
// clock goes back to its start halfway, or a recording that lost its signal, whose clock jumps
// forward. The converter follows such a jump and writes every packet on after the one before it,
// so that a stream lasts as long as its continuous runs of packets together, not from its first
// timestamp to its last.
#pragma once

#include <cstdint>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "MediaFileOpening.h"

namespace dazuruziv {

// Whether the converter follows jumps of the file's clock: only for containers whose timestamps
// may jump (transport and program streams).
bool clockMayJump(const AVFormatContext* context);

// One stream's packets in the order read, cut into runs where the clock jumps as the converter
// sees it: back more than a tenth of a second, or forward more than 10 s (a shorter gap it keeps).
// Times in the stream's time base.
class StreamClock {
public:
    void setTimeBase(AVRational base);
    // A packet from `start` (its presentation time, else its decoding time) for `duration`, decoded
    // at `decoded` (AV_NOPTS_VALUE where unknown).
    void add(std::int64_t start, std::int64_t decoded, std::int64_t duration);

    // The first run's first time, and the last run's end; AV_NOPTS_VALUE before any.
    std::int64_t first() const { return first_; }
    std::int64_t end() const { return runEnd_; }
    bool jumped() const { return jumped_; }
    // The runs' lengths together; 0 before any, or where times are too far apart to subtract.
    std::int64_t length() const;
    // What the jumps put between the first time and the last end beyond the runs: the span from
    // one to the other less the runs (negative where the clock went back).
    std::int64_t jumpedOver() const;

private:
    std::int64_t backward_ = 0, forward_ = 0;
    std::int64_t first_ = AV_NOPTS_VALUE;
    std::int64_t runStart_ = AV_NOPTS_VALUE, runEnd_ = AV_NOPTS_VALUE;
    std::int64_t closed_ = 0;
    std::int64_t lastDecoded_ = AV_NOPTS_VALUE, nextDecoded_ = AV_NOPTS_VALUE;
    bool jumped_ = false;
};

// For each stream of the opened file, in microseconds, how long it plays where a picture's or a
// sound's clock jumps: from its first packet to its last one's end, less what its clock jumps over
// (StreamClock::jumpedOver); 0 where that is not known. Empty where no clock jumps, or where that
// could not be told within the limits. Found without reading the whole file: its clock is sampled
// at byte positions, and only where two samples lie further apart in time than their distance in
// bytes tells (or the later lies before the earlier) are the packets read through, and in the
// file's last few bytes. Moves the file's reading position.
std::vector<std::int64_t> playedLengthsOf(AVFormatContext* context, ReadingLimits& limits);

}  // namespace dazuruziv
