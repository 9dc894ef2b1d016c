// Identifiers are cased the ASCII way in every locale; the Turkish run (tests/CMakeLists.txt) runs
// these cases where the C library and ICU would lower "I" to a dotless i.
#include <gtest/gtest.h>

#include "platform/foundation/ASCIICase.h"

using platform::compareIgnoringASCIICase;
using platform::equalsIgnoringASCIICase;
using platform::lowercaseASCII;
using platform::uppercaseASCII;

TEST(ASCIICase, OnlyTheLettersAToZChange) {
    struct Row {
        const char* text;
        const char* lower;
        const char* upper;
    };
    const Row rows[] = {
        {"CLIP.AVI", "clip.avi", "CLIP.AVI"},
        {"DiVX", "divx", "DIVX"},
        {"TRIAL.iso", "trial.iso", "TRIAL.ISO"},
        {"ISO-8859-9", "iso-8859-9", "ISO-8859-9"},
        {"Content-Disposition", "content-disposition", "CONTENT-DISPOSITION"},
        {"shift_jis", "shift_jis", "SHIFT_JIS"},
        {"", "", ""},
        // Bytes of other letters stay: dotted and dotless i, German sharp s and umlauts.
        {"\xC4\xB0stanbul \xC4\xB1\xC3\x9F\xC3\x84", "\xC4\xB0stanbul \xC4\xB1\xC3\x9F\xC3\x84",
         "\xC4\xB0STANBUL \xC4\xB1\xC3\x9F\xC3\x84"},
        {"@[`{\x7F\xFF", "@[`{\x7F\xFF", "@[`{\x7F\xFF"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(lowercaseASCII(row.text), row.lower) << row.text;
        EXPECT_EQ(uppercaseASCII(row.text), row.upper) << row.text;
    }
    EXPECT_EQ(lowercaseASCII('I'), 'i');
    EXPECT_EQ(uppercaseASCII('i'), 'I');
}

TEST(ASCIICase, ComparisonIgnoresOnlyASCIICase) {
    struct Row {
        const char* a;
        const char* b;
        int order;  // the sign compareIgnoringASCIICase gives
    };
    const Row rows[] = {
        {"DIVX", "divx", 0},
        {"WWW-Authenticate", "www-authenticate", 0},
        {"Digest", "DIGEST", 0},
        {"file", "FILE", 0},
        {"avi", "avis", -1},
        {"AVIS", "avi", 1},
        {"Accept", "ACCEPT-RANGES", -1},
        {"b", "A", 1},
        {"_", "A", -1},  // after "Z" in ASCII, but before "a"
        {"\xC4\xB0", "i", 1},
        {"\xC4\xB1", "I", 1},
    };
    for (const Row& row : rows) {
        const int order = compareIgnoringASCIICase(row.a, row.b);
        EXPECT_EQ((order > 0) - (order < 0), row.order) << row.a << " / " << row.b;
        EXPECT_EQ(equalsIgnoringASCIICase(row.a, row.b), row.order == 0) << row.a << " / " << row.b;
    }
}
