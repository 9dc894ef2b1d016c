// A transport or program stream whose clock jumps (two recordings joined end to end, a lost
// signal) is played on a continuous clock, each run of its clock following the one before, as the
// converter lists and trims it: the packets' times are moved onto that clock as they are read, and
// a place on it is sought by byte position within its run, since the same time may occur twice.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shared/clockJumps/ClockJumps.h"

namespace qvplayer {

class ContinuousClock {
public:
    // Learns, on a reading of its own, where the clock of the file that `format` plays jumps.
    void learn(const std::string& path, AVFormatContext* format);
    bool jumps() const { return runs_.size() > 1; }
    // What the last run adds to its own times (microseconds).
    std::int64_t lastOffset() const { return runs_.empty() ? 0 : runs_.back().offset; }
    // Puts the packet's times on the continuous clock.
    void place(AVPacket* packet);
    // The reading sought to before the continuous time (microseconds) such that decoding from there
    // shows it: within the time's run, where the first key picture that `keyRead` reads (its time
    // on the file's clock and its byte position, AV_NOPTS_VALUE for none) lies at or before it; with
    // no `keyRead` (sound alone), from the packet before it.
    bool seek(std::int64_t at, const std::function<std::int64_t(std::int64_t& position)>& keyRead);

private:
    std::int64_t positionBefore(std::size_t run, std::int64_t clock, std::int64_t end);

    AVFormatContext* format_ = nullptr;
    int reference_ = -1;
    std::vector<clock_jumps::Run> runs_;
    // Of each stream, where its next packet is due on the continuous clock (microseconds;
    // AV_NOPTS_VALUE after a seek), and the run of its last packet.
    std::vector<std::int64_t> expected_;
    std::vector<std::size_t> run_;
};

}  // namespace qvplayer
