// The shipped tables of interface texts: each language's table parses, translates every text the
// sources look up, keeps the format specifiers and endings of its key, and reaches the bundle where
// the lookup reads it. The texts come from scripts/strings-keys, which is checked here as well.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/kit/LocalizedStrings.h"
#include "support/TestEnvironment.h"

namespace {

using platform::LocalizedStrings;
using platform::StringsTable;
using vantrel::testing::readFile;
using vantrel::testing::writeFile;

// The names are those of the .lproj folders. A new language is tested only once it is added here.
const std::vector<std::string> kLanguages = {"ja", "de",    "it",      "fr",     "es",
                                             "ko", "pt-PT", "zh-Hant", "zh-Hans"};

// Takes the folder above the tests' source folder. The path must not end in a slash: "/repo/tests"
// gives "/repo", but "/repo/tests/" would give "/repo/tests".
std::string repository() {
    return std::filesystem::path(VANTREL_TEST_SOURCE_DIR).parent_path().string();
}

// The source resources and the bundle share this layout, so the same function finds the table in
// both.
std::string tablePath(const std::string& resources, const std::string& language) {
    return resources + "/" + language + ".lproj/Localizable.strings";
}

// Reads and parses the file anew at each call, past the cache that the lookup keeps.
StringsTable sourceTable(const std::string& language) {
    return LocalizedStrings::parse(readFile(tablePath(repository() + "/resources", language)));
}

// Turns one printed line back into the key it stands for. A key with a line break in it arrives as
// one line holding a backslash and an n.
std::string unescaped(const std::string& line) {
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (line[i] != '\\' || i + 1 == line.size()) {
            text += line[i];
            continue;
        }
        // Stepping past the escaped character keeps it from being read again: two backslashes and
        // an n become one backslash and an n, not a line break. A character other than n, t or r
        // stands for itself, which covers quotes and backslashes.
        const char e = line[++i];
        text += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
    }
    return text;
}

// The keys the scanner prints for a source folder; its warnings go to the test's output.
std::vector<std::string> scannedKeys(const std::string& arguments = "") {
    // The arguments reach the shell unchanged, so a caller has to quote its paths.
    const std::string command =
        std::string(VANTREL_PYTHON3) + " '" + repository() + "/scripts/strings-keys' " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    // Closing the pipe also waits for the scanner and yields its exit status. A failure is
    // reported, yet the keys printed so far are still returned.
    EXPECT_EQ(pclose(pipe), 0) << command;
    std::vector<std::string> keys;
    size_t start = 0;
    // Only text closed by a line break counts as a key; a last line without one is dropped.
    for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        keys.push_back(unescaped(output.substr(start, end - start)));
    return keys;
}

// Lists the specifiers in the order they stand in the text: "%1$@ of %d" gives "%1$@" and "%d". A
// doubled percent sign is one match, so its second half cannot begin another. The last alternative
// catches a bare "%1" that no conversion letter follows.
std::vector<std::string> formatSpecifiers(const std::string& text) {
    static const std::regex specifier(
        R"(%(\d+\$)?[-+ #0]*(\d+|\*)?(\.(\d+|\*))?(hh|h|ll|l|L|q|j|z|t)?[@diouxXeEfFgGaAcsSp%]|%\d+)");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), specifier); it != std::sregex_iterator();
         ++it)
        found.push_back(it->str());
    return found;
}

// Compares bytes, which also works for endings of several bytes such as the one-character
// ellipsis. The length is checked first because the subtraction would wrap around for a text
// shorter than the ending.
bool endsWithAny(const std::string& text, std::initializer_list<const char*> endings) {
    for (std::string ending : endings)
        if (text.size() >= ending.size() &&
            text.compare(text.size() - ending.size(), ending.size(), ending) == 0)
            return true;
    return false;
}

// Lets a key such as "Name: " still count as ending in a colon.
std::string trimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(LocalizedTables, EachLanguageHasATableThatParses) {
    for (const std::string& language : kLanguages) {
        const StringsTable table = sourceTable(language);
        // The two checks are separate so that the message tells a damaged table from a missing or
        // empty one.
        EXPECT_EQ(table.error, "") << language << ".lproj/Localizable.strings is damaged";
        EXPECT_FALSE(table.entries.empty()) << language << ".lproj/Localizable.strings is missing or empty";
    }
}

TEST(LocalizedTables, EveryTableTranslatesEveryTextTheSourcesLookUp) {
    const std::vector<std::string> keys = scannedKeys();
    // With an empty list of keys the loops below would pass without checking anything, so the test
    // stops here unless a text known to be in the sources was found.
    ASSERT_NE(std::find(keys.begin(), keys.end(), "Cancel"), keys.end()) << "the scanner found no texts";
    for (const std::string& language : kLanguages) {
        const StringsTable table = sourceTable(language);
        for (const std::string& key : keys)
            EXPECT_TRUE(table.entries.count(key))
                << language << ".lproj/Localizable.strings lacks \"" << key << "\"";
    }
}

