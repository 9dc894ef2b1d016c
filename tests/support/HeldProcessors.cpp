/*
 * Carries the processors of a test run in an environment variable and lets a thread take the first
 * few of them for a scope. noteRunProcessors has to run before the process is narrowed, because it
 * records the affinity of that moment; children inherit the variable and leave it as it is.
 * HeldProcessors gets the set back through runProcessors.
 */
#include "support/HeldProcessors.h"

#include <cstdlib>
#include <string>

namespace vantrel::testing {

void noteRunProcessors() {
    if (const char* noted = std::getenv(kRunProcessorsVariable); noted && *noted) return;
    cpu_set_t current;
    CPU_ZERO(&current);
    if (sched_getaffinity(0, sizeof current, &current) != 0) return;
    std::string list;
    for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
        if (!CPU_ISSET(processor, &current)) continue;
        if (!list.empty()) list += ',';
        list += std::to_string(processor);
    }
    setenv(kRunProcessorsVariable, list.c_str(), 1);
}

cpu_set_t runProcessors() {
    cpu_set_t processors;
    CPU_ZERO(&processors);
    const char* noted = std::getenv(kRunProcessorsVariable);
    if (noted && *noted) {
        char* end = nullptr;
        // For "0,1,6" strtol stops at each comma and the step moves past it. Numbers outside the
        // range of cpu_set_t are skipped.
        for (const char* at = noted; *at != '\0'; at = *end == ',' ? end + 1 : end) {
            const long processor = std::strtol(at, &end, 10);
            if (end == at) break;  // not a list of numbers: taken as none noted
            if (processor >= 0 && processor < CPU_SETSIZE) CPU_SET(static_cast<int>(processor), &processors);
        }
        if (CPU_COUNT(&processors) > 0) return processors;
    }
    sched_getaffinity(0, sizeof processors, &processors);
    return processors;
}

HeldProcessors::HeldProcessors(int count) {
    CPU_ZERO(&before_);
    if (sched_getaffinity(0, sizeof before_, &before_) != 0) return;
    const cpu_set_t run = runProcessors();
    cpu_set_t held;
    CPU_ZERO(&held);
    for (int processor = 0; processor < CPU_SETSIZE && count_ < count; ++processor) {
        if (!CPU_ISSET(processor, &run)) continue;
        CPU_SET(processor, &held);
        ++count_;
    }
    // Set before the attempt, so the destructor restores the old set even when only the reading
    // back fails.
    changed_ = true;
    // The kernel keeps a thread to its cpuset: what it was given is what it holds.
    if (sched_setaffinity(0, sizeof held, &held) != 0 || sched_getaffinity(0, sizeof held, &held) != 0)
        count_ = 0;
    else
        count_ = CPU_COUNT(&held);
}

// Has to run on the thread that made the object, since 0 stands for the calling thread.
HeldProcessors::~HeldProcessors() {
    if (changed_) sched_setaffinity(0, sizeof before_, &before_);
}

}  // namespace vantrel::testing
