/*
 * Runs the check program as a child process and makes a TitleCheck of its exit status and the
 * words it sends through a pipe. start() spawns the child and keeps the pipe's reading end,
 * outcome() reads the pipe and then reaps the child, and end() may kill the child from another
 * thread. The mutex guards the child's number and the flags beside it; outcome() does not hold it
 * while it reads the pipe, so end() can step in during that wait.
 */
#include "TitleCheck.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace iforead {

namespace {

constexpr const char* kDamagedMessage = "The disc could not be read: its information files may be damaged.";

// The check's program, in the folder of the running program.
std::string checkProgram() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return kTitleCheckProgram;
    const std::string program(path, static_cast<std::size_t>(length));
    // The slash stays in the folder part: "/opt/app/tool" gives "/opt/app/iforead-title-check".
    return program.substr(0, program.find_last_of('/') + 1) + kTitleCheckProgram;
}

}  // namespace

TitleCheck checkTitleInChild(const std::string& path, int titleNumber, std::string& error) {
    TitleCheckInChild check;
    check.start(path, titleNumber);
    return check.outcome(error);
}

void TitleCheckInChild::start(const std::string& path, int titleNumber) {
    std::lock_guard lock(mutex_);
    // When end() came first, startError_ keeps its initial words and outcome() reports those.
    if (ended_ || child_ > 0) return;
    int reasons[2];
    // With O_CLOEXEC neither end stays open in a spawned program; the copy that adddup2 makes on
    // the child's standard output does not carry the flag and survives.
    if (::pipe2(reasons, O_CLOEXEC) != 0) {
        startError_ = "The disc cannot be checked: no pipe.";
        return;
    }
    // Spawned rather than forked: a fork copies the caller's memory map, which costs a backup of a
    // disc image more than the whole check does.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, reasons[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    // The one set serves twice: empty it is the child's signal mask, and with three signals added
    // it names those that return to their default action. The flags below are needed for either to
    // take effect.
    posix_spawnattr_setsigmask(&attributes, &signals);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, signal);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const std::string program = checkProgram();
    const std::string title = std::to_string(titleNumber);
    std::vector<char*> arguments = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                                    const_cast<char*>(title.c_str()), nullptr};
    pid_t child = -1;
    const int failure =
        ::posix_spawn(&child, program.c_str(), &files, &attributes, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // The parent's writing end is closed next: while it stayed open, the reading in outcome()
    // would never meet the end of the pipe.
    posix_spawnattr_destroy(&attributes);
    ::close(reasons[1]);
    if (failure != 0) {
        ::close(reasons[0]);
        startError_ =
            "The disc cannot be checked: " + program + " cannot be started (" + std::strerror(failure) + ").";
        return;
    }
    child_ = child;
    reasons_ = reasons[0];
}

// Killing first keeps the wait short; outcome() then closes the pipe and reaps the child, so no
// zombie is left. If the outcome was already taken, the second call finds reaped_ set and returns.
TitleCheckInChild::~TitleCheckInChild() {
    end();
    std::string ignored;
    outcome(ignored);
}

void TitleCheckInChild::end() {
    std::lock_guard lock(mutex_);
    // Set even when there is no child, so that a later start() does nothing.
    ended_ = true;
    // Not reaped yet, the child's number cannot have passed to another process.
    if (child_ > 0 && !reaped_) ::kill(child_, SIGKILL);
}

TitleCheck TitleCheckInChild::outcome(std::string& error) {
    {
        std::lock_guard lock(mutex_);
        if (child_ <= 0) {
            error = startError_;
            return TitleCheck::Unreadable;
        }
    }
    // The pipe is emptied before the wait: a child with more to say than the pipe holds would
    // block in its writing, and a parent already waiting for its exit would wait forever.
    std::string reason;
    if (reasons_ >= 0) {
        char chunk[512];
        ssize_t count;
        while ((count = ::read(reasons_, chunk, sizeof chunk)) != 0) {
            if (count > 0) {
                reason.append(chunk, static_cast<std::size_t>(count));
            } else if (errno != EINTR) {
                end();  // the wait below must not last
                break;
            }
        }
        ::close(reasons_);
        reasons_ = -1;
    }
    int status = 0;
    {
        std::lock_guard lock(mutex_);
        // A child's status can be collected only once, so a further call answers Unreadable
        // whatever the first one said.
        if (reaped_) {
            error = kDamagedMessage;
            return TitleCheck::Unreadable;
        }
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }
    // A child that broke down on the disc had no words for it.
    const int outcome = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Only the statuses 0 (Readable) to 3 (ReadFailed) count, and those above 0 only with a reason
    // on the pipe. An end by a signal gives -1, and a status of 1 without words is treated the
    // same way.
    if (outcome < static_cast<int>(TitleCheck::Readable) ||
        outcome > static_cast<int>(TitleCheck::ReadFailed) ||
        (outcome != static_cast<int>(TitleCheck::Readable) && reason.empty())) {
        error = kDamagedMessage;
        return TitleCheck::Unreadable;
    }
    error = reason;
    return static_cast<TitleCheck>(outcome);
}

}  // namespace iforead
