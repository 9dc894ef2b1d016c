#include "controls/DNShownLanguageName.h"

#include "Utilities/DNLanguageNames.h"
#include "model/DNExtSubtitleFile.h"
#include "platform/foundation/Locale.h"
#include "platform/kit/LocalizedStrings.h"

namespace {

bool isLowerCaseLetters(const std::string& text) {
    for (char c : text)
        if (c < 'a' || c > 'z') return false;
    return true;
}

// The code of the language. Files write codes in lower case, two or three letters, with a region
// after them at times; the inspection's names start with a capital, so a name such as "Ewe" or
// "Ga" is never taken for a code. Empty for a text that is neither.
std::string languageCode(const std::string& language) {
    const std::string primary = language.substr(0, language.find_first_of("-_"));
    if ((primary.size() == 2 || primary.size() == 3) && isLowerCaseLetters(primary)) return primary;
    std::string code = DNLanguageCodeForName(language);
    return code.empty() ? platform::Locale::languageCodeOfEnglishName(language) : code;
}

}  // namespace

std::string DNShownLanguageName(const std::string& language) {
    if (language.empty()) return language;
    // The languages of the subtitle-file menu are named as the menu names them.
    for (const DNExtSubtitleLanguage& known : DNExtSubtitleFile::extSubtitleLanguages())
        if (known.code == language || known.englishName == language)
            return platform::localizedString(known.englishName);
    const std::string code = languageCode(language);
    if (code.empty()) return language;
    std::string name = platform::Locale::languageName(code, platform::LocalizedStrings::interfaceLanguage());
    if (!name.empty()) return name;
    const char* english = DNLanguageNameForCode(code.c_str());
    return english ? english : language;
}
