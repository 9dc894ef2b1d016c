// platform::Locale: the user's language choice, read from the environment (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG) on every call. Safe on any thread.
#pragma once

#include <string>
#include <vector>

namespace platform {

class Locale {
public:
    // Languages in the spelling of the resource folders ("de", "zh-Hans", "pt-BR"), most wanted
    // first, without repeats. "en" is added at the end unless the user already chose it.
    // Malformed entries are skipped.
    static std::vector<std::string> preferredLanguages();
    // The user's locale as language and region, "de_DE"; "en_US" for the C locale or when unset.
    static std::string currentLocaleIdentifier();
};

}  // namespace platform
