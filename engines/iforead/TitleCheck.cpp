#include "TitleCheck.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <vector>

#include "TitleReader.h"
#include "shared/processLimits/ProcessLimits.h"

namespace iforead {

namespace {

constexpr ProcessLimits kCheckLimits{
    .seconds = 120,
    .processorSeconds = 30,
    .additionalBytes = 512ull << 20,
};
// Enough of a title to meet its video packs.
constexpr int kSectorsLookedAt = 256;
constexpr const char* kDamagedMessage = "The disc could not be read: its information files may be damaged.";

TitleCheck checkInThisProcess(const std::string& path, int titleNumber, std::string& error) {
    if (!applyProcessLimits(kCheckLimits, error)) return TitleCheck::Unreadable;
    auto reader = TitleReader::open(path, titleNumber, error);
    if (!reader) return TitleCheck::Unreadable;
    std::vector<std::uint8_t> packs(static_cast<std::size_t>(kSectorsLookedAt) * kSectorSize);
    const int count = reader->read(packs.data(), kSectorsLookedAt);
    if (count < 0) {
        error = titleNumber == 1
                    ? "The disc could not be read: its first title is damaged."
                    : "The disc could not be read: title " + std::to_string(titleNumber) + " is damaged.";
        return TitleCheck::ReadFailed;
    }
    for (int i = 0; i < count; ++i) {
        if (isScrambledPack(packs.data() + static_cast<std::ptrdiff_t>(i) * kSectorSize)) {
            error = kEncryptedDiscMessage;
            return TitleCheck::Encrypted;
        }
    }
    return TitleCheck::Readable;
}

}  // namespace

TitleCheck checkTitleInChild(const std::string& path, int titleNumber, std::string& error) {
    TitleCheckInChild check(path, titleNumber);
    return check.outcome(error);
}

TitleCheckInChild::TitleCheckInChild(const std::string& path, int titleNumber) {
    int reasons[2];
    if (::pipe2(reasons, O_CLOEXEC) != 0) {
        startError_ = "The disc cannot be checked: no pipe.";
        return;
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(reasons[0]);
        ::close(reasons[1]);
        startError_ = "The disc cannot be checked: no process.";
        return;
    }
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(static_cast<int>(TitleCheck::Unreadable));
        // The tool's own ways with a stop are not the check's: a signal ends it.
        sigset_t none;
        sigemptyset(&none);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::close(reasons[0]);
        std::string reason;
        const TitleCheck outcome = checkInThisProcess(path, titleNumber, reason);
        if (!reason.empty()) (void)!::write(reasons[1], reason.data(), reason.size());
        ::_exit(static_cast<int>(outcome));
    }
    ::close(reasons[1]);
    child_ = child;
    reasons_ = reasons[0];
}

TitleCheckInChild::~TitleCheckInChild() {
    end();
    std::string ignored;
    outcome(ignored);
}

void TitleCheckInChild::end() {
    std::lock_guard lock(mutex_);
    // Not reaped yet, the child's number cannot have passed to another process.
    if (child_ > 0 && !reaped_) ::kill(child_, SIGKILL);
}

TitleCheck TitleCheckInChild::outcome(std::string& error) {
    if (child_ <= 0) {
        error = startError_;
        return TitleCheck::Unreadable;
    }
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
