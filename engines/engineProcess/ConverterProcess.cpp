#include "ConverterProcess.h"

#include <chrono>

#include "LineSplitter.h"
#include "platform/foundation/Task.h"

namespace engine_process {

namespace {

using Clock = std::chrono::steady_clock;

// After "q" the converter finishes its output; if it does not come to an end, it is terminated,
// and finally killed, so that a stop never takes much more than a second.
constexpr auto kQuitGrace = ConverterProcess::kTerminateAfterStop;
constexpr auto kTerminateGrace = ConverterProcess::kKillAfterStop - kQuitGrace;

ProcessOutcome outcomeOf(const platform::Task& task) {
    ProcessOutcome outcome;
    const int status = task.terminationStatus();
    if (task.terminationReason() == platform::Task::TerminationReason::UncaughtSignal) {
        outcome.kind = ProcessOutcome::Kind::Signaled;
        outcome.code = task.terminationSignal();
    } else {
        outcome.kind = ProcessOutcome::Kind::Exited;
        // Someone else reaped the child (the host ignores SIGCHLD): its status is lost.
        outcome.code = status < 0 ? 255 : status;
    }
    return outcome;
}

}  // namespace

ConverterProcess::ConverterProcess(LineHandler onOutputLine, LineHandler onProgressLine)
    : onOutputLine_(std::move(onOutputLine)), onProgressLine_(std::move(onProgressLine)) {}

void ConverterProcess::requestStop() {
    stopRequested_.store(true);
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

ProcessOutcome ConverterProcess::run(const std::string& program, const std::vector<std::string>& arguments) {
    // ffmpeg ends its status lines with a carriage return, so the output is cut here, not by the task.
    LineSplitter outputLines(onOutputLine_);
    platform::Task task;
    task.setLaunchPath(program);
    task.setSearchesPath(true);
    task.setArguments(arguments);
    task.setStandardError(platform::Task::Stream::standardOutput());
    task.setOutputDataHandler(
        [&outputLines](std::string_view bytes, bool) { outputLines.feed(bytes.data(), bytes.size()); });
    task.addOutputDescriptor(3, [this](const std::string& line) {
        if (!line.empty()) onProgressLine_(line);
    });
    bool ended = false;
    task.setTerminationHandler([this, &ended](int, platform::Task::TerminationReason) {
        std::lock_guard lock(mutex_);
        ended = true;
        changed_.notify_all();
    });
    if (!task.launch()) {
        ProcessOutcome outcome;
        outcome.code = task.launchErrorNumber();
        return outcome;
    }

    enum class Stage { Running, QuitSent, TerminateSent, KillSent } stage = Stage::Running;
    Clock::time_point deadline;
    std::unique_lock lock(mutex_);
    while (!ended) {
        if (stopRequested_.load() && stage == Stage::Running) {
            stage = Stage::QuitSent;
            deadline = Clock::now() + kQuitGrace;
            lock.unlock();
            const bool asked = task.writeToStandardInput("q");
            lock.lock();
            if (!asked) deadline = Clock::now();
        }
        if ((stage == Stage::QuitSent || stage == Stage::TerminateSent) && Clock::now() >= deadline) {
            const bool terminate = stage == Stage::QuitSent;
            if (terminate)
                task.terminate();
            else
                task.kill();
            stage = terminate ? Stage::TerminateSent : Stage::KillSent;
            deadline = Clock::now() + kTerminateGrace;
        }
        if (ended) break;
        if (stage == Stage::QuitSent || stage == Stage::TerminateSent)
            changed_.wait_until(lock, deadline);
        else
            changed_.wait(lock);
    }
    lock.unlock();
    task.waitUntilExit();
    outputLines.finish();

    ProcessOutcome outcome = outcomeOf(task);
    outcome.stopped = stopRequested_.load();
    return outcome;
}

}  // namespace engine_process
