#include "platform/foundation/Processors.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>

namespace platform {

int usableProcessorCount() {
    // The kernel refuses a set smaller than its own processor limit: grow until it fits.
    for (int processors = CPU_SETSIZE; processors <= (1 << 16); processors *= 2) {
        cpu_set_t* allowed = CPU_ALLOC(processors);
        if (!allowed) return 1;
        const std::size_t bytes = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(bytes, allowed);
        const bool read = sched_getaffinity(0, bytes, allowed) == 0;
        const int error = errno;
        const int count = read ? CPU_COUNT_S(bytes, allowed) : 0;
        CPU_FREE(allowed);
        if (read) return std::max(count, 1);
        if (error != EINVAL) break;
    }
    return 1;
}

}  // namespace platform
