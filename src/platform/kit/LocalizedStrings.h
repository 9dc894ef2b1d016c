// platform::LocalizedStrings: the program's translated texts. A table is the file
// Resources/<language>.lproj/<table>.strings of a bundle, made of lines such as
//     "Open File" = "Datei öffnen";
// with the English text as the key. Lookups try the preferred languages in order and fall back
// to the key, so English needs no table. Tables are read once and kept. Safe on any thread.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/foundation/Forward.h"

namespace platform {

struct StringsTable {
    std::map<std::string, std::string> entries;
    // Empty when the whole text was read; otherwise what was wrong and on which line. The
    // entries before the fault are kept.
    std::string error;
};

class LocalizedStrings {
public:
    // Parses the text of a .strings file: UTF-8, or UTF-16 with a byte-order mark.
    static StringsTable parse(const std::string& bytes);

    static std::string localizedString(const std::string& key, const std::string& table = "Localizable");
    static std::string localizedString(const std::string& key, const std::string& table,
                                       const Bundle& bundle);

    // Replaces the languages taken from the environment, for a choice the user made inside the
    // program; an empty list returns to the environment's.
    static void setPreferredLanguages(std::vector<std::string> languages);
    static std::vector<std::string> preferredLanguages();
    // The language the bundle's texts are shown in (the main bundle's when none is given): the first preferred language that has
    // a Localizable table ("de", "pt-PT"), or "en" when English comes first or none has one.
    static std::string interfaceLanguage();
    static std::string interfaceLanguage(const Bundle& bundle);

    // Forgets the tables read so far (after resources changed).
    static void resetCache();
};

// The translation of an English text from the main bundle's Localizable table.
inline std::string localizedString(const std::string& key) {
    return LocalizedStrings::localizedString(key);
}

// A number with `fractionDigits` decimals as the interface language writes it: "2.0" in English,
// "2,0" in German and French. What people type back is read with Locale::decimalFromString.
std::string localizedDecimal(double value, int fractionDigits);

// A number as the program, its engines and its files write it ("29.97", "2.40") as the interface
// language writes it, with the decimals it has: "29,97" in German. A text that is not such a plain
// number (a word, a ratio, a number with grouping or a comma) is shown as it is.
std::string localizedDecimalText(const std::string& portable);
// The reverse, for what localizedDecimalText showed or a person typed: "29,97" and "29.97" both
// give "29.97", with the decimals as written. A text that is not a plain number is left as it is.
std::string portableDecimalText(const std::string& shown);

}  // namespace platform
