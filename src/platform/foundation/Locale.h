// platform::Locale: the user's language choice, read from the environment (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG) on every call. Safe on any thread.
#pragma once

#include <optional>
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

    // Numbers with decimals, the one place that writes and reads them for people. The decimal
    // mark of a language in the resource folders' spelling ("," for "de" and "fr", "." for "en"
    // and for a language the system does not know).
    static std::string decimalSeparator(const std::string& language);
    // The number with exactly `fractionDigits` decimals and the language's mark, without
    // grouping: "2,0" in German.
    static std::string formattedDecimal(double value, int fractionDigits, const std::string& language);
    // A typed number, whichever mark it has: "2,5" and "2.5" are both 2.5, as is " 2.5 ". A text
    // that is no plain finite number (several marks, grouping, letters, an exponent) is nothing.
    static std::optional<double> decimalFromString(const std::string& text);

    // Language names, from the system's locale data. The name of a language code, two or three
    // letters ("pl", "pol", "ger", "deu", "iw"), in a language of the resource folders' spelling,
    // capitalised as a menu item names it ("Japonais" in French); empty for a code the data does
    // not name ("qaa").
    static std::string languageName(const std::string& code, const std::string& inLanguage);
    // The code of a language by the English name the locale data gives it ("Cantonese" is "yue");
    // empty when no language is so named.
    static std::string languageCodeOfEnglishName(const std::string& name);

    // Numbers that pass between this program, its engines and their files (arguments, commands,
    // filter graphs, probe output, manifests, settings) go through the C library's conversions,
    // which follow the numeric category of the C locale. The application objects take the
    // person's locale for every category, so "2.5" would be written "2,5" and "2.5" read as 2 on
    // a German or French desktop; this puts the numeric category back to "C". Numbers shown to
    // people are written by formattedDecimal in the interface language. Call it on the main
    // thread, before other threads convert numbers.
    static void keepProgramNumbersPortable();
};

}  // namespace platform
