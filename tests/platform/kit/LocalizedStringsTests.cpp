#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/kit/LocalizedStrings.h"
#include "support/TestEnvironment.h"

using namespace platform;

namespace {

TEST(KitLocalizedStrings, ParsesTheTableFormat) {
    struct Case {
        const char* text;
        std::map<std::string, std::string> entries;
        bool damaged;
    };
    const Case cases[] = {
        {"\"Open\" = \"\xC3\x96"
         "ffnen\";",
         {{"Open",
           "\xC3\x96"
           "ffnen"}},
         false},
        {"/* a comment */\n// another\n\"A\" = \"B\";\n\"C\"=\"D\" ;", {{"A", "B"}, {"C", "D"}}, false},
        {"\"Say \\\"hi\\\"\\n\" = \"\\U00e9\\t\\\\\";", {{"Say \"hi\"\n", "\xC3\xA9\t\\"}}, false},
        {"\"Couldn't convert  to int\" = \"x\";", {{"Couldn't convert  to int", "x"}}, false},
        {"key = value;", {{"key", "value"}}, false},
        {"\"Only key\";", {{"Only key", "Only key"}}, false},
        {"\"A\" = \"B\";\n\"C\" = \"D\"\n\"E\" = \"F\";", {{"A", "B"}}, true},  // ';' missing
        {"\"A\" = \"B\"; /* open", {{"A", "B"}}, true},
        {"\"A\" = \"unterminated", {}, true},
        {"", {}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const StringsTable table = LocalizedStrings::parse(k.text);
        EXPECT_EQ(table.entries, k.entries);
        EXPECT_EQ(!table.error.empty(), k.damaged) << table.error;
    }
    EXPECT_EQ(LocalizedStrings::parse("\"A\" = \"B\";\n\"C\" = \"D\"\n").error, "line 3: ';' is missing");
}

TEST(KitLocalizedStrings, LooksUpThePreferredLanguagesAndFallsBackToTheKey) {
    const std::string root = vantrel::testing::makeTempFolder("bundle");
    const std::string resources = root + "/Contents/Resources/";
    vantrel::testing::writeFile(resources + "de.lproj/Localizable.strings", "\"Cancel\" = \"Abbrechen\";\n");
    vantrel::testing::writeFile(resources + "pt.lproj/Localizable.strings",
                                "\"Cancel\" = \"Cancelar\";\n\"OK\" = \"Ok\";");
    // UTF-16 with a byte-order mark, as some tools write them.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("\"OK\" = \"Fine\";")) {
        utf16 += c;
        utf16 += '\0';
    }
    vantrel::testing::writeFile(resources + "fr.lproj/Localizable.strings", utf16);
    const Bundle bundle(root);

    LocalizedStrings::setPreferredLanguages({"de"});
    EXPECT_EQ(LocalizedStrings::localizedString("Cancel", "Localizable", bundle), "Abbrechen");
    EXPECT_EQ(LocalizedStrings::localizedString("Untranslated", "Localizable", bundle), "Untranslated");
    EXPECT_EQ(LocalizedStrings::localizedString("Cancel", "Missing", bundle), "Cancel");
    LocalizedStrings::setPreferredLanguages({"pt-BR"});
    EXPECT_EQ(LocalizedStrings::localizedString("Cancel", "Localizable", bundle), "Cancelar");
    // A key missing from the first language comes from the next one that has it.
    LocalizedStrings::setPreferredLanguages({"de", "fr"});
    EXPECT_EQ(LocalizedStrings::localizedString("OK", "Localizable", bundle), "Fine");
    // English before the others: the keys are its texts.
    LocalizedStrings::setPreferredLanguages({"en", "de"});
    EXPECT_EQ(LocalizedStrings::localizedString("Cancel", "Localizable", bundle), "Cancel");

    // The interface is in the first preferred language that has a table, else in English.
    const struct {
        std::vector<std::string> preferred;
        const char* shown;
    } interfaces[] = {{{"de"}, "de"},       {{"pl", "de"}, "de"}, {{"pl"}, "en"},
                      {{"en", "de"}, "en"}, {{"pt-BR"}, "pt-BR"}, {{"fr", "de"}, "fr"}};
    for (const auto& c : interfaces) {
        LocalizedStrings::setPreferredLanguages(c.preferred);
        EXPECT_EQ(LocalizedStrings::interfaceLanguage(bundle), c.shown) << "first preferred " << c.preferred[0];
    }
    LocalizedStrings::setPreferredLanguages({});
    LocalizedStrings::resetCache();
}

// Numbers that come from files and engines ("29.97") are shown with the interface language's mark
// and the decimals they have, and what was shown goes back to the point; words, ratios and numbers
// with grouping or a sign the program never writes pass unchanged both ways.
TEST(KitLocalizedStrings, DecimalTextsFollowTheInterfaceLanguageAndGoBackToThePoint) {
    struct Row {
        const char* language;
        const char* portable;
        const char* shown;
    };
    const Row rows[] = {
        {"en", "29.97", "29.97"},  {"de", "29.97", "29,97"},     {"fr", "23.976", "23,976"},
        {"de", "25", "25"},        {"de", "2.40", "2,40"},       {"de", "-0.5", "-0,5"},
        {"ja", "29.97", "29.97"},  {"de", "keep origin", "keep origin"},
        {"de", "16:9", "16:9"},    {"de", "29.", "29."},
        {"de", ".5", ".5"},        {"de", "1.2.3", "1.2.3"},     {"de", "", ""},
        {"de", " 25.5", " 25.5"},  {"de", "+2.5", "+2.5"},       {"de", "2.5 s", "2.5 s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.language) + " \"" + row.portable + "\"");
        LocalizedStrings::setPreferredLanguages({row.language});
        EXPECT_EQ(localizedDecimalText(row.portable), row.shown);
        EXPECT_EQ(portableDecimalText(row.shown), row.portable);
    }
    // A comma is no mark of the program's own numbers; typed, either mark reads back as the point.
    EXPECT_EQ(localizedDecimalText("1,500"), "1,500");
    LocalizedStrings::setPreferredLanguages({"en"});
    EXPECT_EQ(portableDecimalText("29,97"), "29.97");
    LocalizedStrings::setPreferredLanguages({});
}

}  // namespace
