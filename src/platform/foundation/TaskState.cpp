/*
 * Runs the two threads behind a launched task and hands over what they find. The reader polls the
 * output pipes, cuts the bytes into lines and calls the handlers; the waiter blocks until the
 * child ends, reaps it and wakes the reader through an event descriptor. Whichever of them
 * completes the task last runs the termination handler. Process facts are guarded by one mutex and
 * handlers by another, and the first is released before a handler is called, so handlers may query
 * the task.
 */
#include "platform/foundation/TaskState.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/core.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>

namespace platform {

namespace {

// Output handlers run on the task's threads, where an exception would end the program.
template <typename Call>
void guarded(Call&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        fmt::print(stderr, "Task: output handler failed: {}\n", e.what());
    }
}

}  // namespace

// Resetting to -1 makes a second call harmless, which the cleanup in launch and the reader's loop
// both rely on.
void closeDescriptor(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Runs when the Task and both threads have let go of the state, so the wake descriptor stays valid
// for as long as a thread can use it.
Task::State::~State() {
    closeDescriptor(stdinFd);
    closeDescriptor(wakeFd);
}

void Task::State::clearHandlers() {
    std::lock_guard lock(handlerMutex);
    lineHandler = nullptr;
    dataHandler = nullptr;
    terminationHandler = nullptr;
    // The entries themselves stay, since the reader's channel numbers index this list.
    for (auto& extra : extraOutputs) extra.lineHandler = nullptr;
}

void Task::State::sendSignal(int sig) {
    // The child is reaped under this lock, so its pid cannot have been reused yet.
    std::lock_guard lock(mutex);
    // Before launch the pid is 0, and kill would then signal this process's own group.
    if (launched && !reaped) ::kill(pid, sig);
}

// The caller holds handlerMutex. Channel 3 is the second extra, at index 1.
void Task::State::deliverLine(int channel, const std::string& line) {
    if (channel >= kFirstExtra) {
        auto& handler = extraOutputs[static_cast<std::size_t>(channel - kFirstExtra)].lineHandler;
        if (handler) guarded([&] { handler(line); });
    } else if (lineHandler) {
        guarded([&] { lineHandler(line, channel == kStandardError); });
    }
}

// Keeps an unfinished line in the buffer for the next call. With "ab" kept and "c\nde\nf"
// arriving, it hands over "abc" and "de" and keeps "f".
void Task::State::deliver(int channel, std::string& buffer, const char* data, std::size_t size) {
    std::lock_guard lock(handlerMutex);
    if (channel < kFirstExtra) {
        if (dataHandler)
            guarded([&] { dataHandler(std::string_view(data, size), channel == kStandardError); });
        if (!lineHandler) return;  // nobody wants the lines: keep nothing
    }
    // The kept part has no line feed, so the search starts at the new bytes and a long line is not
    // scanned again for each chunk.
    const std::size_t alreadyScanned = buffer.size();
    buffer.append(data, size);
    std::size_t start = 0;
    for (std::size_t nl = buffer.find('\n', alreadyScanned); nl != std::string::npos;
         start = nl + 1, nl = buffer.find('\n', start))
        deliverLine(channel, buffer.substr(start, nl - start));
    buffer.erase(0, start);
}

void Task::State::flush(int channel, std::string& buffer) {
    std::lock_guard lock(handlerMutex);
    if (!buffer.empty()) deliverLine(channel, buffer);
    buffer.clear();
}

// Both threads call this when their part is done. The finished flag, set under the lock, lets just
// one of them go on to the handler.
void Task::State::finishIfComplete() {
    int endStatus;
    TerminationReason endReason;
    {
        std::lock_guard lock(mutex);
        if (!reaped || !outputDone || finished) return;
        finished = true;
        endStatus = status;
        endReason = reason;
    }
    std::lock_guard lock(handlerMutex);
    // Moved out first: the handler may destroy the task, and with it this member.
    auto handler = std::move(terminationHandler);
    terminationHandler = nullptr;
    if (handler) guarded([&] { handler(endStatus, endReason); });
}

void Task::State::readOutput(const std::shared_ptr<State>& self, std::vector<ReadEnd> ends, int wakeFd) {
    {
        std::lock_guard lock(self->mutex);
        // Lets waitUntilExit recognise a call made from an output handler on this thread.
        self->readerId = std::this_thread::get_id();
    }
    const std::size_t count = ends.size();
    std::vector<std::string> buffers(count);
    // Once the child has ended, all it wrote is already in the pipes: read just that much, since a
    // grandchild that keeps the pipes open must not hold up the end of the task.
    bool draining = false;
    std::vector<std::size_t> left(count, 0);
    std::vector<pollfd> polled;
    std::vector<std::size_t> which;
    char chunk[65536];
    const auto open = [&] {
        return std::any_of(ends.begin(), ends.end(), [](const ReadEnd& end) { return end.fd >= 0; });
    };
    while (open()) {
        polled.clear();
        which.clear();
        for (std::size_t i = 0; i < count; ++i)
            if (ends[i].fd >= 0) {
                polled.push_back({ends[i].fd, POLLIN, 0});
                which.push_back(i);
            }
        if (!draining) {
            polled.push_back({wakeFd, POLLIN, 0});
            // The index one past the last pipe marks the wake descriptor. It is polled last, so
            // pipes that are ready in the same round are read before the remainder is measured.
            which.push_back(count);
        }
        const int n = ::poll(polled.data(), polled.size(), -1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (std::size_t k = 0; k < polled.size(); ++k) {
            if (polled[k].revents == 0) continue;
            const std::size_t i = which[k];
            if (i == count) {
                std::uint64_t value;
                (void)!::read(wakeFd, &value, sizeof value);
                draining = true;
                for (std::size_t j = 0; j < count; ++j) {
                    // FIONREAD tells how many bytes wait in the pipe. An empty pipe is closed at
                    // once, even if some other process still holds its write end.
                    int available = 0;
                    if (ends[j].fd >= 0 && ::ioctl(ends[j].fd, FIONREAD, &available) == 0 && available > 0)
                        left[j] = static_cast<std::size_t>(available);
                    else
                        closeDescriptor(ends[j].fd);
                }
                continue;
            }
            if (ends[i].fd < 0) continue;
            const std::size_t want = draining ? std::min(sizeof chunk, left[i]) : sizeof chunk;
            const ssize_t got = ::read(ends[i].fd, chunk, want);
            if (got > 0) {
                self->deliver(ends[i].channel, buffers[i], chunk, static_cast<std::size_t>(got));
                // With 100000 bytes left, the reads take at most 65536 and then 34464; the count
                // reaches 0 and the pipe is closed without waiting for its end.
                if (draining && (left[i] -= static_cast<std::size_t>(got)) == 0) closeDescriptor(ends[i].fd);
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                closeDescriptor(ends[i].fd);
            }
        }
    }
    for (auto& end : ends) closeDescriptor(end.fd);
    // Delivers last lines without a line feed before outputDone is set, so waitUntilExit covers
    // them too.
    for (std::size_t i = 0; i < count; ++i) self->flush(ends[i].channel, buffers[i]);
    {
        std::lock_guard lock(self->mutex);
        self->outputDone = true;
        self->changed.notify_all();
    }
    self->finishIfComplete();
}

void Task::State::awaitExit(const std::shared_ptr<State>& self, pid_t pid) {
    // Wait without reaping first: the pid stays ours until it is reaped under the lock below.
    siginfo_t info{};
    // Blocks without holding the mutex, so signals can still be sent to the child meanwhile.
    // WNOWAIT leaves the child unreaped.
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard lock(self->mutex);
        int raw = 0;
        pid_t done;
        while ((done = ::waitpid(pid, &raw, 0)) < 0 && errno == EINTR) {
        }
        // If waitpid fails, the status stays -1, but reaped is still set so that nobody waits
        // forever.
        if (done == pid && WIFSIGNALED(raw)) {
            self->reason = TerminationReason::UncaughtSignal;
            self->signal = WTERMSIG(raw);
            self->status = self->signal;
        } else if (done == pid) {
            self->status = WEXITSTATUS(raw);
        }
        self->reaped = true;
        self->changed.notify_all();
    }
    // Comes after the child has ended, so what the reader then measures in the pipes includes all
    // the child wrote.
    if (self->wakeFd >= 0) {
        const std::uint64_t one = 1;
        (void)!::write(self->wakeFd, &one, sizeof one);
    }
    self->finishIfComplete();
}

}  // namespace platform