TEST(LocalizedTables, TranslationsKeepFormatSpecifiersAndEndings) {
    for (const std::string& language : kLanguages) {
        // The table is a temporary. Looping over its member directly keeps the whole table alive
        // until the loop ends.
        for (const auto& [key, text] : sourceTable(language).entries) {
            const std::string where = language + " \"" + key + "\" = \"" + text + "\"";
            EXPECT_FALSE(text.empty()) << where;
            // The formatters fill the specifiers in order, so the order must stay too.
            EXPECT_EQ(formatSpecifiers(text), formatSpecifiers(key)) << where;
            // The key is written with the plain colon, but a translation may use the full-width
            // one. Trailing blanks are ignored on both sides.
            if (endsWithAny(trimmedRight(key), {":"})) {
                EXPECT_TRUE(endsWithAny(trimmedRight(text), {":", "："})) << where << " drops the colon";
            }
            // Three dots and the single character count as the same ending, so a translation may
            // swap one for the other.
            if (endsWithAny(key, {"...", "…"})) {
                EXPECT_TRUE(endsWithAny(text, {"...", "…"})) << where << " drops the ellipsis";
            }
        }
    }
}

TEST(LocalizedTables, TheBundleCarriesTheTablesAndTheLookupReadsThem) {
    const platform::Bundle bundle(VANTREL_TEST_BUNDLE_DIR);
    for (const std::string& language : kLanguages) {
        const std::string copy = tablePath(bundle.resourcePath(), language);
        ASSERT_TRUE(std::filesystem::exists(copy)) << copy << " is not in the bundle";
        // Compares the files byte for byte, which catches a bundle built before the last change to
        // a table.
        EXPECT_EQ(readFile(copy), readFile(tablePath(repository() + "/resources", language)))
            << copy << " is stale";
        // Without this, a table kept from the language before could answer the lookup.
        LocalizedStrings::resetCache();
        LocalizedStrings::setPreferredLanguages({language});
        // The expected text comes from the source table, so a reworded translation needs no change
        // here.
        EXPECT_EQ(LocalizedStrings::localizedString("Cancel", "Localizable", bundle),
                  sourceTable(language).entries.at("Cancel"))
            << language;
    }
    // The preferred languages and the cache outlive this test; left alone, later tests would look
    // their texts up in the last language of the list.
    LocalizedStrings::setPreferredLanguages({});
    LocalizedStrings::resetCache();
}

// Every route by which a literal reaches the lookup, and literals that do not reach it.
TEST(StringsKeysScanner, FindsTextsReachingTheLookupByEveryRoute) {
    // A small source tree of its own keeps the expected list independent of the program's real
    // texts.
    const std::string root = vantrel::testing::makeTempFolder("scanner");
    writeFile(root + "/src/Names.h", R"(#pragma once
inline constexpr const char* kKeepValue = "keep me";
void showLabel(const std::string& text);  // translates its text
struct Skipped { std::string path; std::string reason; };
struct Loader { static constexpr const char* kTitle = "Qualified"; };
)");
    // Among the texts that must not be found are the commented one, the joined one, whose full
    // value is known only at run time, and the "a" and "b" that fill the path of Skipped, since
    // only its reason is looked up.
    writeFile(root + "/src/Panel.cpp", R"(#include "Names.h"
namespace {
std::string caption(const std::string& text, int width) { return localizedString(text); }
std::string row(int width, const std::string& title) { return caption(title, width); }
struct Group { int id; const char* heading; };
constexpr Group kGroups[] = {{1, "First Group"}, {2, "Second " "Group"}};
}
void build(bool on, const Value& preset) {
    platform::localizedString("Direct");  // "Commented" is no key
    localizedString(on ? "On" : "Off");
    row(10, "Through two helpers");
    const char* key = on ? "Local A" : "Local B";
    localizedString(key);
    localizedString(kKeepValue);
    for (const Group& group : kGroups) localizedString(group.heading);
    localizedString(preset["PresetName"].toString());
    localizedString("Joined " + std::to_string(1));
    auto label = [](const std::string& words, int size) { return localizedString(words); };
    label("From a lambda", 3);
    sheets_->setProgressMessage("Loading %@", name);
    showLabel("Declared in a header");
    localizedString(Loader::kTitle);
}
Skipped check(int n) {
    if (n) return {"a", "is odd"};
    return {"b", ""};
}
void note(Skipped& s) { s.reason = "is even"; }
std::string list(const Skipped& s, const std::function<std::string(const std::string&)>& translate) {
    return translate(s.reason) + translate("and more");
}
void show(const Skipped& s) { list(s, [](const std::string& text) { return localizedString(text); }); }
)");
    // This caption has the name of the one in Panel.cpp but returns its text untranslated. The
    // scanner must therefore tell the helpers in an unnamed namespace apart by file, or "Not
    // translated here" and "Nor here" would be listed.
    writeFile(root + "/src/Other.cpp", R"(
void showLabel(const std::string& text) { draw(localizedString(text)); }
std::string caption(const std::string& text, int width) { return text; }
void other() { caption("Not translated here", 1); row(1, "Nor here"); }
)");
    // Panel.cpp looks up the value stored under PresetName, so the string "Wide Preset" is the key
    // to find and not the word PresetName.
    writeFile(root + "/resources/presets.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><dict><key>PresetName</key><string>Wide Preset</string></dict></array></plist>
)");
    // Sorted by byte value, with capitals before small letters, which is why "and more" follows
    // "Wide Preset".
    const std::vector<std::string> expected = {"Declared in a header",
                                               "Direct",
                                               "First Group",
                                               "From a lambda",
                                               "Loading %@",
                                               "Local A",
                                               "Local B",
                                               "Off",
                                               "On",
                                               "Qualified",
                                               "Second Group",
                                               "Through two helpers",
                                               "Wide Preset",
                                               "and more",
                                               "is even",
                                               "is odd",
                                               "keep me"};
    // Comparing the whole list fails on a text too many as well as on a missing one.
    EXPECT_EQ(scannedKeys("--sources '" + root + "/src' --resources '" + root + "/resources'"), expected);
}

}  // namespace
