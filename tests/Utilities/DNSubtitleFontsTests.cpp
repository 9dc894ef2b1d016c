/*
 * Checks that a subtitle language code leads to the right font and that this font, as shipped, can
 * draw the language. DNSubtitleFontPath is compared with a path in the main bundle's fonts folder,
 * then the copy in the test bundle is handed to fontconfig's fc-query, whose language list must
 * contain the expected name. The lists are cached by path, since a few fonts serve many codes.
 */
#include "Utilities/DNSubtitleFonts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/foundation/Bundle.h"

namespace {

// The languages fontconfig finds the glyphs for in a font file: "el|en|ja|ko|ru|th|zh-cn ...".
std::set<std::string> languagesCoveredBy(const std::string& fontPath) {
    static std::map<std::string, std::set<std::string>> cache;
    if (auto found = cache.find(fontPath); found != cache.end()) return found->second;
    std::set<std::string> languages;
    // fc-query prints its language list once for each face in the file; the final bar keeps the
    // lists of neighbouring faces apart, so they merge into one set.
    std::string command = "fc-query --format '%{lang}|' '" + fontPath + "' 2>/dev/null";
    // If the command cannot be run, the set stays empty and the glyph check fails for that font.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::string output;
        char chunk[4096];
        while (std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
        ::pclose(pipe);
        std::istringstream list(output);
        for (std::string language; std::getline(list, language, '|');) languages.insert(language);
    }
    return cache[fontPath] = languages;
}

TEST(DNSubtitleFontPath, GivesEachLanguageAShippedFontWithItsGlyphs) {
    struct Case {
        const char* code;
        const char* font;
        const char* glyphs;  // fontconfig's name of the language whose glyphs the font must have
    };
    // Case is ignored and a region may follow a hyphen or an underscore, as in "ko_KR". Plain "zh"
    // counts as simplified Chinese. Unknown codes get the Latin font, and so does "thai", so
    // matching on the first two letters would be wrong.
    const Case cases[] = {
        {"zh-Hant", kDNSubtitleFontCJK, "zh-tw"}, {"ZH-HANT", kDNSubtitleFontCJK, "zh-tw"},
        {"zh-hant", kDNSubtitleFontCJK, "zh-tw"}, {"zh-Hans", kDNSubtitleFontCJK, "zh-cn"},
        {"zh", kDNSubtitleFontCJK, "zh-cn"},      {"chi", kDNSubtitleFontCJK, "zh-cn"},
        {"ja", kDNSubtitleFontCJK, "ja"},         {"jpn", kDNSubtitleFontCJK, "ja"},
        {"ko", kDNSubtitleFontCJK, "ko"},         {"ko_KR", kDNSubtitleFontCJK, "ko"},
        {"th", kDNSubtitleFontThai, "th"},        {"TH", kDNSubtitleFontThai, "th"},
        {"tha", kDNSubtitleFontThai, "th"},       {"el", kDNSubtitleFontLatin, "el"},
        {"ru", kDNSubtitleFontLatin, "ru"},       {"uk", kDNSubtitleFontLatin, "uk"},
        {"en", kDNSubtitleFontLatin, "en"},       {"fr", kDNSubtitleFontLatin, "fr"},
        {"de", kDNSubtitleFontLatin, "de"},       {"it", kDNSubtitleFontLatin, "it"},
        {"pt-BR", kDNSubtitleFontLatin, "pt"},    {"es", kDNSubtitleFontLatin, "es"},
        {"pl", kDNSubtitleFontLatin, "pl"},       {"vi", kDNSubtitleFontLatin, "vi"},
        {"", kDNSubtitleFontLatin, "en"},         {"xx", kDNSubtitleFontLatin, "en"},
        {"thai", kDNSubtitleFontLatin, "en"},
    };
    const std::string fontsFolder = platform::Bundle::main().resourcePath() + "/fonts/";
    // The fonts the build copied into the bundle; the main bundle is this test tree's bundle under
    // CTest and may be elsewhere when the program is started by hand.
    const std::string shippedFonts = std::string(VANTREL_TEST_BUNDLE_DIR) + "/Contents/Resources/fonts/";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("language \"") + c.code + "\"");
        EXPECT_EQ(DNSubtitleFontPath(c.code), fontsFolder + c.font);
        const std::string shipped = shippedFonts + c.font;
        struct stat info {};
        // Stops the test here, because fc-query's error output is discarded and a missing file
        // would look like missing glyphs.
        ASSERT_EQ(::stat(shipped.c_str(), &info), 0) << shipped << " was not copied into the bundle";
        EXPECT_EQ(languagesCoveredBy(shipped).count(c.glyphs), 1u)
            << c.font << " lacks the glyphs of " << c.glyphs;
    }
}

}  // namespace
