/*
 * Chooses a subtitle font in two steps: the language code is cut to its lower-case primary part,
 * which is then looked up in short lists, with the Latin font as the answer when neither list has
 * it.
 */
#include "Utilities/DNSubtitleFonts.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/foundation/Bundle.h"

const char* const kDNSubtitleFontLatin = "DejaVuSans.ttf";
const char* const kDNSubtitleFontCJK = "wqy-microhei.ttc";
const char* const kDNSubtitleFontThai = "Loma.ttf";

namespace {

std::string primaryLanguage(const std::string& code) {
    // "zh-Hant" gives "zh" and "pt_BR" gives "pt"; without a separator the search returns npos and
    // substr keeps the whole code.
    std::string language = code.substr(0, code.find_first_of("-_"));
    for (char& c : language) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return language;
}

const char* fontForLanguage(const std::string& language) {
    static constexpr std::string_view cjk[] = {"zh", "ja", "ko", "chi", "zho", "jpn", "kor"};
    static constexpr std::string_view thai[] = {"th", "tha"};
    if (std::ranges::find(cjk, language) != std::end(cjk)) return kDNSubtitleFontCJK;
    if (std::ranges::find(thai, language) != std::end(thai)) return kDNSubtitleFontThai;
    return kDNSubtitleFontLatin;
}

}  // namespace

std::string DNSubtitleFontPath(const std::string& languageCode) {
    std::string language = primaryLanguage(languageCode);
    return platform::Bundle::main().resourcePath() + "/fonts/" + fontForLanguage(language);
}
