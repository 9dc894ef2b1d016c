// QVDVDID: prints the identifier of the DVD mounted at (or copied to) the folder given as its
// one argument: sixteen upper-case hexadecimal digits, high half first, with no line feed, since
// the caller takes everything it prints as the identifier. Exit status 0 on success; 1, with
// nothing printed, when the folder holds no identifiable DVD; 2 for a wrong call.
// The folder may be a damaged disc or hold a file that never ends (a pipe, a hung drive): the tool
// bounds its own time and memory, and prints only once the identifier is whole.
#include <cstdio>
#include <string>

#include "shared/discIdentifier/DNDVDDiscIdentifier.h"
#include "shared/processLimits/ProcessLimits.h"

namespace {

// The identifier needs a folder listing and the start of two information files.
constexpr ProcessLimits kLimits{.seconds = 20, .processorSeconds = 10, .additionalBytes = 256ull << 20};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: QVDVDID FOLDER\n");
        return 2;
    }
    std::string error;
    if (!applyProcessLimits(kLimits, error)) {
        std::fprintf(stderr, "QVDVDID: %s\n", error.c_str());
        return 1;
    }
    std::uint32_t words[2] = {0, 0};
    if (!DNDVDDiscIdentifier(words, argv[1])) {
        std::fprintf(stderr, "QVDVDID: no DVD to identify at %s\n", argv[1]);
        return 1;
    }
    std::printf("%08X%08X", words[1], words[0]);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
