// One run of the converter program as a child process.
//
// The child's standard output and error are read as log lines, its machine-readable progress
// comes on descriptor 3, and its standard input stays open so that a stop can first ask it to quit
// ("q"), which lets it close its output file properly. run() blocks the calling thread until the
// child has ended and been reaped; requestStop() may be called from any thread at any time, also
// before run() begins.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine_process {

struct ProcessOutcome {
    enum class Kind { Exited, Signaled, CannotStart };
    Kind kind = Kind::CannotStart;
    int code = 0;          // exit status, signal number, or errno when the child could not start
    bool stopped = false;  // a stop was requested during the run
};

class ConverterProcess {
public:
    using LineHandler = std::function<void(std::string_view line)>;

    ConverterProcess(LineHandler onOutputLine, LineHandler onProgressLine);
    ConverterProcess(const ConverterProcess&) = delete;
    ConverterProcess& operator=(const ConverterProcess&) = delete;

    // Starts `program` (looked up on PATH unless it names a path) with the arguments that follow
    // the program name and waits for its end.
    ProcessOutcome run(const std::string& program, const std::vector<std::string>& arguments);

    void requestStop();
    bool stopRequested() const { return stopRequested_.load(); }
    // After a stop, how long a converter is given to heed "q" before it is terminated, and how
    // long after the stop one that heeds neither "q" nor the terminate is killed.
    static constexpr std::chrono::milliseconds kTerminateAfterStop{350};
    static constexpr std::chrono::milliseconds kKillAfterStop{750};

private:
    LineHandler onOutputLine_;
    LineHandler onProgressLine_;
    std::atomic<bool> stopRequested_{false};
    // Wakes a run waiting for its child when a stop is requested or the child ends.
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace engine_process
