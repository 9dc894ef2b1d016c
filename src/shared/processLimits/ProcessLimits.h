// Limits a process puts on itself before it reads untrusted input (a damaged disc), so that the
// input cannot make it run or grow without end. Called once, early, on the main thread.
#pragma once

#include <cstdint>
#include <string>

struct ProcessLimits {
    // Wall-clock seconds until SIGALRM ends the process; 0 sets no alarm.
    unsigned int seconds = 0;
    // Processor seconds until the kernel ends the process; 0 sets no limit.
    unsigned int processorSeconds = 0;
    // Address space the process may add to what it has mapped already; 0 sets no limit. Counted
    // from the current size because a sanitizer build reserves terabytes before main.
    std::uint64_t additionalBytes = 0;
};

// Applies the limits; false, with the reason in `error`, when the kernel refuses one of them.
bool applyProcessLimits(const ProcessLimits& limits, std::string& error);
