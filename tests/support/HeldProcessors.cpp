#include "support/HeldProcessors.h"

namespace vantrel::testing {

HeldProcessors::HeldProcessors(int count) {
    CPU_ZERO(&before_);
    if (sched_getaffinity(0, sizeof before_, &before_) != 0) return;
    // Every processor first: the kernel keeps those of the process's cpuset.
    cpu_set_t all;
    CPU_ZERO(&all);
    for (int processor = 0; processor < CPU_SETSIZE; ++processor) CPU_SET(processor, &all);
    cpu_set_t allowed = before_;
    if (sched_setaffinity(0, sizeof all, &all) == 0) sched_getaffinity(0, sizeof allowed, &allowed);
    cpu_set_t held;
    CPU_ZERO(&held);
    for (int processor = 0; processor < CPU_SETSIZE && count_ < count; ++processor) {
        if (!CPU_ISSET(processor, &allowed)) continue;
        CPU_SET(processor, &held);
        ++count_;
    }
    changed_ = true;
    if (sched_setaffinity(0, sizeof held, &held) != 0) count_ = 0;
}

HeldProcessors::~HeldProcessors() {
    if (changed_) sched_setaffinity(0, sizeof before_, &before_);
}

}  // namespace vantrel::testing
