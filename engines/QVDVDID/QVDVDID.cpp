// QVDVDID: prints the identifier of the DVD mounted at (or copied to) the folder given as its
// one argument: sixteen upper-case hexadecimal digits, high half first, with no line feed, since
// the caller takes everything it prints as the identifier. Exit status 0 on success; 1, with
// nothing printed, when the folder holds no identifiable DVD; 2 for a wrong call.
#include <cstdio>

#include "shared/discIdentifier/DNDVDDiscIdentifier.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: QVDVDID FOLDER\n");
        return 2;
    }
    std::uint32_t words[2] = {0, 0};
    if (!DNDVDDiscIdentifier(words, argv[1])) {
        std::fprintf(stderr, "QVDVDID: no DVD to identify at %s\n", argv[1]);
        return 1;
    }
    std::printf("%08X%08X", words[1], words[0]);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
