/*
 * Turns raw player output into typed lines in two steps: a chunk is first cut into cleaned lines,
 * then each line is matched against a status pattern or a few fixed prefixes. Nothing is carried
 * over between calls, so the tail of a chunk counts as a line even without a break after it.
 */
#include "playerModel/QVPlayerOutputLine.h"

#include <regex>

namespace {

constexpr const char* kPrefix = "[QVPlayer]:";
constexpr const char* kFailurePrefix = "QVPlayer: ";

// Searching backwards from position 0 can only match at the start, so the rest of the text is not
// scanned.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The length of the line break at `at`, or 0: CR LF, LF, VT, FF, CR, NEL (U+0085), LS (U+2028)
// and PS (U+2029) in UTF-8.
std::size_t breakAt(const std::string& text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    // A CR LF pair is one break of two bytes; a CR that ends the chunk counts alone.
    if (c == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    if (c == '\n' || c == '\v' || c == '\f') return 1;
    if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x85) return 2;
    if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[at + 2]) == 0xA8 || static_cast<unsigned char>(text[at + 2]) == 0xA9))
        return 3;
    return 0;
}

}  // namespace

std::vector<std::string> QVPlayerOutputLines(const std::string& chunk) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    auto take = [&](std::size_t to) {
        std::string line = chunk.substr(from, to - from);
        // 11 is the length of kPrefix. Dropping it before the blank test makes a line that holds
        // nothing else vanish too.
        if (startsWith(line, kPrefix)) line.erase(0, 11);
        if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(std::move(line));
    };
    for (std::size_t at = 0; at < chunk.size();) {
        if (const std::size_t length = breakAt(chunk, at)) {
            take(at);
            at += length;
            from = at;
        } else {
            ++at;
        }
    }
    // What follows the last break; empty, and so dropped, when the chunk ends in one.
    take(chunk.size());
    return lines;
}

QVPlayerOutputLine QVPlayerReadOutputLine(const std::string& line) {
    QVPlayerOutputLine result;
    if (line.empty()) return result;
    if (line[0] == 'A' || line[0] == 'V') {
        // Group 2 is the time after "V:" and group 8 the last percentage. "A: 12.5 V: 12.4 A-V:
        // 0.1" gives position 12.4 and cacheFill 0; "A: 5.0" alone is still a status, with
        // position 0.
        static const std::regex status(
            R"(^(?:A:\s*([0-9.-]+)(?:\s*\([0-9.-]+\) of [0-9.-]+ \([ 0-9.-:]+\))?\s*)?(?:V:\s*([0-9.-]+)\s*)?(?:A-V:\s*([0-9.-]+)\s*)?(?:ct:\s*[0-9.-]+\s*)?(?:\d+\/\s*\d+\s*)?(?:([0-9.-?]+)%(?:\s*([0-9.-?]+)%)?(?:\s*([0-9.-?,]+)?%)?\s*)?(?:(\d+)\s*\d+\s*)?(?:(\d+)%\s*)?(?:[0-9.-]+x\s*)?)");
        std::smatch match;
        // Every part of the pattern is optional, so it also matches nothing at all; the length
        // test keeps a line such as "Audio" as Other.
        if (std::regex_search(line, match, status) && match[0].length() > 0) {
            result.kind = QVPlayerOutputLine::Kind::Status;
            result.position = match[2].matched ? std::atof(match[2].str().c_str()) : 0;
            result.cacheFill = match[8].matched ? std::atoi(match[8].str().c_str()) : 0;
        }
        return result;
    }
    if (startsWith(line, "ID_PAUSED")) {
        result.kind = QVPlayerOutputLine::Kind::Paused;
    } else if (startsWith(line, "ID_LENGTH=")) {
        result.kind = QVPlayerOutputLine::Kind::Length;
        result.text = line.substr(10);
    } else if (startsWith(line, "ID_VIDEO_WIDTH=")) {
        result.kind = QVPlayerOutputLine::Kind::VideoWidth;
        result.text = line.substr(15);
    } else if (startsWith(line, "ID_VIDEO_HEIGHT=")) {
        result.kind = QVPlayerOutputLine::Kind::VideoHeight;
        result.text = line.substr(16);
    } else if (startsWith(line, "Starting playback...")) {
        result.kind = QVPlayerOutputLine::Kind::Started;
    } else if (startsWith(line, kFailurePrefix)) {
        result.kind = QVPlayerOutputLine::Kind::Failure;
        // 10 is the length of kFailurePrefix; the offsets above likewise equal the lengths of
        // their prefixes.
        result.text = line.substr(10);
    }
    return result;
}
