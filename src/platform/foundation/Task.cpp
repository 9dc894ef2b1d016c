/*
 * Starts a child process with its streams wired as asked, and lets the owner feed, signal and wait
 * for it. Settings collect in a shared state until launch turns them into pipes and spawn actions,
 * spawns the child, then starts a waiter thread and, if there is output to read, a reader thread.
 * Both threads hold the state through their own shared pointer, so it can outlive the Task. Paths,
 * arguments, environment and streams count only at launch, while handlers are looked up at each
 * delivery. The destructor silences the handlers first, then kills the child and joins the
 * threads, unless the task was detached.
 */
#include "platform/foundation/Task.h"

#include "platform/foundation/TaskState.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// Keeps a pipe end above the descriptors the child's streams are wired to, so that wiring one
// cannot overwrite another pipe end that happens to sit there.
bool moveAbove(int& fd, int highestWired) {
    if (fd > highestWired) return true;
    // F_DUPFD_CLOEXEC picks the lowest free number from highestWired + 1 up. With an extra
    // descriptor 5, a pipe end at 4 moves to 6 or higher. On failure the old descriptor stays open
    // for the caller to close.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, highestWired + 1);
    if (moved < 0) return false;
    ::close(fd);
    fd = moved;
    return true;
}

// On success both ends lie above highestWired and are close-on-exec, so other programs started by
// this process do not inherit them. On failure neither end is left open.
bool makePipe(int ends[2], int highestWired) {
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    if (moveAbove(ends[0], highestWired) && moveAbove(ends[1], highestWired)) return true;
    closeDescriptor(ends[0]);
    closeDescriptor(ends[1]);
    return false;
}

// Goes through a map so that an addition replaces the inherited variable instead of standing
// beside it. Only the first equals sign splits an entry: "A=b=c" gives the key "A" and the value
// "b=c". Entries without one are dropped.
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

