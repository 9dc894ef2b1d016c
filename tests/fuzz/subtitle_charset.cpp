// Character-set detection of subtitle files: the whole file as the loader reads it, and the same
// bytes fed to a detector in pieces (a 16-bit unit or a UTF-8 sequence may be split between two).
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "Utilities/DNDetectFileCharset.h"
#include "Utilities/DllDetector.h"

namespace vantrel::fuzz {

void writeSeeds(const std::string& folder) {
    const std::string subtitle = "1\n00:00:01,000 --> 00:00:02,500\nCaf\xc3\xa9 au lait\n\n";
    addSeed(folder, "utf8.srt", subtitle);
    addSeed(folder, "latin1.srt", "1\n00:00:01,000 --> 00:00:02,500\nCaf\xe9 cr\xe8me br\xfbl\xe9\x65\n\n");
    addSeed(folder, "gb18030.srt",
            "1\n00:00:01,000 --> 00:00:02,500\n\xc4\xe3\xba\xc3\xa3\xac\xca\xc0\xbd\xe7\n\n");
    std::string utf16;
    for (char c : std::string("1\n00:00:01,000 --> 00:00:02,500\nHello\n")) utf16 += {c, '\0'};
    addSeed(folder, "utf16le.srt", utf16);
    addSeed(folder, "utf16le-bom.srt", "\xff\xfe" + utf16);
}

}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel::fuzz;
    const std::string path = scratchFolder() + "/fuzz-subtitle.srt";
    writeBytes(path, bytesOf(data, size));
    if (auto charset = DNDetectFileCharset(path); charset && charset->empty())
        fail("an empty character-set name");

    DllDetector* detector = nullptr;
    if (DllDetectorCreate(&detector) != 0) fail("no detector");
    // The first byte chooses the piece length, so the splits fall everywhere.
    const std::size_t piece = size == 0 ? 1 : data[0] % 7 + 1;
    for (std::size_t at = 0; at < size; at += piece)
        DllDetectorHandleData(detector, reinterpret_cast<const char*>(data) + at, std::min(piece, size - at));
    DllDetectorDataEnd(detector);
    char name[64];
    std::memset(name, 'x', sizeof name);
    if (DllDetectorGetCharset(detector, name, sizeof name) == 0 &&
        std::memchr(name, '\0', sizeof name) == nullptr)
        fail("the character-set name is not terminated");
    char tiny[2];
    DllDetectorGetCharset(detector, tiny, sizeof tiny);
    DllDetectorReset(detector);
    DllDetectorDelete(detector);
    return 0;
}
