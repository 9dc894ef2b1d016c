#include "ConverterProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

#include "LineSplitter.h"

extern char** environ;

namespace dazuruziv {

namespace {

using Clock = std::chrono::steady_clock;

// After "q" the converter finishes its output; if it does not come to an end, it is terminated,
// and finally killed, so that a stop never takes much more than a second.
constexpr auto kQuitGrace = std::chrono::milliseconds(350);
constexpr auto kTerminateGrace = std::chrono::milliseconds(400);

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Keeps our descriptors clear of 0..3, which the child's are dup'ed onto: when this process runs
// without standard input, a new pipe could otherwise land on one of them and be overwritten.
bool liftAboveChildDescriptors(UniqueFd& fd) {
    if (fd.get() > 3) return true;
    int lifted = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 4);
    if (lifted < 0) return false;
    fd.reset(lifted);
    return true;
}

bool makePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return liftAboveChildDescriptors(readEnd) && liftAboveChildDescriptors(writeEnd);
}

bool makeSocketPair(UniqueFd& ours, UniqueFd& theirs) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    ours.reset(fds[0]);
    theirs.reset(fds[1]);
    return liftAboveChildDescriptors(ours) && liftAboveChildDescriptors(theirs);
}

void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what is there; closes the descriptor at its end.
void readAvailable(UniqueFd& fd, LineSplitter& lines) {
    char buffer[8192];
    while (fd.valid()) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n > 0) {
            lines.feed(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            fd.reset();
        }
    }
}

int millisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

pid_t spawnChild(const std::string& program, const std::vector<std::string>& arguments, int input, int output,
                 int progress, int& error) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, progress, 3);
    // Descriptors the host program opened without close-on-exec must not leak into the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);

    // The child starts with the default handling of the signals a host program commonly changes
    // (an ignored SIGPIPE or SIGTERM would be inherited) and with no signal blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    bool searchPath = program.find('/') == std::string::npos;
    error = searchPath ? ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
                       : ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

}  // namespace

ConverterProcess::ConverterProcess(LineHandler onOutputLine, LineHandler onProgressLine)
    : onOutputLine_(std::move(onOutputLine)), onProgressLine_(std::move(onProgressLine)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
}

ConverterProcess::~ConverterProcess() {
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

void ConverterProcess::requestStop() {
    stopRequested_.store(true);
    if (wakeWrite_ >= 0 && ::write(wakeWrite_, "s", 1) < 0) {
        // A full pipe already holds a wake-up.
    }
}

ProcessOutcome ConverterProcess::run(const std::string& program, const std::vector<std::string>& arguments) {
    ProcessOutcome outcome;
    UniqueFd outputRead, outputWrite, progressRead, progressWrite, input, childInput;
    if (wakeRead_ < 0 || !makePipe(outputRead, outputWrite) || !makePipe(progressRead, progressWrite) ||
        !makeSocketPair(input, childInput)) {
        outcome.code = errno;
        return outcome;
    }
    int error = 0;
    pid_t pid =
        spawnChild(program, arguments, childInput.get(), outputWrite.get(), progressWrite.get(), error);
    childInput.reset();
    outputWrite.reset();
    progressWrite.reset();
    if (pid < 0) {
        outcome.code = error;
        return outcome;
    }
    setNonBlocking(outputRead.get());
    setNonBlocking(progressRead.get());

    LineSplitter outputLines(onOutputLine_);
    LineSplitter progressLines(onProgressLine_);
    // Becomes readable when the child ends; without it (old kernels) the loop polls.
    UniqueFd childEnded(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));

    enum class Stage { Running, QuitSent, TerminateSent, KillSent } stage = Stage::Running;
    Clock::time_point deadline;
    bool reaped = false;
    int status = 0;

    while (!reaped) {
        if (stopRequested_.load() && stage == Stage::Running) {
            stage = Stage::QuitSent;
            deadline = Clock::now() + kQuitGrace;
            if (::send(input.get(), "q", 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) deadline = Clock::now();
        }
        if ((stage == Stage::QuitSent || stage == Stage::TerminateSent) && Clock::now() >= deadline) {
            bool terminate = stage == Stage::QuitSent;
            ::kill(pid, terminate ? SIGTERM : SIGKILL);
            stage = terminate ? Stage::TerminateSent : Stage::KillSent;
            deadline = Clock::now() + kTerminateGrace;
        }

        int timeout = childEnded.valid() ? -1 : 10;
        if (stage == Stage::QuitSent || stage == Stage::TerminateSent) {
            int left = millisecondsUntil(deadline);
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        pollfd fds[4] = {{outputRead.get(), POLLIN, 0},
                         {progressRead.get(), POLLIN, 0},
                         {wakeRead_, POLLIN, 0},
                         {childEnded.get(), POLLIN, 0}};
        ::poll(fds, 4, timeout);  // an interruption only means another round

        if (fds[2].revents & POLLIN) {
            char drain[64];
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        readAvailable(outputRead, outputLines);
        readAvailable(progressRead, progressLines);

        pid_t waited = ::waitpid(pid, &status, WNOHANG);
        if (waited == pid) {
            reaped = true;
        } else if (waited < 0 && errno == ECHILD) {
            // Someone else reaped the child (the host ignores SIGCHLD): its status is lost.
            reaped = true;
            status = W_EXITCODE(255, 0);
        }
    }
    // Whatever the child wrote before it ended is still in the pipes.
    readAvailable(outputRead, outputLines);
    readAvailable(progressRead, progressLines);
    outputLines.finish();
    progressLines.finish();

    outcome.stopped = stopRequested_.load();
    if (WIFSIGNALED(status)) {
        outcome.kind = ProcessOutcome::Kind::Signaled;
        outcome.code = WTERMSIG(status);
    } else {
        outcome.kind = ProcessOutcome::Kind::Exited;
        outcome.code = WEXITSTATUS(status);
    }
    return outcome;
}

}  // namespace dazuruziv
