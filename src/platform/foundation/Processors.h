// How many processors the program may run on: the processors of its affinity (a cpuset or taskset
// narrows it), not every processor the machine has online. Every count of worker threads, the
// engines' included, starts from this one. Safe on any thread.
#pragma once

namespace platform {

// The processors the calling thread may run on; at least 1.
int usableProcessorCount();

}  // namespace platform
