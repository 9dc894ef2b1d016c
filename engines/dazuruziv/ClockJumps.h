// The converter's view of a file whose clock jumps (shared/clockJumps), within its reading limits.
#pragma once

#include <cstdint>
#include <vector>

#include "MediaFileOpening.h"
#include "shared/clockJumps/ClockJumps.h"

namespace dazuruziv {

using clock_jumps::clockMayJump;
using clock_jumps::StreamClock;

// For each stream of the opened file, in microseconds, how long it plays where a picture's or a
// sound's clock jumps (clock_jumps::Jumps::played); empty where no clock jumps, or where that
// could not be told within the limits. Moves the file's reading position.
std::vector<std::int64_t> playedLengthsOf(AVFormatContext* context, ReadingLimits& limits);

}  // namespace dazuruziv
