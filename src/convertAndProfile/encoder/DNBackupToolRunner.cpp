/*
 * Launches a child process, turns its output into lines for the subclass's takeLine, and reduces
 * the way it ended to one status code. setCallback comes before runTool because it also clears an
 * old stop request; runTool doesn't clear one on entry, so a stop made between the two still
 * counts. callbackLock_ guards the callback and its context, while taskLock_ guards the task
 * pointer, the stop flag and the last error.
 */
#include "convertAndProfile/encoder/DNBackupToolRunner.h"

#include "Utilities/DNLogger.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "platform/foundation/Task.h"

namespace {

// The manager's started event.
constexpr std::int32_t kStartedEvent = 3298;

}  // namespace

void DNBackupToolRunner::setCallback(DNEngineEventCallback callback, void* context) {
    {
        std::lock_guard lock(callbackLock_);
        callback_ = callback;
        context_ = context;
    }
    // A run begins: a stop of the last one is spent.
    std::lock_guard lock(taskLock_);
    stopRequested_ = false;
}

void DNBackupToolRunner::clearCallback() {
    std::lock_guard lock(callbackLock_);
    callback_ = nullptr;
    context_ = nullptr;
}

void DNBackupToolRunner::sendStarted() {
    // The exchange lets one caller through per run, until runTool resets the flag.
    if (hasSendMsg_.exchange(true)) return;
    DNEngineEventCallback callback;
    void* context;
    {
        // The pair is copied under the lock but called outside it, so the callback may itself call
        // clearCallback without deadlock.
        std::lock_guard lock(callbackLock_);
        callback = callback_;
        context = context_;
    }
    if (callback) callback(context, kStartedEvent);
}

void DNBackupToolRunner::onQVPlayerOutputChanged(std::string_view chunk) {
    pending_.append(chunk);
    std::size_t start = 0;
    // With chunks "ab\ncd" and "e\n", the first yields "ab" and leaves "cd" pending; the second
    // yields "cde".
    for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line(pending_.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (takeLine(line)) sendStarted();
    }
    pending_.erase(0, start);
}

std::int32_t DNBackupToolRunner::runTool(const std::string& tool, const std::string& folder,
                                         const std::vector<std::string>& arguments) {
    resetReadings();
    hasSendMsg_ = false;
    pending_.clear();
    platform::Task task;
    task.setLaunchPath(tool);
    if (!folder.empty()) task.setCurrentDirectoryPath(folder);
    task.setArguments(arguments);
    task.setStandardInput(platform::Task::Stream::nullDevice());
    task.setOutputDataHandler([this](std::string_view bytes, bool isError) {
        if (!isError) onQVPlayerOutputChanged(bytes);
    });
    task.setOutputLineHandler([this](const std::string& line, bool isError) {
        if (!isError || line.empty()) return;
        DNLog("\t%s", line.c_str());
        std::lock_guard lock(taskLock_);
        lastError_ = line;
    });
    {
        std::lock_guard lock(taskLock_);
        lastError_.clear();
        // Launching and publishing task_ under one lock leaves stopTool no gap: it either sets the
        // flag tested below or finds the task.
        if (!task.launch()) {
            DNLog("%s cannot be started: %s", tool.c_str(), task.launchError().c_str());
            stopRequested_ = false;
            return DNBackupToolCannotStart;
        }
        task_ = &task;
        if (stopRequested_) task.terminate();
    }
    task.waitUntilExit();
    bool stopped;
    {
        std::lock_guard lock(taskLock_);
        // Cleared before the local task is destroyed, so stopTool can't reach a dead object.
        task_ = nullptr;
        stopped = stopRequested_;
        stopRequested_ = false;
    }
    // An added newline pushes out a last line that the tool left unterminated.
    if (!pending_.empty()) onQVPlayerOutputChanged("\n");
    // A tool that exits by itself after a stop request still returns its own status.
    if (task.terminationReason() == platform::Task::TerminationReason::UncaughtSignal)
        return stopped ? DNBackupToolStopped : DNBackupToolKilled;
    return task.terminationStatus();
}

void DNBackupToolRunner::stopTool() {
    std::lock_guard lock(taskLock_);
    stopRequested_ = true;
    if (task_) task_->terminate();
}

std::string DNBackupToolRunner::lastError() const {
    std::lock_guard lock(taskLock_);
    return lastError_;
}
