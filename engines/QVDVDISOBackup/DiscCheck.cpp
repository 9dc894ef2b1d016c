#include "DiscCheck.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "QVDVDISOBackup.h"
#include "TitleReader.h"
#include "shared/processLimits/ProcessLimits.h"

namespace {

constexpr ProcessLimits kCheckLimits{
    .seconds = 120,
    .processorSeconds = 30,
    .additionalBytes = 512ull << 20,
};
// Enough of the first title to meet its video packs.
constexpr int kSectorsLookedAt = 256;
constexpr const char* kEncryptedMessage = "This disc is encrypted: encrypted discs are not supported.";
constexpr const char* kDamagedMessage = "The disc could not be read: its information files may be damaged.";

int checkInThisProcess(const std::string& source, std::string& error) {
    if (!applyProcessLimits(kCheckLimits, error)) return QVISOBackupSourceUnreadable;
    auto reader = iforead::TitleReader::open(source, 1, error);
    if (!reader) return QVISOBackupSourceUnreadable;
    std::vector<std::uint8_t> packs(static_cast<std::size_t>(kSectorsLookedAt) * iforead::kSectorSize);
    const int count = reader->read(packs.data(), kSectorsLookedAt);
    if (count < 0) {
        error = "The disc could not be read: its first title is damaged.";
        return QVISOBackupReadFailed;
    }
    for (int i = 0; i < count; ++i) {
        if (iforead::isScrambledPack(packs.data() + static_cast<std::ptrdiff_t>(i) * iforead::kSectorSize)) {
            error = kEncryptedMessage;
            return QVISOBackupEncrypted;
        }
    }
    return QVISOBackupDone;
}

}  // namespace

int checkDisc(const std::string& source, std::string& error) {
    int reasons[2];
    if (::pipe(reasons) != 0) {
        error = "The disc cannot be checked: no pipe.";
        return QVISOBackupSourceUnreadable;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(reasons[0]);
        ::close(reasons[1]);
        error = "The disc cannot be checked: no process.";
        return QVISOBackupSourceUnreadable;
    }
    if (child == 0) {
        ::close(reasons[0]);
        std::string reason;
        const int status = checkInThisProcess(source, reason);
        if (!reason.empty()) (void)!::write(reasons[1], reason.data(), reason.size());
        ::_exit(status);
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
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != QVISOBackupDone && reason.empty())) {
        error = kDamagedMessage;
        return QVISOBackupSourceUnreadable;
    }
    error = reason;
    return WEXITSTATUS(status);
}
