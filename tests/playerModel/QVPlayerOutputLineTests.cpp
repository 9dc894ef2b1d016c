// Reading the player's output as the preview driver does: lines cut at every kind of break, the
// prefix dropped, and each line's meaning.
#include <gtest/gtest.h>

#include <sstream>

#include "playerModel/QVPlayerOutputLine.h"

namespace {

std::string describe(const std::string& chunk) {
    std::ostringstream out;
    for (const std::string& line : QVPlayerOutputLines(chunk)) {
        const QVPlayerOutputLine read = QVPlayerReadOutputLine(line);
        switch (read.kind) {
        case QVPlayerOutputLine::Kind::Status: out << "[status " << read.position << " cache " << read.cacheFill << "]"; break;
        case QVPlayerOutputLine::Kind::Paused: out << "[paused]"; break;
        case QVPlayerOutputLine::Kind::Length: out << "[length " << read.text << "]"; break;
        case QVPlayerOutputLine::Kind::VideoWidth: out << "[width " << read.text << "]"; break;
        case QVPlayerOutputLine::Kind::VideoHeight: out << "[height " << read.text << "]"; break;
        case QVPlayerOutputLine::Kind::Started: out << "[started]"; break;
        case QVPlayerOutputLine::Kind::Failure: out << "[failure " << read.text << "]"; break;
        case QVPlayerOutputLine::Kind::Other: out << "[other " << line << "]"; break;
        }
    }
    return out.str();
}

TEST(QVPlayerOutputLine, ChunksAsTheDriverReadsThem) {
    const std::pair<std::string, std::string> cases[] = {
        // The player's own status line: the picture's time and the cache fill.
        {"A:   12.3 V:   12.4 A-V: -0.100 ct:  0.000  300/ 310  0%  0%  0.0% 0 0 57%\n",
         "[status 12.4 cache 57]"},
        // Without the full field sequence there is no cache fill.
        {"V: 7.5 A-V: 0.0 50%", "[status 7.5 cache 0]"},
        {"[QVPlayer]:ID_PAUSED", "[paused]"},
        // A leading blank: not a status line.
        {" A:   1.0 V:   1.0 A-V:  0.000", "[other  A:   1.0 V:   1.0 A-V:  0.000]"},
        {"A:1.0 V:1.0 A-V: 0.0\rA:1.1 V:1.1 A-V: 0.0\r\nA:1.2 V:1.2 A-V: 0.0",
         "[status 1 cache 0][status 1.1 cache 0][status 1.2 cache 0]"},
        {"ID_LENGTH=12.50\vStarting playback...\f\n\n   \n", "[length 12.50][started]"},
        {"ID_LENGTH=3.00\xE2\x80\xA8" "ID_PAUSED\xC2\x85" "ID_VIDEO_WIDTH=64", "[length 3.00][paused][width 64]"},
        {"ID_VIDEO_HEIGHT=48\nID_VIDEO_HEIGHTS", "[height 48][other ID_VIDEO_HEIGHTS]"},
        {"QVPlayer: Cannot open /x.mp4: No such file or directory.",
         "[failure Cannot open /x.mp4: No such file or directory.]"},
        {"Video: no video", "[other Video: no video]"},
    };
    for (const auto& [chunk, expected] : cases) EXPECT_EQ(describe(chunk), expected) << chunk;
}

}  // namespace
