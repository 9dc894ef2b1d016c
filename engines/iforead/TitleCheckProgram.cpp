// iforead-title-check PATH TITLE: the check of a title of a DVD (TitleCheck.h), in a process of
// its own. The DVD library trusts what it reads, so the process limits itself first and dies with
// the program that started it. The reason goes to standard output, whatever the library prints to
// standard error; the exit status is the TitleCheck.
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "TitleCheck.h"
#include "TitleReader.h"
#include "shared/processLimits/ProcessLimits.h"

namespace {

using iforead::TitleCheck;

constexpr ProcessLimits kCheckLimits{
    .seconds = 120,
    .processorSeconds = 30,
    .additionalBytes = 512ull << 20,
};
// Enough of a title to meet its video packs.
constexpr int kSectorsLookedAt = 256;

TitleCheck checkTitle(const std::string& path, int titleNumber, std::string& error) {
    if (!applyProcessLimits(kCheckLimits, error)) return TitleCheck::Unreadable;
    auto reader = iforead::TitleReader::open(path, titleNumber, error);
    if (!reader) return TitleCheck::Unreadable;
    std::vector<std::uint8_t> packs(static_cast<std::size_t>(kSectorsLookedAt) * iforead::kSectorSize);
    const int count = reader->read(packs.data(), kSectorsLookedAt);
    if (count < 0) {
        error = titleNumber == 1
                    ? "The disc could not be read: its first title is damaged."
                    : "The disc could not be read: title " + std::to_string(titleNumber) + " is damaged.";
        return TitleCheck::ReadFailed;
    }
    for (int i = 0; i < count; ++i) {
        if (iforead::isScrambledPack(packs.data() + static_cast<std::ptrdiff_t>(i) * iforead::kSectorSize)) {
            error = iforead::kEncryptedDiscMessage;
            return TitleCheck::Encrypted;
        }
    }
    return TitleCheck::Readable;
}

}  // namespace

int main(int argc, char** argv) {
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) return static_cast<int>(TitleCheck::Unreadable);
    // The reason's stream is ours alone: whatever the library prints joins its messages.
    std::FILE* reasons = ::fdopen(::dup(STDOUT_FILENO), "w");
    if (reasons == nullptr || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return static_cast<int>(TitleCheck::Unreadable);
    int title = 0;
    if (argc != 3 || std::sscanf(argv[2], "%d", &title) != 1 || title < 1) {
        std::fprintf(reasons, "usage: %s PATH TITLE", iforead::kTitleCheckProgram);
        return static_cast<int>(TitleCheck::Unreadable);
    }
    std::string reason;
    const TitleCheck outcome = checkTitle(argv[1], title, reason);
    std::fputs(reason.c_str(), reasons);
    std::fclose(reasons);
    return static_cast<int>(outcome);
}
