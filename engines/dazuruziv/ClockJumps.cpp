/*
 * Runs the shared jump search with the reading limits' deadline as its callback.
 */
#include "ClockJumps.h"

namespace dazuruziv {

std::vector<std::int64_t> playedLengthsOf(AVFormatContext* context, ReadingLimits& limits) {
    return clock_jumps::jumpsOf(context, [&limits] { return pastDeadline(&limits) != 0; }).played;
}

}  // namespace dazuruziv
