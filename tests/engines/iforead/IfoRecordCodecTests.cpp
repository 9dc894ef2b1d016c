// The text form of the reader's records, which carries a child's answer over a pipe: every field
// survives the trip, and an answer that is cut short, padded or malformed is refused whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "IfoRecordCodec.h"
#include "IfoRecords.h"

namespace {

using iforead::decodeDVDInfo;
using iforead::encodeDVDInfo;

// Lets unique_ptr hold a record, so it is released even when an assertion ends a test early. The
// deleter is not called for null, which is what a refused answer decodes to.
struct InfoReleaser {
    void operator()(IFODVDInfo* info) const { iforead::releaseDVDInfo(info); }
};
using Info = std::unique_ptr<IFODVDInfo, InfoReleaser>;

// Two titles with extreme values and languages holding bytes a damaged disc can give.
Info unusualRecord() {
    Info info(new IFODVDInfo{2, iforead::allocateRecords<IFOTitle>(2)});
    IFOTitle& first = info->titles[0];
    // The smallest int is written as a difference because 2147483648 does not fit an int. The
    // counts and pointers start empty and are filled in below.
    first = IFOTitle{99, -1,      2147483647, -2147483647 - 1, 59, 4294967295u, 3,
                     0,  nullptr, 0,          nullptr,         0,  nullptr,     1};
    first.videoCount = 1;
    first.video = iforead::allocateRecords<IFOVideoStream>(1);
    first.video[0] = IFOVideoStream{1, 0, 3, 2};
    first.audioCount = 8;
    first.audio = iforead::allocateRecords<IFOAudioStream>(8);
    for (int i = 0; i < 8; ++i) first.audio[i] = IFOAudioStream{0x80 + i, i, {}, i + 1};
    std::memcpy(first.audio[0].language, "e n", 3);
    std::memcpy(first.audio[1].language, "\n\xff", 2);
    // Eleven letters are copied without a terminator; the zeros from the {} above end the string.
    std::memcpy(first.audio[2].language, "abcdefghijk", 11);
    first.subpictureCount = 32;
    first.subpictures = iforead::allocateRecords<IFOSubpictureStream>(32);
    for (int i = 0; i < 32; ++i) first.subpictures[i] = IFOSubpictureStream{0x20 + i, {}};
    // The hex escape stops at the x, which is no hex digit, so these are seven bytes with a
    // control character in the middle.
    std::memcpy(first.subpictures[31].language, "fr-\x01xyz", 7);
    info->titles[1] = IFOTitle{};  // no streams at all
    return info;
}

TEST(IfoRecordCodec, EveryFieldSurvivesTheTrip) {
    Info original = unusualRecord();
    const std::string text = encodeDVDInfo(*original);
    Info decoded(decodeDVDInfo(text));
    ASSERT_TRUE(decoded) << text;
    // The same text again means the same fields, languages and counts included.
    EXPECT_EQ(encodeDVDInfo(*decoded), text);
    // Equal texts cannot reveal a value that the encoder itself loses both times, so some extremes
    // are also checked in the decoded record.
    EXPECT_EQ(decoded->titles[0].frames, 4294967295u);
    EXPECT_EQ(decoded->titles[0].minutes, -2147483647 - 1);
    EXPECT_STREQ(decoded->titles[0].audio[1].language, "\n\xff");
    EXPECT_STREQ(decoded->titles[0].audio[2].language, "abcdefghijk");
    EXPECT_STREQ(decoded->titles[0].subpictures[31].language, "fr-\x01xyz");
    // No streams must come back as a null pointer, not as an empty array.
    EXPECT_EQ(decoded->titles[1].audio, nullptr);
    EXPECT_EQ(decoded->titles[1].audioCount, 0u);

    Info empty(new IFODVDInfo{0, nullptr});
    Info decodedEmpty(decodeDVDInfo(encodeDVDInfo(*empty)));
    ASSERT_TRUE(decodedEmpty);
    EXPECT_EQ(decodedEmpty->titleCount, 0u);
    EXPECT_EQ(decodedEmpty->titles, nullptr);
}

TEST(IfoRecordCodec, AnswerCutAnywhereIsRefused) {
    const std::string text = encodeDVDInfo(*unusualRecord());
    // Tries every proper prefix, from the empty text to the one that lacks only its last
    // character.
    for (std::size_t length = 0; length < text.size(); ++length)
        EXPECT_FALSE(Info(decodeDVDInfo(text.substr(0, length)))) << "cut at " << length;
}

TEST(IfoRecordCodec, MalformedAnswersAreRefused) {
    // Languages travel as hexadecimal bytes, so 656e is "en" and 6672 is "fr". The last three
    // numbers of the title line are its video, audio and subpicture counts.
    const std::string good =
        "iforead 1\ntitles 1\ntitle 1 2 0 0 3 0 1 0 1 1 1\nvideo 1 1 3 0\n"
        "audio 128 0 6 656e\nsubpicture 32 6672\nend\n";
    // The unedited text must be accepted first, or the refusals below would prove nothing about
    // the edits.
    ASSERT_TRUE(Info(decodeDVDInfo(good)));
    struct Case {
        const char* what;
        std::string from;
        std::string to;
    };
    // Each case makes one edit to the good text. The language that is too long has nine bytes and
    // stands on the subpicture line; the audio language in the record above has eleven and is
    // accepted.
    const Case cases[] = {
        {"another version", "iforead 1", "iforead 2"},
        {"more titles than given", "titles 1", "titles 2"},
        {"too many titles", "titles 1", "titles 65536"},
        {"a negative count", "titles 1", "titles -1"},
        {"a number with a tail", "video 1 1 3 0", "video 1 1 3 0x"},
        {"a missing field", "video 1 1 3 0", "video 1 1 3"},
        {"an extra field", "subpicture 32 6672", "subpicture 32 6672 9"},
        {"a number out of range", "title 1 2", "title 4294967296 2"},
        {"two video streams", "0 1 1 1\nvideo", "0 2 1 1\nvideo 1 1 3 0\nvideo"},
        {"nine audio streams", "0 1 1 1\n", "0 1 9 1\n"},
        {"a language of odd length", "656e", "656"},
        {"a language that is not hexadecimal", "656e", "zz6e"},
        {"a language with a zero byte", "656e", "0065"},
        {"a language too long", "6672\n", "616263646566676869\n"},
        {"a line in the wrong place", "video 1 1 3 0\naudio", "audio 1 1 3 0\nvideo"},
        {"something after the end", "end\n", "end\nend\n"},
        {"two spaces", "titles 1", "titles  1"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        const std::size_t at = text.find(c.from);
        // A pattern that is not in the good text fails under the case's name, before replace()
        // would throw for the bad position.
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, c.from.size(), c.to);
        EXPECT_FALSE(Info(decodeDVDInfo(text))) << c.what;
    }
}

}  // namespace
