/*
 * Turns a DVD record into lines of text and back. Encoding writes a line for each title, followed
 * at once by that title's video, audio and subpicture lines; decoding expects the same order and
 * learns from the counts in the title line how many stream lines to read. AnswerReader cuts the
 * text into lines and LineReader cuts a line into words, both as views into the caller's text,
 * which must stay alive meanwhile. The words carry no names, so a new field has to go in at the
 * same position on both sides.
 */
#include "IfoRecordCodec.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "IfoRecords.h"

namespace iforead {

namespace {

constexpr std::string_view kHeader = "iforead 1";
constexpr std::string_view kEnd = "end";
// A title table holds a 16-bit count; a title set has one video stream.
constexpr std::uint32_t kMaximumTitles = 65535;
constexpr std::uint32_t kMaximumVideoStreams = 1;
constexpr char kHexDigits[] = "0123456789abcdef";

// "-" stands for an empty language, so that every field of a line is one word.
std::string hexLanguage(const char* language, std::size_t capacity) {
    // The last byte of the field is left for the terminator, so at most capacity - 1 characters
    // are written, which is also the most that LineReader::language accepts.
    const std::size_t length = strnlen(language, capacity - 1);
    if (length == 0) return "-";
    std::string hex;
    for (std::size_t i = 0; i < length; ++i) {
        // Plain char may be signed, and a byte above 0x7f would then give a negative index. The
        // high digit comes first: "en" (0x65, 0x6e) becomes "656e".
        const auto byte = static_cast<unsigned char>(language[i]);
        hex += kHexDigits[byte >> 4];
        hex += kHexDigits[byte & 0x0f];
    }
    return hex;
}

std::string word(const std::string& text) {
    return text;
}
template <class Number>
std::string word(Number number) {
    return std::to_string(number);
}

// The fold puts the space before each field, so no line ends in one: the tag "titles" with the
// field 2 adds "titles 2" and a line feed.
template <class... Fields>
void appendLine(std::string& text, std::string_view tag, const Fields&... fields) {
    text += tag;
    ((text += ' ', text += word(fields)), ...);
    text += '\n';
}

// The words of one line, taken in turn; any misfit makes the whole line fail.
class LineReader {
public:
    explicit LineReader(std::string_view line) : rest_(line) {}

    // From "audio 128" the first call takes "audio" and leaves "128"; the second finds no space,
    // takes the rest and leaves nothing. Two spaces in a row give an empty word, which fails.
    bool word(std::string_view& out) {
        if (rest_.empty()) return false;
        const std::size_t space = rest_.find(' ');
        out = rest_.substr(0, space);
        rest_ = space == std::string_view::npos ? std::string_view() : rest_.substr(space + 1);
        return !out.empty();
    }
    bool tag(std::string_view expected) {
        std::string_view found;
        return word(found) && found == expected;
    }
    template <class Number>
    bool number(Number& out) {
        std::string_view text;
        if (!word(text)) return false;
        // from_chars reports a number too large for the type of `out`, so the field's own type
        // sets the range. It stops at the first character that is no digit, and the test of `end`
        // then refuses a word such as "12x".
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
        return error == std::errc() && end == text.data() + text.size();
    }
    // Undoes hexLanguage: "656e" becomes "en". The field is zeroed first and the length test keeps
    // its last byte free, so the result is terminated even when every other byte is used.
    bool language(char* target, std::size_t capacity) {
        std::memset(target, 0, capacity);
        std::string_view hex;
        if (!word(hex)) return false;
        if (hex == "-") return true;
        if (hex.size() % 2 != 0 || hex.size() / 2 > capacity - 1) return false;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            unsigned value = 0;
            auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
            // Both digits must be used up, which refuses "6g". A zero byte would end the string
            // early, and hexLanguage does not write one, so it marks a garbled word.
            if (error != std::errc() || end != hex.data() + i + 2 || value == 0) return false;
            target[i / 2] = static_cast<char>(value);
        }
        return true;
    }
    bool finished() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

class AnswerReader {
public:
    explicit AnswerReader(std::string_view text) : rest_(text) {}

