// The preview drivers' reading of what the player program prints: a chunk cut into lines, and
// each line read as a status, a length, a failure and so on. The whole input is also read as one
// line, as a player that never breaks its output would give it.
#include <cstdint>

#include "FuzzSupport.h"
#include "playerModel/QVPlayerOutputLine.h"

namespace vantrel::fuzz {

void writeSeeds(const std::string& folder) {
    addSeed(folder, "status.txt",
            "A:   12.3 V:   12.4 A-V: -0.100 ct:  0.000  300/ 310  0%  0%  0.0% 0 0 57%\r"
            "A:   12.4 V:   12.5 A-V: -0.100 ct:  0.000  301/ 311  0%  0%  0.0% 0 0 58%\r");
    addSeed(folder, "identify.txt",
            "[QVPlayer]:ID_VIDEO_WIDTH=64\n[QVPlayer]:ID_VIDEO_HEIGHT=48\nID_LENGTH=3.00\n"
            "Starting playback...\nID_PAUSED\n");
    addSeed(folder, "failure.txt", "QVPlayer: Cannot open /tmp/x.mp4: No such file or directory.\n");
    addSeed(folder, "breaks.txt", "ID_LENGTH=3.00\xE2\x80\xA8ID_PAUSED\xC2\x85V:  1.0\v\f\r\n");
}

namespace {

bool isBreak(const std::string& line) {
    return line.find_first_of("\r\n\v\f") != std::string::npos || line.find("\xC2\x85") != std::string::npos ||
           line.find("\xE2\x80\xA8") != std::string::npos || line.find("\xE2\x80\xA9") != std::string::npos;
}

void check(const std::string& line) {
    const QVPlayerOutputLine read = QVPlayerReadOutputLine(line);
    using Kind = QVPlayerOutputLine::Kind;
    if (read.kind != Kind::Status && (read.position != 0 || read.cacheFill != 0))
        fail("figures read from a line that is no status");
    if (!read.text.empty() && (read.text.size() > line.size() || line.compare(line.size() - read.text.size(),
                                                                              read.text.size(), read.text) != 0))
        fail("a value that is not the end of its line");
}

}  // namespace

}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel::fuzz;
    const std::string chunk(bytesOf(data, size));
    std::size_t total = 0;
    for (const std::string& line : QVPlayerOutputLines(chunk)) {
        if (line.find_first_not_of(" \t") == std::string::npos) fail("a blank line");
        if (isBreak(line)) fail("a line holding a line break");
        total += line.size();
        check(line);
    }
    if (total > chunk.size()) fail("more text in the lines than in the chunk");
    check(chunk);
    return 0;
}
