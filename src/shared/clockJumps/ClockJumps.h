// Where the clock of a transport or program stream jumps: two recordings joined end to end, whose
// clock goes back to its start halfway, or a recording that lost its signal, whose clock jumps
// forward. The converter follows such a jump and writes every packet on after the one before it,
// so that a stream lasts as long as its continuous runs of packets together, not from its first
// timestamp to its last; the player plays such a file on the same continuous clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace clock_jumps {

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
    // at `decoded` (AV_NOPTS_VALUE where unknown); true where the packet begins a new run.
    bool add(std::int64_t start, std::int64_t decoded, std::int64_t duration);
    // The decoding time the next packet has where the clock runs on; AV_NOPTS_VALUE before any.
    std::int64_t next() const { return nextDecoded_; }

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

// The first decoding time (else presentation time) of the stream read from the byte position on,
// in microseconds, and the position of its packet; none where there is none within a few
// megabytes. Moves the file's reading position.
struct Sample {
    std::int64_t position = 0;  // in bytes
    std::int64_t time = 0;      // microseconds
};
std::optional<Sample> sampleAt(AVFormatContext* context, int stream, std::int64_t position, AVPacket* packet,
                               const std::function<bool()>& stop);

// The stream whose times are sampled: the first picture, else the first sound; -1 without either.
int referenceStream(const AVFormatContext* context);

// A run of the reference stream: from the byte position of its packet where the clock jumped
// (0 for the first), its decoding time there, and what is added to a time of the run to put it
// on the continuous clock, on which each run follows the one before (0 for the first), both in
// microseconds.
struct Run {
    std::int64_t position = 0;
    std::int64_t clock = 0;
    std::int64_t offset = 0;
};

struct Jumps {
    // For each stream, in microseconds, how long it plays where a picture's or a sound's clock
    // jumps: from its first packet to its last one's end, less what its clock jumps over
    // (StreamClock::jumpedOver); 0 where that is not known.
    std::vector<std::int64_t> played;
    // In the file's order, the first one first.
    std::vector<Run> runs;
};

// The jumps of the opened file's clock; empty where no clock jumps, or where that could not be
// told before `stop` said so. Found without reading the whole file: its clock is sampled at byte
// positions, and only where two samples lie further apart in time than their distance in bytes
// tells (or the later lies before the earlier) are the packets read through, and in the file's
// last few bytes. Moves the file's reading position.
Jumps jumpsOf(AVFormatContext* context, const std::function<bool()>& stop);

}  // namespace clock_jumps
