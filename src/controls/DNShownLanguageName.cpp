#include "controls/DNShownLanguageName.h"

#include "Utilities/DNLanguageNames.h"
#include "model/DNExtSubtitleFile.h"
#include "platform/kit/LocalizedStrings.h"

namespace {

bool isLowerCaseLetters(const std::string& text) {
    for (char c : text)
        if (c < 'a' || c > 'z') return false;
    return true;
}

// The English name the string tables are keyed by. Files write codes in lower case, two or three
// letters, with a region after them at times; the inspection's names start with a capital, so a
// name such as "Ewe" or "Ga" is never taken for a code.
std::string englishName(const std::string& language) {
    for (const DNExtSubtitleLanguage& known : DNExtSubtitleFile::extSubtitleLanguages())
        if (known.code == language) return known.englishName;
    const std::string primary = language.substr(0, language.find_first_of("-_"));
    if ((primary.size() == 2 || primary.size() == 3) && isLowerCaseLetters(primary))
        if (const char* name = DNLanguageNameForCode(primary.c_str())) return name;
    return language;
}

}  // namespace

std::string DNShownLanguageName(const std::string& language) {
    if (language.empty()) return language;
    return platform::localizedString(englishName(language));
}