    // The next line, which must end in a line feed.
    bool line(std::string_view& out) {
        const std::size_t feed = rest_.find('\n');
        if (feed == std::string_view::npos) return false;
        out = rest_.substr(0, feed);
        rest_ = rest_.substr(feed + 1);
        return true;
    }
    bool finished() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// Reads one title line and the stream lines that belong to it. After false the title may be half
// filled; its arrays are then freed by the InfoReleaser that decodeDVDInfo holds.
bool decodeTitle(AnswerReader& answer, IFOTitle& title) {
    std::string_view text;
    if (!answer.line(text)) return false;
    LineReader line(text);
    uint32_t videoCount = 0, audioCount = 0, subpictureCount = 0;
    if (!line.tag("title") || !line.number(title.titleSet) || !line.number(title.chapters) ||
        !line.number(title.hours) || !line.number(title.minutes) || !line.number(title.seconds) ||
        !line.number(title.frames) || !line.number(title.frameRate) || !line.number(title.isMainTitle) ||
        !line.number(videoCount) || !line.number(audioCount) || !line.number(subpictureCount) ||
        !line.finished())
        return false;
    // The counts wait in local variables until they pass these limits, so a garbled number never
    // sets the size of an array.
    if (videoCount > kMaximumVideoStreams || audioCount > kMaximumAudioStreams ||
        subpictureCount > kMaximumSubpictureStreams)
        return false;

    // The arrays belong to the title as soon as they exist, so a failure below releases them.
    title.videoCount = videoCount;
    title.video = allocateRecords<IFOVideoStream>(videoCount);
    title.audioCount = audioCount;
    title.audio = allocateRecords<IFOAudioStream>(audioCount);
    title.subpictureCount = subpictureCount;
    title.subpictures = allocateRecords<IFOSubpictureStream>(subpictureCount);
    for (uint32_t i = 0; i < videoCount; ++i) {
        IFOVideoStream& video = title.video[i];
        if (!answer.line(text)) return false;
        LineReader fields(text);
        if (!fields.tag("video") || !fields.number(video.codec) || !fields.number(video.standard) ||
            !fields.number(video.aspect) || !fields.number(video.pictureSize) || !fields.finished())
            return false;
    }
    for (uint32_t i = 0; i < audioCount; ++i) {
        IFOAudioStream& audio = title.audio[i];
        if (!answer.line(text)) return false;
        LineReader fields(text);
        if (!fields.tag("audio") || !fields.number(audio.streamID) || !fields.number(audio.format) ||
            !fields.number(audio.channels) || !fields.language(audio.language, sizeof audio.language) ||
            !fields.finished())
            return false;
    }
    for (uint32_t i = 0; i < subpictureCount; ++i) {
        IFOSubpictureStream& subpicture = title.subpictures[i];
        if (!answer.line(text)) return false;
        LineReader fields(text);
        if (!fields.tag("subpicture") || !fields.number(subpicture.streamID) ||
            !fields.language(subpicture.language, sizeof subpicture.language) || !fields.finished())
            return false;
    }
    return true;
}

// Lets a unique_ptr free a half-decoded record together with the arrays inside it, which a plain
// delete of the record would leave behind.
struct InfoReleaser {
    void operator()(IFODVDInfo* info) const { releaseDVDInfo(info); }
};

}  // namespace

std::string encodeDVDInfo(const IFODVDInfo& info) {
    // A null array is written as empty whatever its count says, here and for the streams below, so
    // that each number written matches the lines that follow it. A record without titles gives
    // three lines: "iforead 1", "titles 0" and "end".
    const uint32_t count = info.titles ? info.titleCount : 0;
    std::string text(kHeader);
    text += '\n';
    appendLine(text, "titles", count);
    for (uint32_t t = 0; t < count; ++t) {
        const IFOTitle& title = info.titles[t];
        const uint32_t videoCount = title.video ? title.videoCount : 0;
        const uint32_t audioCount = title.audio ? title.audioCount : 0;
        const uint32_t subpictureCount = title.subpictures ? title.subpictureCount : 0;
        appendLine(text, "title", title.titleSet, title.chapters, title.hours, title.minutes, title.seconds,
                   title.frames, title.frameRate, title.isMainTitle, videoCount, audioCount, subpictureCount);
        for (uint32_t i = 0; i < videoCount; ++i) {
            const IFOVideoStream& video = title.video[i];
            appendLine(text, "video", video.codec, video.standard, video.aspect, video.pictureSize);
        }
        for (uint32_t i = 0; i < audioCount; ++i) {
            const IFOAudioStream& audio = title.audio[i];
            appendLine(text, "audio", audio.streamID, audio.format, audio.channels,
                       hexLanguage(audio.language, sizeof audio.language));
        }
        for (uint32_t i = 0; i < subpictureCount; ++i) {
            const IFOSubpictureStream& subpicture = title.subpictures[i];
            appendLine(text, "subpicture", subpicture.streamID,
                       hexLanguage(subpicture.language, sizeof subpicture.language));
        }
    }
    text += kEnd;
    text += '\n';
    return text;
}

IFODVDInfo* decodeDVDInfo(std::string_view text) {
    AnswerReader answer(text);
    std::string_view line;
    // The header has to match to the letter, so text with any other first line is refused before a
    // number is read from it.
    if (!answer.line(line) || line != kHeader || !answer.line(line)) return nullptr;
    LineReader counts(line);
    uint32_t count = 0;
    if (!counts.tag("titles") || !counts.number(count) || !counts.finished() || count > kMaximumTitles)
        return nullptr;

    // The titles start out zeroed, so when decoding stops in the middle, the titles not yet
    // reached hold null arrays that the releaser can delete without harm.
    std::unique_ptr<IFODVDInfo, InfoReleaser> info(new IFODVDInfo{count, allocateRecords<IFOTitle>(count)});
    for (uint32_t t = 0; t < count; ++t)
        if (!decodeTitle(answer, info->titles[t])) return nullptr;
    // The end line must also be the last one: an answer with anything after it is refused.
    if (!answer.line(line) || line != kEnd || !answer.finished()) return nullptr;
    // From here the caller owns the record, and the releaser no longer acts on it.
    return info.release();
}

}  // namespace iforead
