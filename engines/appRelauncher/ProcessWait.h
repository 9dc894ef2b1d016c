// Waiting for another process (not necessarily our child) to end, without spinning.
#pragma once

#include <sys/types.h>

#include <chrono>

enum class ProcessWaitResult { Ended, TimedOut };

// Sleeps on a process file descriptor where the kernel offers one, else polls.
ProcessWaitResult waitForProcessEnd(pid_t processId, std::chrono::milliseconds limit);

// The fallback: looks every 50 ms whether the process is still there. A process that has ended
// but was not yet collected by its parent counts as ended.
ProcessWaitResult pollForProcessEnd(pid_t processId, std::chrono::milliseconds limit);
