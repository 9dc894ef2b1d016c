// One check says whether bytes are UTF-8 text: names of files, proxy scripts, tool output.
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/UTF8Text.h"

// The bytes are given as escapes so the verdict does not depend on this source file's own
// encoding. The zero byte row passes the length 3, because a plain literal would end at the zero
// and test only "a".
TEST(UTF8Text, OnlyWellFormedSequencesAreText) {
    struct Row {
        std::string bytes;
        bool text;
        const char* what;
    };
    // Worked out, C0 AF would decode to 2F, which one byte already encodes, ED A0 80 to U+D800 and
    // F4 90 80 80 to U+110000.
    const Row rows[] = {
        {"", true, "empty"},
        {"clip.mp4", true, "ASCII"},
        {"M\xC3\xBCller \xC3\x96l.mp4", true, "two-byte letters"},
        {"\xE2\x82\xAC \xF0\x9F\x8E\xAC", true, "three and four bytes"},
        {"M\xFCller \xD6l.mp4", false, "a Latin-1 name"},
        {"\x80", false, "a stray continuation byte"},
        {"\xC3", false, "a sequence cut at the end"},
        {"\xC0\xAF", false, "an overlong slash"},
        {"\xED\xA0\x80", false, "a surrogate"},
        {"\xF4\x90\x80\x80", false, "above U+10FFFF"},
        {std::string("a\0b", 3), true, "a zero byte"},
    };
    for (const Row& row : rows) EXPECT_EQ(platform::isValidUTF8(row.bytes), row.text) << row.what;
}
