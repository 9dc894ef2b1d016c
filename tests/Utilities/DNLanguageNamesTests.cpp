/*
 * Checks the lookup from language codes to English names and back, first on chosen codes and then
 * on each row of the two tables behind it. The table check covers the strict order that a
 * bisection depends on, and then runs the lookup itself on the same rows. Names are compared
 * letter by letter, so a changed spelling in a table needs the same change here.
 */
#include "Utilities/DNLanguageNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "Utilities/DNLanguageTables.h"

namespace {

// Building a std::string from a null pointer is undefined, so a code without a name is shown as
// "<NULL>".
std::string nameOf(const char* code) {
    const char* name = DNLanguageNameForCode(code);
    return name ? name : "<NULL>";
}

TEST(DNLanguageNameForCode, AnswersTheListedCases) {
    struct Case {
        const char* code;
        const char* name;
    };
    // Two-letter codes match in any letter case. A code longer than three letters is not refused
    // for its length, as "engl" shows, while one letter or none gives no name.
    const Case cases[] = {
        {"en", "English"},
        {"EN", "English"},
        {"eN", "English"},
        {"eng", "English"},
        {"ENG", "<NULL>"},  // three-letter codes are matched as written, in lower case only
        {"engl", "English"},
        {"e", "<NULL>"},
        {"", "<NULL>"},
        {"he", "<NULL>"},
        {"iw", "Hebrew"},
        {"zxx", "No linguistic content"},
        {"SG", "Sangro"},
        {"te", "Tegulu"},
        {"su", "Sudanese"},
        {"zu", "Zulu"},
        {"aa", "Afar"},
        {"xx", "<NULL>"},
        {"e1", "<NULL>"},
        {"afa", "Afro-Asiatic"},
        {"bnt", "Bantu"},
        {"sla", "Slavic"},
        {"tut", "Altaic"},
        {"crp", "Creoles and pidgins"},
        {"sgn", "Sign Languages"},
        {"alg", "Algonquian languages"},
        {"apa", "Apache languages"},
        {"vol", "Volap\xC3\xBCk"},
        {"nob", "Norwegian Bokmal"},
        {"ell", "Modern Greek"},
        {"gre", "Modern Greek"},
        {"grc", "Ancient Greek"},
        {"khm", "Central Khmer"},
        {"chi", "Chinese"},
        {"zho", "Chinese"},
        {"fre", "French"},
        {"fra", "French"},
        {"ger", "German"},
        {"deu", "German"},
        {"scc", "Serbian"},
        {"scr", "Croatian"},
        {"mol", "Moldavian"},
        {"mis", "Uncoded languages"},
        {"mul", "Multiple languages"},
        {"und", "Undetermined"},
        {"aar", "Afar"},
        {"zza", "Zaza"},
        {"qaa", "<NULL>"},
        {"qtz", "<NULL>"},  // the local-use range has no rows
        {"ang", "Old English"},
        {"nbl", "South Ndebele"},
        {"tog", "Tonga (Nyasa)"},
        {"ton", "Tonga (Tonga Islands)"},
        {"ina", "Interlingua"},
        {"cpe", "Creoles and pidgins, English based"},
        {"jpn", "Japanese"},
        {"kor", "Korean"},
        {"tha", "Thai"},
        {"rus", "Russian"},
    };
    for (const Case& c : cases) EXPECT_EQ(nameOf(c.code), c.name) << "code \"" << c.code << "\"";
    EXPECT_EQ(DNLanguageNameForCode(nullptr), nullptr);
    // The way back answers in lower case, although the two-letter table stores its codes in upper
    // case. An unknown name gives an empty string, not null.
    EXPECT_EQ(DNLanguageCodeForName("Polish"), "pl");
    EXPECT_EQ(DNLanguageCodeForName("Cebuano"), "ceb");
    EXPECT_EQ(DNLanguageCodeForName("Polnisch"), "");
}

// Each code must have the given length and letter case and sort strictly after the one before it,
// which rules out duplicates as well as disorder.
void expectSearchableTable(const DNLanguageRow* rows, std::size_t count, std::size_t codeLength, bool upper) {
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].code);
        // A failed ASSERT leaves this helper but not the test that called it, so the other table
        // is still checked.
        ASSERT_EQ(std::strlen(rows[i].code), codeLength);
        for (const char* c = rows[i].code; *c; ++c) EXPECT_TRUE(upper ? std::isupper(*c) : std::islower(*c));
        EXPECT_NE(std::strlen(rows[i].name), 0u);
        if (i > 0) {
            EXPECT_LT(std::strcmp(rows[i - 1].code, rows[i].code), 0) << "after " << rows[i - 1].code;
        }
        // The bisection must find every row of the table, and the name must lead back to a code
        // of that name.
        EXPECT_EQ(DNLanguageNameForCode(rows[i].code), rows[i].name);
        // Compared as text because several codes can share a name: "chi" and "zho" are both
        // Chinese, so the way back may arrive at a different row.
        EXPECT_STREQ(DNLanguageNameForCode(DNLanguageCodeForName(rows[i].name).c_str()), rows[i].name);
    }
}

TEST(DNLanguageNameForCode, TablesAreCompleteSortedAndFindable) {
    // Exact counts, so adding or removing a row means changing these numbers too.
    EXPECT_EQ(kDNTwoLetterLanguageCount, 136u);
    EXPECT_EQ(kDNThreeLetterLanguageCount, 507u);
    expectSearchableTable(kDNTwoLetterLanguages, kDNTwoLetterLanguageCount, 2, true);
    expectSearchableTable(kDNThreeLetterLanguages, kDNThreeLetterLanguageCount, 3, false);
}

}  // namespace
