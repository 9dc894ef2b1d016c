/*
 * Writes subtitle text to temporary files and checks the charset name that the detector reports
 * for each path. Samples in several languages start as UTF-8 literals, ICU converts them to the
 * charset under test, and a helper stores the bytes in a fresh file. Another helper flattens the
 * optional answer into a string, so the checks become plain comparisons of names. Further tests
 * cover paths that cannot be read, descriptors left open, repeated calls and the memory used on a
 * very large file.
 */
#include "Utilities/DNDetectFileCharset.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/TestEnvironment.h"

namespace {

using vantrel::testing::makeTempFolder;
using vantrel::testing::writeFile;

// Three cues of subtitles each: enough text for the detector to decide.
const char* const kChinese =
    "1\n00:00:01,000 --> 00:00:03,000\n今天天气很好，我们一起去公园散步吧。\n\n"
    "2\n00:00:04,000 --> 00:00:06,000\n他说这个电影非常有意思，值得一看。\n\n"
    "3\n00:00:07,000 --> 00:00:09,000\n我们明天早上八点在学校门口见面。\n";
// Traditional characters, because Big5 has no codes for many simplified ones. ICU would replace
// those with a substitution character and still report success, so a wrong sample would not show
// up as a failed conversion.
const char* const kTraditionalChinese =
    "1\n00:00:01,000 --> 00:00:03,000\n今天天氣很好，我們一起去公園散步吧。\n\n"
    "2\n00:00:04,000 --> 00:00:06,000\n他說這個電影非常有意思，值得一看。\n\n"
    "3\n00:00:07,000 --> 00:00:09,000\n我們明天早上八點在學校門口見面。\n";
const char* const kJapanese =
    "1\n00:00:01,000 --> 00:00:03,000\n今日はとても良い天気ですね。公園に散歩に行きましょう。\n\n"
    "2\n00:00:04,000 --> 00:00:06,000\nこの映画はとても面白いと彼は言いました。\n\n"
    "3\n00:00:07,000 --> 00:00:09,000\n明日の朝八時に学校の前で会いましょう。\n";
const char* const kRussian =
    "1\n00:00:01,000 --> 00:00:03,000\nСегодня очень хорошая погода, давайте пойдём гулять в парк.\n\n"
    "2\n00:00:04,000 --> 00:00:06,000\nОн сказал, что этот фильм очень интересный и его стоит посмотреть.\n\n"
    "3\n00:00:07,000 --> 00:00:09,000\nМы встретимся завтра в восемь часов утра у входа в школу.\n";
// A single cue of plain ASCII, so in UTF-16 every second byte of it is zero and in UTF-32 three
// bytes of every four.
const char* const kEnglish = "1\n00:00:01,000 --> 00:00:03,000\nHello there, how are you?\n";
// Mostly ideographs, with "一" (U+4E00) and the ideographic space (U+3000), whose low byte is zero.
const char* const kChineseProse =
    "一\n一二三四五六七八九十，一个一个地数。　一天又一天，一年又一年。\n一心一意，一言为定，一路平安。\n";

// The text in the named character set, converted by ICU.
std::string encoded(const char* utf8, const char* charset) {
    // ICU functions return at once when handed a status that already holds an error, so it must
    // start as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    // Four bytes of output for each byte of input covers UTF-32, where one ASCII byte becomes
    // four. The 16 extra bytes leave room for a terminator.
    std::string out(std::strlen(utf8) * 4 + 16, '\0');
    // A source length of -1 makes ICU read up to the terminating zero. The result is the number of
    // bytes converted, without a terminator.
    int32_t length =
        ucnv_convert(charset, "UTF-8", out.data(), static_cast<int32_t>(out.size()), utf8, -1, &status);
    EXPECT_TRUE(U_SUCCESS(status)) << charset << ": " << u_errorName(status);
    // A failed conversion gives an empty string, which the table test and the UTF-32 test refuse
    // before they ask the detector.
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

// The counter never repeats within a run, so no two calls share a file name, whatever folder they
// are given.
std::string fileWith(const std::string& bytes) {
    static int serial = 0;
    return writeFile(makeTempFolder("charset") + "/subtitle" + std::to_string(++serial) + ".srt", bytes);
}

std::string detected(const std::string& path) {
    // No expected charset is called "<nil>", so a missing answer fails an equality check with a
    // readable message. An EXPECT_NE check accepts it.
    return DNDetectFileCharset(path).value_or("<nil>");
}

TEST(DNDetectFileCharset, NamesTheEncodingOfSubtitleText) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* charset;
    };
    // The marks are added by hand because ICU's UTF-16LE and UTF-16BE converters write none. With
    // a mark the expected name is plain UTF-16 for both byte orders; without one the name must
    // state the order.
    const std::string bom16le("\xFF\xFE", 2);
    const std::string bom16be("\xFE\xFF", 2);
    // The name expected can differ from the one used for encoding: GBK bytes are to be reported as
    // GB18030, the larger set that contains them.
    const Case cases[] = {
        {"UTF-8", kChinese, "UTF-8"},
        {"short UTF-8 with a few accents",
         "H\xC3\xA9llo, \xC3\xA7"
         "a va?\n",
         "UTF-8"},
        {"ASCII", kEnglish, "ASCII"},
        {"GBK", encoded(kChinese, "GBK"), "GB18030"},
        {"Big5", encoded(kTraditionalChinese, "Big5"), "BIG5"},
        {"Shift-JIS", encoded(kJapanese, "Shift_JIS"), "SHIFT_JIS"},
        {"Windows-1251", encoded(kRussian, "windows-1251"), "WINDOWS-1251"},
        {"UTF-16LE with mark", bom16le + encoded(kChinese, "UTF-16LE"), "UTF-16"},
        {"UTF-16BE with mark", bom16be + encoded(kEnglish, "UTF-16BE"), "UTF-16"},
        {"UTF-16LE", encoded(kEnglish, "UTF-16LE"), "UTF-16LE"},
        {"UTF-16BE", encoded(kEnglish, "UTF-16BE"), "UTF-16BE"},
        {"UTF-16LE Chinese", encoded(kChinese, "UTF-16LE"), "UTF-16LE"},
        {"UTF-16BE Chinese", encoded(kChinese, "UTF-16BE"), "UTF-16BE"},
        {"UTF-16LE ideographs", encoded(kChineseProse, "UTF-16LE"), "UTF-16LE"},
        {"UTF-16BE ideographs", encoded(kChineseProse, "UTF-16BE"), "UTF-16BE"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        EXPECT_EQ(detected(fileWith(c.bytes)), c.charset) << c.what;
    }
}

TEST(DNDetectFileCharset, DoesNotMistakeOtherTextForUtf16) {
    // In UTF-32LE the letter H is 48 00 00 00, so zeros fill the odd positions as they do in
    // UTF-16LE. The test leaves the right name open and only excludes the two UTF-16 ones.
    std::string utf32 = encoded(kEnglish, "UTF-32LE");
    ASSERT_FALSE(utf32.empty());
    std::string name = detected(fileWith(utf32));
    EXPECT_NE(name, "UTF-16LE");
    EXPECT_NE(name, "UTF-16BE");

    // One stray zero byte in a long text does not make it UTF-16.
    std::string text = std::string(kChinese) + std::string(1, '\0') + kChinese;
    EXPECT_EQ(detected(fileWith(text)), "UTF-8");

    // Latin-1 accents are not well-made UTF-8, however short the text.
    EXPECT_NE(detected(fileWith("H\xE9llo, \xE7"
                                "a va?\n")),
              "UTF-8");
}

// Reads /proc, so it works on Linux only. The directory iterator holds a descriptor of its own
// while it counts; that adds one to both counts and cancels out when they are compared.
int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST(DNDetectFileCharset, GivesNothingForWhatCannotBeRead) {
    std::string folder = makeTempFolder("unreadable");
    // Taken before the first call and compared after the last, so a failure path that forgets to
    // close its file changes the count.
    int before = openDescriptors();
    EXPECT_EQ(DNDetectFileCharset(folder + "/missing.srt"), std::nullopt);
    EXPECT_EQ(DNDetectFileCharset(writeFile(folder + "/empty.srt", "")), std::nullopt);
    EXPECT_EQ(DNDetectFileCharset(folder), std::nullopt);  // a folder opens but cannot be read
    EXPECT_EQ(DNDetectFileCharset(""), std::nullopt);
    EXPECT_EQ(openDescriptors(), before);
}

TEST(DNDetectFileCharset, RepeatsItsAnswer) {
    std::string path = fileWith(encoded(kRussian, "windows-1251"));
    std::optional<std::string> first = DNDetectFileCharset(path);
    ASSERT_TRUE(first.has_value());
    // Asks again about the same file: nothing left over from the first call may alter the second
    // answer.
    EXPECT_EQ(DNDetectFileCharset(path), first);
}

TEST(DNDetectFileCharset, AHugeFileIsJudgedByItsBeginningWithoutReadingItWhole) {
    // 17 MiB of Russian text, then a hole up to 3 GiB that costs no disk.
    std::string text;
    while (text.size() < (17u << 20)) text += kRussian;
    // The loop appends whole copies, so the text ends on a complete character before the zeros of
    // the hole begin.
    std::string path = fileWith(text);
    std::filesystem::resize_file(path, 3ull << 30);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(detected(path), "UTF-8");
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // On Linux ru_maxrss counts kilobytes, which makes the limit 256 MiB. It is a peak that never
    // falls, so the 17 MiB string built above is already part of the first reading, and only
    // growth beyond the earlier peak counts.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes more at the peak";
}

}  // namespace
