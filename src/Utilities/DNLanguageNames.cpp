#include "Utilities/DNLanguageNames.h"

#include <cstring>
#include <string>

#include "Utilities/DNLanguageTables.h"
#include "platform/foundation/ASCIICase.h"

namespace {

const char* search(const DNLanguageRow* rows, std::size_t count, const char* key) {
    std::size_t lo = 0;
    std::size_t hi = count;
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        int order = std::strcmp(key, rows[mid].code);
        if (order == 0) return rows[mid].name;
        if (order < 0) {
            hi = mid;
        } else {
            if (hi - lo < 2) return nullptr;
            lo = mid;
        }
    }
    return nullptr;
}

// The position of the first row of a name; `count` when none has it.
std::size_t rowNamed(const DNLanguageRow* rows, std::size_t count, const char* name) {
    std::size_t i = 0;
    while (i < count && std::strcmp(rows[i].name, name) != 0) ++i;
    return i;
}

// The settings' names of the preferred sound language that are no English names: those the
// settings store and those the preferences sheet shows.
struct OwnName {
    const char* own;
    const char* english;
};
constexpr OwnName kOwnNames[] = {
    {"Deutsch", "German"},       {"Francais", "French"},  {"Français", "French"},
    {"française", "French"},     {"Espanol", "Spanish"},  {"Español", "Spanish"},
    {"Italiano", "Italian"},     {"italiana", "Italian"}, {"Portugues", "Portuguese"},
    {"Português", "Portuguese"}, {"中文", "Chinese"},     {"한국어", "Korean"},
    {"Русский", "Russian"},      {"ภาษาไทย", "Thai"},     {"日本語", "Japanese"},
};

// The English name of a language in any of the forms above, lower-cased; the text lower-cased
// when it is none of them.
std::string englishName(const std::string& language) {
    const std::string lower = platform::lowercaseASCII(language);
    for (const OwnName& name : kOwnNames)
        if (lower == platform::lowercaseASCII(name.own)) return platform::lowercaseASCII(name.english);
    // A short English name ("Ewe") is a name, not a code.
    if ((lower.size() == 2 || lower.size() == 3) && DNLanguageCodeForName(language).empty())
        if (const char* named = DNLanguageNameForCode(lower.c_str())) return platform::lowercaseASCII(named);
    return lower;
}

}  // namespace

bool DNIsPreferredLanguage(const std::string& trackLanguage, const std::string& preferred) {
    return !trackLanguage.empty() && englishName(trackLanguage) == englishName(preferred);
}

const char* DNLanguageNameForCode(const char* code) {
    if (!code) return nullptr;
    char key[4] = {};
    std::strncpy(key, code, 3);
    switch (std::strlen(key)) {
        case 2:
            for (char& c : key) {
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            }
            return search(kDNTwoLetterLanguages, kDNTwoLetterLanguageCount, key);
        case 3:
            // Only lower-case three-letter codes are found, as media files write them.
            return search(kDNThreeLetterLanguages, kDNThreeLetterLanguageCount, key);
        default:
            return nullptr;
    }
}

std::string DNLanguageCodeForName(const std::string& name) {
    const std::size_t two = rowNamed(kDNTwoLetterLanguages, kDNTwoLetterLanguageCount, name.c_str());
    if (two < kDNTwoLetterLanguageCount) {
        return platform::lowercaseASCII(kDNTwoLetterLanguages[two].code);
    }
    const std::size_t three = rowNamed(kDNThreeLetterLanguages, kDNThreeLetterLanguageCount, name.c_str());
    return three < kDNThreeLetterLanguageCount ? kDNThreeLetterLanguages[three].code : std::string();
}
