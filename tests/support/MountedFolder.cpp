#include "support/MountedFolder.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

namespace vantrel::testing {
namespace {

// What the helper reports: the step that failed (0: none), its errno, and the helper's id.
struct Outcome {
    int step = 0;
    int error = 0;
    pid_t helper = -1;
};
const char* const kSteps[] = {"", "unshare", "private mounts", "mount", "user mappings"};

// Writes the text to a file of /proc/self.
bool writeProcFile(const char* path, const char* text, std::size_t length) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text, length) == static_cast<ssize_t>(length);
    ::close(fd);
    return written;
}

// The mappings of a user namespace in which the caller's user and group keep their numbers:
// a filesystem mounted there makes files only for users mapped in it.
struct Mappings {
    std::string users, groups;
};

[[noreturn]] void runHelper(int report, int hold, const char* folder, unsigned long flags, const char* options,
                            const Mappings& mappings) {
    // Between fork and exec of a threaded process: system calls only, nothing that allocates.
    Outcome outcome{0, 0, ::getpid()};
    auto fail = [&](int step) {
        outcome.step = step;
        outcome.error = errno;
        (void)!::write(report, &outcome, sizeof outcome);
        ::_exit(1);
    };
    // The test process's other descriptors stay out of the helper, which may outlive their use.
    const unsigned low = static_cast<unsigned>(std::min(report, hold));
    const unsigned high = static_cast<unsigned>(std::max(report, hold));
    ::close_range(3, low - 1, 0);
    ::close_range(low + 1, high - 1, 0);
    ::close_range(high + 1, ~0U, 0);
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
        if (!writeProcFile("/proc/self/uid_map", mappings.users.data(), mappings.users.size()) ||
            !writeProcFile("/proc/self/setgroups", "deny", 4) ||
            !writeProcFile("/proc/self/gid_map", mappings.groups.data(), mappings.groups.size()))
            fail(4);
    } else if (::unshare(CLONE_NEWNS) != 0) {
        fail(1);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail(2);
    if (::mount("tmpfs", folder, "tmpfs", flags, options) != 0) fail(3);
    (void)!::write(report, &outcome, sizeof outcome);
    ::close(report);
    char byte;
    while (::read(hold, &byte, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
}

}  // namespace

void MountedFolder::mount(const std::string& folder, unsigned long flags, const std::string& options) {
    int report[2], hold[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        whyNot_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    if (::pipe2(hold, O_CLOEXEC) != 0) {
        whyNot_ = std::string("pipe: ") + std::strerror(errno);
        ::close(report[0]);
        ::close(report[1]);
        return;
    }
    const Mappings mappings{std::to_string(::geteuid()) + " " + std::to_string(::geteuid()) + " 1\n",
                            std::to_string(::getegid()) + " " + std::to_string(::getegid()) + " 1\n"};
    // The helper is a grandchild, no child of this process, whose tests may count its children.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        ::close(hold[1]);
        if (::fork() == 0) runHelper(report[1], hold[0], folder.c_str(), flags, options.c_str(), mappings);
        ::_exit(0);
    }
    const int forkError = errno;
    ::close(report[1]);
    ::close(hold[0]);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    Outcome outcome{1, forkError};
    if (pid > 0) {
        ssize_t got;
        do got = ::read(report[0], &outcome, sizeof outcome);
        while (got < 0 && errno == EINTR);
        if (got != sizeof outcome) outcome = {1, ECHILD};
    }
    ::close(report[0]);
    if (outcome.step != 0) {
        whyNot_ = std::string(kSteps[outcome.step]) + ": " + std::strerror(outcome.error);
        ::close(hold[1]);
        return;
    }
    hold_ = hold[1];
    path_ = "/proc/" + std::to_string(outcome.helper) + "/root" + folder;
}

MountedFolder MountedFolder::nearlyFull(const std::string& folder, std::size_t size, std::size_t freeBytes) {
    MountedFolder made;
    made.mount(folder, 0, "size=" + std::to_string(size) + ",mode=0777");
    if (!made.whyNot_.empty()) return made;
    std::ofstream filler(made.path_ + "/filler", std::ios::binary);
    filler << std::string(size - freeBytes, 'x');
    if (!filler.flush()) made.whyNot_ = "cannot fill " + made.path_;
    return made;
}

MountedFolder MountedFolder::readOnly(const std::string& folder) {
    MountedFolder made;
    made.mount(folder, MS_RDONLY, "size=64k");
    if (made.whyNot_.empty() || ::geteuid() == 0) return made;
    // Root may write wherever the mode forbids it; anyone else may not.
    if (::chmod(folder.c_str(), 0555) != 0) {
        made.whyNot_ += std::string("; chmod: ") + std::strerror(errno);
        return made;
    }
    made.weakerForm_ =
        "a folder without write permission in place of a read-only file system, which cannot be "
        "mounted here (" +
        made.whyNot_ + ")";
    made.whyNot_.clear();
    made.path_ = folder;
    return made;
}

MountedFolder::MountedFolder(MountedFolder&& other) noexcept
    : hold_(std::exchange(other.hold_, -1)),
      path_(std::move(other.path_)),
      whyNot_(std::move(other.whyNot_)),
      weakerForm_(std::move(other.weakerForm_)) {}

MountedFolder::~MountedFolder() {
    if (hold_ >= 0) ::close(hold_);  // the helper ends, and its filesystem with it
}

}  // namespace vantrel::testing
