#include "shared/processLimits/ProcessLimits.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool mappedBytes(std::uint64_t& bytes) {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return false;
    unsigned long long pages = 0;
    const bool read = std::fscanf(file, "%llu", &pages) == 1;
    std::fclose(file);
    bytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    return read;
}

// Never above a limit already in force: only a privileged process may raise its hard limits.
bool setLimit(int resource, rlim_t soft, rlim_t hard, const char* name, std::string& error) {
    rlimit current{};
    if (getrlimit(resource, &current) != 0) current.rlim_max = RLIM_INFINITY;
    const rlimit limit{std::min(soft, current.rlim_max), std::min(hard, current.rlim_max)};
    if (setrlimit(resource, &limit) == 0) return true;
    error = std::string("cannot limit ") + name + ": " + std::strerror(errno);
    return false;
}

}  // namespace

bool applyProcessLimits(const ProcessLimits& limits, std::string& error) {
    if (limits.additionalBytes > 0) {
        std::uint64_t mapped = 0;
        if (!mappedBytes(mapped)) {
            error = "cannot read the size of this process";
            return false;
        }
        const rlim_t size = mapped + limits.additionalBytes;
        if (!setLimit(RLIMIT_AS, size, size, "the address space", error)) return false;
    }
    // The soft limit sends SIGXCPU, whose default action ends the process; the hard limit one
    // second later kills it should the signal be caught.
    if (limits.processorSeconds > 0 && !setLimit(RLIMIT_CPU, limits.processorSeconds,
                                                 limits.processorSeconds + 1, "the processor time", error))
        return false;
    if (limits.seconds > 0) alarm(limits.seconds);
    return true;
}
