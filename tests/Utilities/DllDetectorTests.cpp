/*
 * Exercises the C-style wrappers around the character set detector: create, feed data, end the
 * data, read the name, reset and delete. A detector comes back through an out parameter and must
 * be released with DllDetectorDelete. The tests cover the error codes, the copying of the name
 * into a caller's buffer, reuse after a reset, and text that arrives in small chunks.
 */
#include "Utilities/DllDetector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(DllDetector, WrappersAnswerForMissingDetectorOrBuffer) {
    EXPECT_EQ(DllDetectorCreate(nullptr), -1);
    char buffer[8] = "x";
    // A missing detector gives -2 and a missing buffer or out parameter gives -1, so callers can
    // tell them apart.
    EXPECT_EQ(DllDetectorHandleData(nullptr, "abc", 3), -2);
    EXPECT_EQ(DllDetectorDataEnd(nullptr), -2);
    EXPECT_EQ(DllDetectorReset(nullptr), -2);
    EXPECT_EQ(DllDetectorGetCharset(nullptr, buffer, sizeof buffer), -2);
    DllDetectorDelete(nullptr);

    DllDetector* detector = nullptr;
    ASSERT_EQ(DllDetectorCreate(&detector), 0);
    ASSERT_NE(detector, nullptr);
    EXPECT_EQ(detector->reportedCharset(), nullptr);
    EXPECT_EQ(DllDetectorGetCharset(detector, nullptr, 8), -1);
    EXPECT_EQ(DllDetectorHandleData(detector, nullptr, 4), -1);
    // A null buffer is accepted when the length is 0, since there is nothing to read.
    EXPECT_EQ(DllDetectorHandleData(detector, nullptr, 0), 0);
    DllDetectorDelete(detector);
}

TEST(DllDetector, CopiesTheNameOnlyWhenItFits) {
    DllDetector* detector = nullptr;
    ASSERT_EQ(DllDetectorCreate(&detector), 0);

    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    // No name yet: any room gets the empty string, none is a failure.
    EXPECT_EQ(DllDetectorGetCharset(detector, buffer, 0), -1);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(DllDetectorGetCharset(detector, buffer, 1), 0);
    EXPECT_STREQ(buffer, "");

    detector->Report("UTF-8");
    std::memset(buffer, 'x', sizeof buffer);
    // "UTF-8" needs 6 bytes with its terminating zero. With 5 the call fails and writes nothing,
    // not even a shortened name.
    EXPECT_EQ(DllDetectorGetCharset(detector, buffer, 5), -1);  // no room for the terminating zero
    EXPECT_EQ(std::string(buffer, 5), "xxxxx");
    EXPECT_EQ(DllDetectorGetCharset(detector, buffer, 6), 0);
    EXPECT_STREQ(buffer, "UTF-8");

    EXPECT_EQ(DllDetectorReset(detector), 0);
    // After a reset the name is an empty string, not the null pointer of a new detector.
    ASSERT_NE(detector->reportedCharset(), nullptr);
    EXPECT_STREQ(detector->reportedCharset(), "");
    EXPECT_EQ(DllDetectorGetCharset(detector, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    DllDetectorDelete(detector);
}

TEST(DllDetector, DetectsAgainAfterReset) {
    DllDetector* detector = nullptr;
    ASSERT_EQ(DllDetectorCreate(&detector), 0);
    char buffer[64];

    // UTF-16LE without a byte-order mark, then plain ASCII: the first text's zero bytes must not
    // linger into the second run.
    const char utf16[] = "1\0\n\0H\0e\0l\0l\0o\0\n\0";
    // The length is passed explicitly because the text contains zero bytes; subtracting 1 drops
    // the terminator the compiler adds and leaves 16 bytes, eight whole UTF-16 units.
    ASSERT_EQ(DllDetectorHandleData(detector, utf16, sizeof utf16 - 1), 0);
    ASSERT_EQ(DllDetectorDataEnd(detector), 0);
    ASSERT_EQ(DllDetectorGetCharset(detector, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "UTF-16LE");

    ASSERT_EQ(DllDetectorReset(detector), 0);
    const char ascii[] = "1\n00:00:01,000 --> 00:00:02,000\nHello there\n";
    ASSERT_EQ(DllDetectorHandleData(detector, ascii, sizeof ascii - 1), 0);
    ASSERT_EQ(DllDetectorDataEnd(detector), 0);
    ASSERT_EQ(DllDetectorGetCharset(detector, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "ASCII");
    DllDetectorDelete(detector);
}

TEST(DllDetector, SeesUtf16AcrossChunksOfOddLength) {
    // The parity of a byte is its offset in the whole text, not in the chunk that carried it.
    std::string text;
    for (char c : std::string("1\n00:00:01,000 --> 00:00:02,000\nHello\n")) {
        // The zero goes before the character, which makes the text big-endian.
        text += '\0';
        text += c;
    }
    DllDetector* detector = nullptr;
    ASSERT_EQ(DllDetectorCreate(&detector), 0);
    // Chunks of 3 bytes shift the parity each time: the second starts at offset 3, so its first
    // byte is a character and not a zero.
    for (std::size_t at = 0; at < text.size(); at += 3) {
        ASSERT_EQ(
            DllDetectorHandleData(detector, text.data() + at, std::min<std::size_t>(3, text.size() - at)), 0);
    }
    DllDetectorDataEnd(detector);
    char buffer[64];
    ASSERT_EQ(DllDetectorGetCharset(detector, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "UTF-16BE");
    DllDetectorDelete(detector);
}

}  // namespace
