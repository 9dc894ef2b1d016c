/*
 * Waits for a process by its id, within a time limit. waitForProcessEnd blocks on a process
 * descriptor and hands over to pollForProcessEnd when none can be opened or poll fails. Both
 * measure against a steady clock, so changes to the system time do not stretch or cut the wait.
 */
#include "ProcessWait.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

bool isZombie(pid_t processId) {
    // The state is the first field after the name, which is in parentheses and may hold spaces.
    std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The name may itself hold a parenthesis, so the last one counts: in "42 (a) b) Z 1" the state
    // is two characters after it.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool hasEnded(pid_t processId) {
    // EPERM means the process exists but belongs to someone else.
    if (::kill(processId, 0) != 0 && errno == ESRCH) return true;
    // A zombie still answers signal 0 with success, so kill alone would report it as running until
    // its parent collects it.
    return isZombie(processId);
}

int openProcessDescriptor(pid_t processId) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, processId, 0));
#else
    (void)processId;
    // Sets errno as a kernel without the call would, so the caller has one path for both.
    errno = ENOSYS;
    return -1;
#endif
}

}  // namespace

ProcessWaitResult pollForProcessEnd(pid_t processId, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    // The process is looked at before the clock, so even a limit of zero gets one look.
    while (!hasEnded(processId)) {
        if (Clock::now() >= deadline) return ProcessWaitResult::TimedOut;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ProcessWaitResult::Ended;
}

ProcessWaitResult waitForProcessEnd(pid_t processId, std::chrono::milliseconds limit) {
    const int descriptor = openProcessDescriptor(processId);
    if (descriptor < 0) {
        if (errno == ESRCH) return ProcessWaitResult::Ended;
        return pollForProcessEnd(processId, limit);
    }
    // The descriptor becomes readable once the process has ended.
    const auto deadline = Clock::now() + limit;
    auto result = ProcessWaitResult::TimedOut;
    for (;;) {
        // Rounded up, because 0.4 ms cut down to 0 would end the wait early. Worked out anew each
        // round, so an interrupted poll does not restart the limit.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd entry{descriptor, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0) {
            result = ProcessWaitResult::Ended;
            break;
        }
        if (ready < 0 && errno != EINTR) {
            ::close(descriptor);
            // Passes on only the time that is left, not the full limit.
            return pollForProcessEnd(processId,
                                     std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()));
        }
    }
    ::close(descriptor);
    return result;
}
