#include "TitleCheck.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
    int reasons[2];
    if (::pipe(reasons) != 0) {
        error = "The disc cannot be checked: no pipe.";
        return TitleCheck::Unreadable;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(reasons[0]);
        ::close(reasons[1]);
        error = "The disc cannot be checked: no process.";
        return TitleCheck::Unreadable;
    }
    if (child == 0) {
        ::close(reasons[0]);
        std::string reason;
        const TitleCheck outcome = checkInThisProcess(path, titleNumber, reason);
        if (!reason.empty()) (void)!::write(reasons[1], reason.data(), reason.size());
        ::_exit(static_cast<int>(outcome));
    }
    ::close(reasons[1]);
    std::string reason;
    char chunk[512];
    ssize_t count;
    while ((count = ::read(reasons[0], chunk, sizeof chunk)) != 0) {
        if (count > 0)
            reason.append(chunk, static_cast<std::size_t>(count));
        else if (errno != EINTR)
            break;
    }
    ::close(reasons[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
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
