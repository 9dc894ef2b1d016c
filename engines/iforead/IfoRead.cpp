// The reader library's entry points. A read runs in a child process (iforead-worker, beside this
// library) so that whatever libdvdread does with a damaged disc - free memory twice, ask for
// gigabytes, block on a file that never ends - costs the calling program nothing: the child is
// stopped after a time limit, and only a whole, well-formed answer of a child that ended normally
// becomes a record. Everything else reads as no DVD, with the reason given to the message receiver.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "IfoRecordCodec.h"
#include "IfoRecords.h"
#include "IfoWorker.h"
#include "iforead.h"
#include "platform/foundation/Task.h"

namespace {

// Reading a disc in a drive that has to spin up takes seconds; a child that has not answered in a
// minute is stuck on the disc.
constexpr uint32_t kDefaultTimeLimitMilliseconds = 60000;
// An answer describes at most a few hundred titles; a child sending more is not to be believed.
constexpr std::size_t kMaximumAnswerBytes = 16u << 20;
// A crash report of a sanitizer build runs to some dozens of lines; a child logging in a loop
// does not flood the program's log.
constexpr int kMaximumMessages = 400;

std::atomic<IFODebugLogFunction> logFunction{nullptr};
std::atomic<uint32_t> timeLimitMilliseconds{kDefaultTimeLimitMilliseconds};

void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

void logMessage(const char* format, ...) {
    IFODebugLogFunction function = logFunction.load();
    if (!function) return;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    function(text);
}

// The child program lies in the folder this library was loaded from.
std::string workerPath() {
    Dl_info place{};
    if (!dladdr(reinterpret_cast<void*>(&logMessage), &place) || !place.dli_fname) return {};
    std::string path = place.dli_fname;
    const std::size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return path + iforead::kWorkerProgram;
}

struct ChildOutcome {
    bool started = false;
    bool timedOut = false;
    bool answerTooLong = false;
    platform::Task::TerminationReason reason = platform::Task::TerminationReason::Exit;
    int status = -1;
    std::string answer;
};

ChildOutcome runWorker(const char* path) {
    ChildOutcome outcome;
    platform::Task task;
    task.setLaunchPath(workerPath());
    task.setArguments({path});
    task.setStandardInput(platform::Task::Stream::nullDevice());
    task.setOutputDataHandler([&outcome](std::string_view bytes, bool isError) {
        if (isError || outcome.answerTooLong) return;
        if (outcome.answer.size() + bytes.size() > kMaximumAnswerBytes) {
            outcome.answerTooLong = true;
            outcome.answer.clear();
            return;
        }
        outcome.answer.append(bytes);
    });
    int messages = 0;
    task.setOutputLineHandler([&messages](const std::string& line, bool isError) {
        if (!isError || messages++ >= kMaximumMessages) return;
        if (IFODebugLogFunction function = logFunction.load()) function(line.c_str());
    });
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    task.setTerminationHandler([&](int, platform::Task::TerminationReason) {
        std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    });
    if (!task.launch()) {
        logMessage("iforead: cannot start %s: %s", task.launchPath().c_str(), task.launchError().c_str());
        return outcome;
    }
    outcome.started = true;
    {
        std::unique_lock lock(mutex);
        const auto limit = std::chrono::milliseconds(timeLimitMilliseconds.load());
        if (!changed.wait_for(lock, limit, [&] { return ended; })) {
            outcome.timedOut = true;
            task.kill();
        }
    }
    task.waitUntilExit();
    outcome.reason = task.terminationReason();
    outcome.status = outcome.reason == platform::Task::TerminationReason::UncaughtSignal
                         ? task.terminationSignal()
                         : task.terminationStatus();
    return outcome;
}

IFODVDInfo* readInChild(const char* path) {
    ChildOutcome outcome = runWorker(path);
    if (!outcome.started) return nullptr;
    if (outcome.timedOut) {
        logMessage("iforead: reading %s took longer than %u ms and was stopped", path,
                   timeLimitMilliseconds.load());
        return nullptr;
    }
    if (outcome.reason == platform::Task::TerminationReason::UncaughtSignal) {
        logMessage("iforead: reading %s broke down (signal %d)", path, outcome.status);
        return nullptr;
    }
    if (outcome.status == iforead::kWorkerNoDVD) return nullptr;
    if (outcome.status != iforead::kWorkerRead) {
        logMessage("iforead: reading %s broke down (exit status %d)", path, outcome.status);
        return nullptr;
    }
    IFODVDInfo* info = outcome.answerTooLong ? nullptr : iforead::decodeDVDInfo(outcome.answer);
    if (!info) logMessage("iforead: the reader's answer for %s is not whole", path);
    return info;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void SetDebugLogFunction(IFODebugLogFunction function) {
    logFunction.store(function);
}

__attribute__((visibility("default"))) void SetReadTimeLimit(uint32_t milliseconds) {
    timeLimitMilliseconds.store(milliseconds ? milliseconds : kDefaultTimeLimitMilliseconds);
}

__attribute__((visibility("default"))) IFODVDInfo* get_dvd_info(const char* path) {
    if (!path || !*path) return nullptr;
    try {
        return readInChild(path);
    } catch (const std::bad_alloc&) {
        logMessage("iforead: out of memory reading %s", path);
        return nullptr;
    }
}

__attribute__((visibility("default"))) void free_dvd_info(IFODVDInfo* info) {
    iforead::releaseDVDInfo(info);
}

}  // extern "C"
