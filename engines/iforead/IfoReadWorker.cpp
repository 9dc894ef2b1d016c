// iforead-worker: reads the DVD at the path given as its one argument on behalf of the reader
// library. libdvdread trusts what it reads, so a damaged disc may crash this process, make it ask
// for gigabytes or keep it busy: it limits its own memory and processor time first, and the
// library that started it bounds the wall-clock time and reads only a whole answer.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "IfoReader.h"
#include "IfoRecordCodec.h"
#include "IfoRecords.h"
#include "IfoWorker.h"
#include "shared/processLimits/ProcessLimits.h"

namespace {

// The information files of a disc take a few megabytes; the library's own start costs a little.
constexpr ProcessLimits kLimits{
    .seconds = 600,  // ends a reader left behind by a program that died while waiting for it
    .processorSeconds = 30,
    .additionalBytes = 512ull << 20,
};

void writeMessage(const char* message) {
    std::fprintf(stderr, "%s\n", message);
}

bool writeAll(int descriptor, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0) return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", iforead::kWorkerProgram);
        return iforead::kWorkerWrongCall;
    }
    // The answer's stream is ours alone: whatever the library prints joins the messages.
    const int answer = dup(STDOUT_FILENO);
    if (answer < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return iforead::kWorkerUnlimited;

    std::string error;
    if (!applyProcessLimits(kLimits, error)) {
        std::fprintf(stderr, "iforead: %s\n", error.c_str());
        return iforead::kWorkerUnlimited;
    }
    IFODVDInfo* info = iforead::readDVDStructure(argv[1], &writeMessage);
    if (!info) return iforead::kWorkerNoDVD;
    const std::string text = iforead::encodeDVDInfo(*info);
    iforead::releaseDVDInfo(info);
    return writeAll(answer, text) && ::close(answer) == 0 ? iforead::kWorkerRead
                                                          : iforead::kWorkerCannotAnswer;
}
