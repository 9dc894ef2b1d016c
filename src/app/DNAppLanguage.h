// The interface language, chosen before any window exists: the user's saved choice
// ("kAppCustomizeLanguage", "Default" to follow the desktop) decides the language list kept under
// "AppleLanguages", and the texts are then looked up in that language.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {
class UserDefaults;
}

// What the saved choice asks to do with the stored language list.
struct DNAppLanguageDecision {
    enum class Write { Nothing, Remove, RemoveThenEnglish, Store };
    Write write = Write::Nothing;
    // The list stored for Write::Store.
    std::vector<std::string> stored;
};

// The eleven codes of the Language menu, "Default" first.
const std::vector<std::string>& DNInterfaceLanguageCodes();
bool DNIsInterfaceLanguageCode(const std::string& code);

// `saved` is the saved code, `firstPreferred` the desktop's first language (as a table code, e.g.
// "de" for de_DE, "zh-Hant" for zh_TW), `currentList` the stored "AppleLanguages".
DNAppLanguageDecision DNDecideAppLanguage(const std::string& saved, const std::string& firstPreferred,
                                          const std::vector<std::string>& currentList);

// Applies the decision to the defaults and makes the looked-up texts follow the result.
void DNSetupAppLanguage(platform::UserDefaults& defaults);
void DNSetupAppLanguage();

// The language the interface shows after the setup: the stored list's first entry, else the
// desktop's language when it is one of the codes, else "en".
std::string DNCurrentInterfaceLanguage(platform::UserDefaults& defaults);

// The name of the code's language written in that language ("Deutsch" for "de").
std::string DNLanguageNativeName(const std::string& code);
