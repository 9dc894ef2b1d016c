// Start-up is timed from outside: when VANTREL_REPORT_FIRST_PAINT names a file descriptor (digits)
// or a path, the line "first-paint <CLOCK_MONOTONIC seconds>" is written there once the first
// window has painted, and the descriptor is closed. Plain POSIX, so that the benchmark's bare Qt
// window reports its first paint through the same code without linking the kit.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace platform {

// Where the report goes; empty when no one asked for it.
inline std::string firstPaintReportTarget() {
    const char* target = std::getenv("VANTREL_REPORT_FIRST_PAINT");
    return target ? std::string(target) : std::string();
}

inline void writeFirstPaintReport(const std::string& target) {
    const bool descriptor = target.find_first_not_of("0123456789") == std::string::npos;
    const int fd = descriptor ? std::atoi(target.c_str())
                              : ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    dprintf(fd, "first-paint %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    ::close(fd);
}

}  // namespace platform