// The pointers lead into the given strings, so that vector must stay alive and unchanged until the
// spawn call is over. The null pointer at the end is the terminator that argv and envp need.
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
        // A SIGPIPE that was pending before the write is not ours to swallow, so it is remembered
        // here and left for whoever handles it.
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSet_, &old_);
    }
    ~SigpipeGuard() {
        if (raised_ && !wasPending_) {
            const timespec zero{0, 0};
            // The zero timeout makes this take a pending SIGPIPE or return at once. It must happen
            // before the old mask comes back, or the signal would be delivered at that moment.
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

Task::Task() : state_(std::make_shared<State>()) {}

// A thread object that is still joinable when destroyed ends the program, so on either path each
// started thread is joined or detached.
Task::~Task() {
    auto& s = *state_;
    if (s.detached) {
        // The threads hold the state, and reap and report without this object.
        for (std::thread* t : {&s.waiter, &s.reader})
            if (t->joinable()) t->detach();
        closeStandardInput();
        return;
    }
    // Waits for a handler call in progress on another thread, so no handler runs once this
    // returns. Called from within a handler it does not deadlock, because the handler mutex is
    // recursive.
    s.clearHandlers();
    s.sendSignal(SIGKILL);
    for (std::thread* t : {&s.waiter, &s.reader}) {
        if (!t->joinable()) continue;
        if (t->get_id() == std::this_thread::get_id())
            t->detach();  // destroyed from its own handler; the thread holds the state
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
void Task::setSearchesPath(bool searches) {
    state_->searchesPath = searches;
}
void Task::setCurrentDirectoryPath(std::string path) {
    state_->currentDirectory = std::move(path);
}
void Task::setEnvironment(std::map<std::string, std::string> additions) {
    state_->environment = std::move(additions);
}

// Takes the lock that is held during handler calls, so replacing a handler waits until a call on
// another thread has returned.
void Task::setOutputLineHandler(std::function<void(const std::string& line, bool isError)> handler) {
    std::lock_guard lock(state_->handlerMutex);
    state_->lineHandler = std::move(handler);
}

// Serves standard output and standard error only; bytes from extra descriptors go to their own
// line handlers.
void Task::setOutputDataHandler(std::function<void(std::string_view bytes, bool isError)> handler) {
    std::lock_guard lock(state_->handlerMutex);
    state_->dataHandler = std::move(handler);
}

// The place in this list fixes the reader's channel number and the pipe's index in launch. The
// descriptor itself is checked only at launch.
void Task::addOutputDescriptor(int descriptor, std::function<void(const std::string& line)> handler) {
    std::lock_guard lock(state_->handlerMutex);
    state_->extraOutputs.push_back({descriptor, std::move(handler)});
}

// The handler is taken out of the state when it is run, so one set after the task has finished is
// not called.
void Task::setTerminationHandler(std::function<void(int status, TerminationReason reason)> handler) {
    std::lock_guard lock(state_->handlerMutex);
    state_->terminationHandler = std::move(handler);
}

// The streams are indexed by descriptor number, which launch relies on when it pairs them with the
// first three pipes.
void Task::setStandardInput(Stream stream) {
    state_->streams[STDIN_FILENO] = std::move(stream);
}
void Task::setStandardOutput(Stream stream) {
    state_->streams[STDOUT_FILENO] = std::move(stream);
}
void Task::setStandardError(Stream stream) {
    state_->streams[STDERR_FILENO] = std::move(stream);
}
void Task::setStartsSession(bool starts) {
    state_->startsSession = starts;
}
// Only the destructor looks at this flag, so it may be set before or after launch.
void Task::detach() {
    state_->detached = true;
}

const std::string& Task::launchError() const {
    return state_->launchError;
}
int Task::launchErrorNumber() const {
    return state_->launchErrorNumber;
}

namespace {

// What is wrong with the wiring of the streams and extra pipes, or nothing.
std::string wiringProblem(const Task::Stream (&streams)[3], const std::vector<int>& extraDescriptors) {
    using Kind = Task::Stream::Kind;
    // The child's descriptor 1 is the target of that kind, so it makes no sense for input or for
    // standard output itself.
    if (streams[STDIN_FILENO].kind == Kind::StandardOutput ||
        streams[STDOUT_FILENO].kind == Kind::StandardOutput)
        return "only standard error can go into standard output";
    for (const auto& stream : streams)
        if (stream.kind == Kind::File && stream.path.empty()) return "a stream goes to a file without a name";
    for (std::size_t i = 0; i < extraDescriptors.size(); ++i) {
        if (extraDescriptors[i] <= STDERR_FILENO)
            return fmt::format("descriptor {} is a standard stream", extraDescriptors[i]);
        // Counts the value among the entries before this one. For 5, 7, 5 the third entry finds
        // one earlier 5 and is refused; without this the second wiring would silently replace the
        // first.
        if (std::count(extraDescriptors.begin(), extraDescriptors.begin() + static_cast<long>(i),
                       extraDescriptors[i]) > 0)
            return fmt::format("descriptor {} is given twice", extraDescriptors[i]);
    }
    return {};
}

// Wires one standard stream of the child: to its pipe end, to a file, or leaves it as ours.
void wireStream(posix_spawn_file_actions_t& actions, int target, const Task::Stream& stream, int pipeEnd) {
    using Kind = Task::Stream::Kind;
    const bool input = target == STDIN_FILENO;
    switch (stream.kind) {
        case Kind::Pipe:
            posix_spawn_file_actions_adddup2(&actions, pipeEnd, target);
            break;
        case Kind::NullDevice:
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null", input ? O_RDONLY : O_WRONLY, 0);
            break;
        case Kind::File:
            // The mode counts only when the file is created. A relative path is resolved in the
            // child's folder, since launch puts the change of folder ahead of this action.
            posix_spawn_file_actions_addopen(&actions, target, stream.path.c_str(),
                                             input ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644);
            break;
        case Kind::StandardOutput:
            // Copies whatever the child's descriptor 1 is by then, so standard output must be
            // wired before standard error. Both then share one open file and its position, which
            // keeps the writes in order.
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, target);
            break;
        case Kind::Inherited:
            break;
    }
}

}  // namespace

// Checks the settings, makes the pipes, describes the child's wiring, spawns, then records the
// child and starts the threads. A failure up to the spawn releases what was made and leaves
// launched false, so the settings can be corrected and launch called again.
bool Task::launch() {
    auto& s = *state_;
    const auto fail = [&s](int number, std::string message) {
        s.launchErrorNumber = number;
        s.launchError = std::move(message);
        return false;
    };
    {
        std::lock_guard lock(s.mutex);
        if (s.launched) return fail(EBUSY, "the task has already been launched");
    }
    s.launchError.clear();
    s.launchErrorNumber = 0;
    if (s.launchPath.empty()) return fail(ENOENT, "no program to start");
    std::vector<int> extraDescriptors;
    {
        std::lock_guard lock(s.handlerMutex);
        for (const auto& extra : s.extraOutputs) extraDescriptors.push_back(extra.descriptor);
    }
    if (std::string problem = wiringProblem(s.streams, extraDescriptors); !problem.empty())
        return fail(EINVAL, fmt::format("cannot start {}: {}", s.launchPath, problem));

    // A name with a slash is a path and is not looked up, even when searching is on.
    const bool searched = s.searchesPath && s.launchPath.find('/') == std::string::npos;
    std::error_code ec;
    // The child changes folder before it starts the program, so a relative path must be fixed now.
    std::string program = searched ? s.launchPath : std::filesystem::absolute(s.launchPath, ec).string();
    // Making a path absolute needs the current folder, which may be gone; the path is then used as
    // given.
    if (ec) program = s.launchPath;
    // Checked here so that the message names the folder; the spawn would report only an error
    // number that reads as if the program were missing.
    if (!s.currentDirectory.empty() && !std::filesystem::is_directory(s.currentDirectory, ec))
        return fail(ENOENT, fmt::format("cannot start {}: the folder {} does not exist", s.launchPath,
                                        s.currentDirectory));

    using Kind = Stream::Kind;
    // The highest number the child will use. Pipe ends are kept above it, and everything above it
    // is closed in the child.
    int highestWired = STDERR_FILENO;
    for (const int descriptor : extraDescriptors) highestWired = std::max(highestWired, descriptor);
    // One pipe per piped standard stream, then one per extra descriptor; [0] reads, [1] writes.
    std::vector<std::array<int, 2>> pipes(3 + extraDescriptors.size(), {-1, -1});
    int wake = -1;
    const auto closeAll = [&] {
        for (auto& ends : pipes) {
            closeDescriptor(ends[0]);
            closeDescriptor(ends[1]);
        }
        closeDescriptor(wake);
    };
    bool made = true;
    for (std::size_t i = 0; i < pipes.size() && made; ++i)
        if (i >= 3 || s.streams[i].kind == Kind::Pipe) made = makePipe(pipes[i].data(), highestWired);
    // Without output there is no reader to wake, so no event descriptor is made and wake stays -1,
    // which the waiter checks.
    const bool readsOutput = pipes[STDOUT_FILENO][0] >= 0 || pipes[STDERR_FILENO][0] >= 0 || pipes.size() > 3;
    if (made && readsOutput) made = (wake = ::eventfd(0, EFD_CLOEXEC)) >= 0;
    if (!made) {
        // Saved before the cleanup, whose close calls may change errno.
        const int number = errno;
        closeAll();
        return fail(number, fmt::format("cannot start {}: {}", s.launchPath, std::strerror(number)));
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!s.currentDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, s.currentDirectory.c_str());
    // Spawn actions run in the child in the order they are added: the change of folder, then
    // descriptors 0, 1 and 2, then the extras.
    wireStream(actions, STDIN_FILENO, s.streams[STDIN_FILENO], pipes[STDIN_FILENO][0]);
    wireStream(actions, STDOUT_FILENO, s.streams[STDOUT_FILENO], pipes[STDOUT_FILENO][1]);
    wireStream(actions, STDERR_FILENO, s.streams[STDERR_FILENO], pipes[STDERR_FILENO][1]);
    for (std::size_t k = 0; k < extraDescriptors.size(); ++k)
        posix_spawn_file_actions_adddup2(&actions, pipes[3 + k][1], extraDescriptors[k]);
    // Must come last, because it also closes the pipe ends that the actions before it copy from.
    posix_spawn_file_actions_addclosefrom_np(&actions, highestWired + 1);

    // The child starts with no blocked signals and default handlers, whatever this process uses.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // The mask and the default handlers take effect only when their flags are set here.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                              (s.startsSession ? POSIX_SPAWN_SETSID : 0));

    std::vector<std::string> argvStrings;
    argvStrings.reserve(s.arguments.size() + 1);
    // By convention the first argument is the program itself; the caller's arguments follow it.
    argvStrings.push_back(program);
    argvStrings.insert(argvStrings.end(), s.arguments.begin(), s.arguments.end());
    std::vector<std::string> envStrings = environmentWith(s.environment);
    std::vector<char*> argv = pointersTo(argvStrings);
    std::vector<char*> envp = pointersTo(envStrings);

    pid_t pid = 0;
    // These calls return the error number instead of setting errno, so rc is what gets reported
    // below.
    const int rc =
        searched ? ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data())
                 : ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child's ends stay with the child alone.
    closeDescriptor(pipes[STDIN_FILENO][0]);
    // A write end kept open here would stop the reader from ever seeing the end of the output.
    // Closed entries become -1, so closeAll can still run over all the pipes.
    for (std::size_t i = STDOUT_FILENO; i < pipes.size(); ++i) closeDescriptor(pipes[i][1]);
    if (rc != 0) {
        closeAll();
        return fail(rc, fmt::format("cannot start {}: {}", s.launchPath, std::strerror(rc)));
    }

    std::vector<State::ReadEnd> readEnds;
    if (pipes[STDOUT_FILENO][0] >= 0) readEnds.push_back({pipes[STDOUT_FILENO][0], State::kStandardOutput});
    if (pipes[STDERR_FILENO][0] >= 0) readEnds.push_back({pipes[STDERR_FILENO][0], State::kStandardError});
    // The second extra, for example, has k = 1: its pipe is at index 4 and its channel is 3.
    for (std::size_t k = 0; k < extraDescriptors.size(); ++k)
        readEnds.push_back({pipes[3 + k][0], State::kFirstExtra + static_cast<int>(k)});
    {
        // Recorded before the threads start, since both rely on it. With nothing to read,
        // outputDone is true from the outset and the waiter alone can finish the task.
        std::lock_guard lock(s.mutex);
        s.launched = true;
        s.pid = pid;
        s.outputDone = readEnds.empty();
    }
    {
        std::lock_guard lock(s.stdinMutex);
        s.stdinFd = pipes[STDIN_FILENO][1];
    }
    // Set before the waiter starts, because the waiter reads it without a lock.
    s.wakeFd = wake;
    s.waiter = std::thread(&State::awaitExit, state_, pid);
    if (!readEnds.empty()) s.reader = std::thread(&State::readOutput, state_, std::move(readEnds), wake);
    return true;
}

// Returns at once when nothing was launched. The wake-up comes before the termination handler is
// run, so that handler may still be running, or not yet have started, when this returns.
void Task::waitUntilExit() {
    auto& s = *state_;
    std::unique_lock lock(s.mutex);
    // A handler that waits for its own task cannot wait for the rest of the output it is reading.
    const bool onReader = s.readerId == std::this_thread::get_id();
    s.changed.wait(lock, [&] { return !s.launched || (s.reaped && (s.outputDone || onReader)); });
}

// Stays true until the waiter has reaped the child, which can be slightly after its actual end.
bool Task::isRunning() const {
    std::lock_guard lock(state_->mutex);
    return state_->launched && !state_->reaped;
}

// Like kill and interrupt, reaches only the child itself, not processes it has started, and does
// nothing before launch or after the child is reaped.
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

// Exit code 9 and death by signal 9 both give 9; terminationReason tells them apart.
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

// Also false when the input is not a pipe, was closed or was never opened. Part of the bytes may
// have been written by the time it fails.
bool Task::writeToStandardInput(std::string_view bytes) {
    int fd;
    {
        // Write through a copy of the descriptor, so closeStandardInput need not wait for a write
        // that is blocked on a full pipe.
        std::lock_guard lock(state_->stdinMutex);
        if (state_->stdinFd < 0) return false;
        // The minimum of 3 keeps the copy off the standard streams, should one of them be closed
        // in this process.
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
        // A pipe may take only part of the bytes, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

// The child sees the end of its input only when every copy of the descriptor is closed, so a write
// in progress on another thread delays it until that write returns.
void Task::closeStandardInput() {
    std::lock_guard lock(state_->stdinMutex);
    closeDescriptor(state_->stdinFd);
}

int Task::run(const std::string& path, const std::vector<std::string>& arguments, std::string* output) {
    // Declared before the task, so it is destroyed after it and outlives the handler that refers
    // to it.
    std::string collected;
    Task task;
    task.setLaunchPath(path);
    task.setArguments(arguments);
    if (output) {
        task.setOutputDataHandler([&collected](std::string_view bytes, bool isError) {
            if (!isError) collected.append(bytes);
        });
    }
    const bool launched = task.launch();
    if (launched) {
        // Lets a program that reads its input see the end of it at once instead of waiting
        // forever.
        task.closeStandardInput();
        // All output has been handed over once this returns, so collected can be moved without a
        // lock.
        task.waitUntilExit();
    }
    if (output) *output = std::move(collected);
    return launched ? task.terminationStatus() : -1;
}

}  // namespace platform
