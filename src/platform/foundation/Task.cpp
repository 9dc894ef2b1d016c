#include "platform/foundation/Task.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/core.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>

extern char** environ;

namespace platform {

namespace {

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Keeps a pipe end off descriptors 0-2, so that wiring the child's standard streams cannot
// overwrite another pipe end that happens to sit there.
bool moveAboveStandardStreams(int& fd) {
    if (fd > 2) return true;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (moved < 0) return false;
    ::close(fd);
    fd = moved;
    return true;
}

bool makePipe(int ends[2]) {
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    if (moveAboveStandardStreams(ends[0]) && moveAboveStandardStreams(ends[1])) return true;
    closeFd(ends[0]);
    closeFd(ends[1]);
    return false;
}

std::vector<std::string> environmentWith(const std::map<std::string, std::string>& additions) {
    std::map<std::string, std::string> merged;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        const auto eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        merged[std::string(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
    }
    for (const auto& [key, value] : additions) merged[key] = value;
    std::vector<std::string> result;
    result.reserve(merged.size());
    for (const auto& [key, value] : merged) result.push_back(key + "=" + value);
    return result;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (auto& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end this whole program;
// block it on this thread for the write and swallow the one the write raised.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigemptyset(&pipeSet_);
        sigaddset(&pipeSet_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSet_, &old_);
    }
    ~SigpipeGuard() {
        if (raised_ && !wasPending_) {
            const timespec zero{0, 0};
            while (sigtimedwait(&pipeSet_, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;
    void noteRaised() { raised_ = true; }

private:
    sigset_t pipeSet_;
    sigset_t old_;
    bool wasPending_ = false;
    bool raised_ = false;
};

}  // namespace

struct Task::State {
    // Settings, used by the owning thread before launch.
    std::string launchPath;
    std::vector<std::string> arguments;
    std::string currentDirectory;
    std::map<std::string, std::string> environment;
    std::string launchError;

    // Recursive so that a handler may replace itself; held during a call so that clearing the
    // handler waits for a call in progress.
    std::recursive_mutex handlerMutex;
    std::function<void(const std::string&, bool)> lineHandler;
    std::function<void(const char*, std::size_t, bool)> dataSink;

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool launched = false;
    pid_t pid = 0;
    bool reaped = false;
    bool outputDone = false;
    int status = -1;
    TerminationReason reason = TerminationReason::Exit;
    int signal = 0;
    std::thread::id readerId;

    std::mutex stdinMutex;
    int stdinFd = -1;
    int wakeFd = -1;
    std::thread reader;
    std::thread waiter;

    ~State() {
        closeFd(stdinFd);
        closeFd(wakeFd);
    }

    // Output handlers run on the reader thread, where an exception would end the program.
    void callHandler(const std::string& line, bool isError) {
        if (!lineHandler) return;
        try {
            lineHandler(line, isError);
        } catch (const std::exception& e) {
            fmt::print(stderr, "Task: output handler failed: {}\n", e.what());
        }
    }

    void deliver(std::string& buffer, const char* data, std::size_t size, bool isError) {
        std::lock_guard lock(handlerMutex);
        if (dataSink) dataSink(data, size, isError);
        buffer.append(data, size);
        std::size_t start = 0;
        for (std::size_t nl; (nl = buffer.find('\n', start)) != std::string::npos; start = nl + 1)
            callHandler(buffer.substr(start, nl - start), isError);
        buffer.erase(0, start);
    }

    void flush(std::string& buffer, bool isError) {
        std::lock_guard lock(handlerMutex);
        if (!buffer.empty()) callHandler(buffer, isError);
        buffer.clear();
    }

    void sendSignal(int sig) {
        // The child is reaped under this lock, so its pid cannot have been reused yet.
        std::lock_guard lock(mutex);
        if (launched && !reaped) ::kill(pid, sig);
    }

    static void readOutput(const std::shared_ptr<State>& self, int outFd, int errFd, int wakeFd);
    static void awaitExit(const std::shared_ptr<State>& self, pid_t pid);
};

void Task::State::readOutput(const std::shared_ptr<State>& self, int outFd, int errFd, int wakeFd) {
    {
        std::lock_guard lock(self->mutex);
        self->readerId = std::this_thread::get_id();
    }
    int fds[2] = {outFd, errFd};
    std::string buffers[2];
    // Once the child has ended, all it wrote is already in the pipes: read just that much, since a
    // grandchild that keeps the pipes open must not hold up the end of the task.
    bool draining = false;
    std::size_t left[2] = {0, 0};
    char chunk[65536];
    while (fds[0] >= 0 || fds[1] >= 0) {
        pollfd polled[3];
        int which[3];
        int count = 0;
        for (int i = 0; i < 2; ++i)
            if (fds[i] >= 0) {
                polled[count] = {fds[i], POLLIN, 0};
                which[count++] = i;
            }
        if (!draining) {
            polled[count] = {wakeFd, POLLIN, 0};
            which[count++] = 2;
        }
        const int n = ::poll(polled, count, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (int k = 0; k < count; ++k) {
            if (polled[k].revents == 0) continue;
            const int i = which[k];
            if (i == 2) {
                std::uint64_t value;
                (void)!::read(wakeFd, &value, sizeof value);
                draining = true;
                for (int j = 0; j < 2; ++j) {
                    int available = 0;
                    if (fds[j] >= 0 && ::ioctl(fds[j], FIONREAD, &available) == 0 && available > 0)
                        left[j] = static_cast<std::size_t>(available);
                    else
                        closeFd(fds[j]);
                }
                continue;
            }
            const std::size_t want = draining ? std::min(sizeof chunk, left[i]) : sizeof chunk;
            const ssize_t got = ::read(fds[i], chunk, want);
            if (got > 0) {
                self->deliver(buffers[i], chunk, static_cast<std::size_t>(got), i == 1);
                if (draining && (left[i] -= static_cast<std::size_t>(got)) == 0) closeFd(fds[i]);
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                closeFd(fds[i]);
            }
        }
    }
    for (int i = 0; i < 2; ++i) self->flush(buffers[i], i == 1);
    std::lock_guard lock(self->mutex);
    self->outputDone = true;
    self->changed.notify_all();
}

void Task::State::awaitExit(const std::shared_ptr<State>& self, pid_t pid) {
    // Wait without reaping first: the pid stays ours until it is reaped under the lock below.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard lock(self->mutex);
        int raw = 0;
        pid_t done;
        while ((done = ::waitpid(pid, &raw, 0)) < 0 && errno == EINTR) {
        }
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
    const std::uint64_t one = 1;
    (void)!::write(self->wakeFd, &one, sizeof one);
}

Task::Task() : state_(std::make_shared<State>()) {}

Task::~Task() {
    auto& s = *state_;
    {
        std::lock_guard lock(s.handlerMutex);
        s.lineHandler = nullptr;
        s.dataSink = nullptr;
    }
    s.sendSignal(SIGKILL);
    for (std::thread* t : {&s.waiter, &s.reader}) {
        if (!t->joinable()) continue;
        if (t->get_id() == std::this_thread::get_id())
            t->detach();  // destroyed from its own output handler; the thread holds the state
        else
            t->join();
    }
    closeStandardInput();
}

void Task::setLaunchPath(std::string path) {
    state_->launchPath = std::move(path);
}
const std::string& Task::launchPath() const {
    return state_->launchPath;
}
void Task::setArguments(std::vector<std::string> arguments) {
    state_->arguments = std::move(arguments);
}
const std::vector<std::string>& Task::arguments() const {
    return state_->arguments;
}
void Task::setCurrentDirectoryPath(std::string path) {
    state_->currentDirectory = std::move(path);
}
void Task::setEnvironment(std::map<std::string, std::string> additions) {
    state_->environment = std::move(additions);
}

void Task::setOutputLineHandler(std::function<void(const std::string& line, bool isError)> handler) {
    std::lock_guard lock(state_->handlerMutex);
    state_->lineHandler = std::move(handler);
}

const std::string& Task::launchError() const {
    return state_->launchError;
}

bool Task::launch() {
    auto& s = *state_;
    {
        std::lock_guard lock(s.mutex);
        if (s.launched) {
            s.launchError = "the task has already been launched";
            return false;
        }
    }
    s.launchError.clear();
    if (s.launchPath.empty()) {
        s.launchError = "no program to start";
        return false;
    }
    std::error_code ec;
    // The child changes folder before it starts the program, so a relative path must be fixed now.
    std::string program = std::filesystem::absolute(s.launchPath, ec).string();
    if (ec) program = s.launchPath;
    if (!s.currentDirectory.empty() && !std::filesystem::is_directory(s.currentDirectory, ec)) {
        s.launchError =
            fmt::format("cannot start {}: the folder {} does not exist", s.launchPath, s.currentDirectory);
        return false;
    }

    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    auto closeAll = [&] {
        for (int* p : {in, out, err}) {
            closeFd(p[0]);
            closeFd(p[1]);
        }
    };
    if (wake < 0 || !makePipe(in) || !makePipe(out) || !makePipe(err)) {
        s.launchError = fmt::format("cannot start {}: {}", s.launchPath, std::strerror(errno));
        closeAll();
        if (wake >= 0) ::close(wake);
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!s.currentDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, s.currentDirectory.c_str());
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // The child starts with no blocked signals and default handlers, whatever this process uses.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argvStrings;
    argvStrings.reserve(s.arguments.size() + 1);
    argvStrings.push_back(program);
    argvStrings.insert(argvStrings.end(), s.arguments.begin(), s.arguments.end());
    std::vector<std::string> envStrings = environmentWith(s.environment);
    std::vector<char*> argv = pointersTo(argvStrings);
    std::vector<char*> envp = pointersTo(envStrings);

    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    closeFd(in[0]);
    closeFd(out[1]);
    closeFd(err[1]);
    if (rc != 0) {
        s.launchError = fmt::format("cannot start {}: {}", s.launchPath, std::strerror(rc));
        closeAll();
        ::close(wake);
        return false;
    }

    {
        std::lock_guard lock(s.mutex);
        s.launched = true;
        s.pid = pid;
    }
    {
        std::lock_guard lock(s.stdinMutex);
        s.stdinFd = in[1];
    }
    s.wakeFd = wake;
    s.waiter = std::thread(&State::awaitExit, state_, pid);
    s.reader = std::thread(&State::readOutput, state_, out[0], err[0], wake);
    return true;
}

void Task::waitUntilExit() {
    auto& s = *state_;
    std::unique_lock lock(s.mutex);
    // A handler that waits for its own task cannot wait for the rest of the output it is reading.
    const bool onReader = s.readerId == std::this_thread::get_id();
    s.changed.wait(lock, [&] { return !s.launched || (s.reaped && (s.outputDone || onReader)); });
}

bool Task::isRunning() const {
    std::lock_guard lock(state_->mutex);
    return state_->launched && !state_->reaped;
}

void Task::terminate() {
    state_->sendSignal(SIGTERM);
}
void Task::kill() {
    state_->sendSignal(SIGKILL);
}
void Task::interrupt() {
    state_->sendSignal(SIGINT);
}

int Task::processIdentifier() const {
    std::lock_guard lock(state_->mutex);
    return state_->pid;
}

int Task::terminationStatus() const {
    std::lock_guard lock(state_->mutex);
    return state_->reaped ? state_->status : -1;
}

Task::TerminationReason Task::terminationReason() const {
    std::lock_guard lock(state_->mutex);
    return state_->reason;
}

int Task::terminationSignal() const {
    std::lock_guard lock(state_->mutex);
    return state_->signal;
}

bool Task::writeToStandardInput(std::string_view bytes) {
    int fd;
    {
        // Write through a copy of the descriptor, so closeStandardInput need not wait for a write
        // that is blocked on a full pipe.
        std::lock_guard lock(state_->stdinMutex);
        if (state_->stdinFd < 0) return false;
        fd = ::fcntl(state_->stdinFd, F_DUPFD_CLOEXEC, 3);
        if (fd < 0) return false;
    }
    SigpipeGuard guard;
    bool ok = true;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (errno == EPIPE) guard.noteRaised();
            ok = false;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

void Task::closeStandardInput() {
    std::lock_guard lock(state_->stdinMutex);
    closeFd(state_->stdinFd);
}

int Task::run(const std::string& path, const std::vector<std::string>& arguments, std::string* output) {
    std::string collected;
    Task task;
    task.setLaunchPath(path);
    task.setArguments(arguments);
    if (output) {
        std::lock_guard lock(task.state_->handlerMutex);
        task.state_->dataSink = [&collected](const char* data, std::size_t size, bool isError) {
            if (!isError) collected.append(data, size);
        };
    }
    const bool launched = task.launch();
    if (launched) {
        task.closeStandardInput();
        task.waitUntilExit();
    }
    if (output) *output = std::move(collected);
    return launched ? task.terminationStatus() : -1;
}

}  // namespace platform
