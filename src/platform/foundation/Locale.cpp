/*
 * Derives the user's languages and locale from environment variables, converts decimal numbers to
 * and from text, and names languages through ICU. Locale names pass through parse, which splits or
 * refuses them; preferredLanguages then maps the parts to resource names, while
 * currentLocaleIdentifier joins them again with underscores. ICU answers are kept for the life of
 * the process: decimalSeparator and languageName fill mutex-guarded maps, and
 * languageCodeOfEnglishName builds its reverse table once.
 */
#include "platform/foundation/Locale.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locdspnm.h>
#include <unicode/locid.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "platform/foundation/ASCIICase.h"

namespace platform {

namespace {

struct Parts {
    std::string language;  // lower case, two or three letters; "C" for the C/POSIX locale
    std::string script;    // "Hant", "Latn" ...
    std::string region;    // upper case: "DE", "419"
};

// The cast matters because the ctype functions are undefined for negative char values, which UTF-8
// bytes can be. Empty text fails, so an empty field never passes as letters or digits.
bool allOf(std::string_view text, int (*test)(int)) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [&](char c) { return test(static_cast<unsigned char>(c)); });
}

// Splits "de_DE.UTF-8@euro", "zh-Hant-TW" or "C.UTF-8". These names end up in resource paths, so
// anything that is not plainly a language tag is refused.
std::optional<Parts> parse(std::string_view name) {
    // Drops the encoding and modifier before anything is compared, so "C.UTF-8" is recognised as
    // "C" and "de_DE.UTF-8@euro" becomes "de_DE". With neither mark present, npos keeps the whole
    // name.
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") return Parts{"C", {}, {}};

    std::vector<std::string_view> fields;
    // Pushes at least one field even for an empty name, so fields[0] below always exists. "de_"
    // gives "de" and "", and the empty region is then refused.
    while (true) {
        std::size_t cut = name.find_first_of("_-");
        fields.push_back(name.substr(0, cut));
        if (cut == std::string_view::npos) break;
        name.remove_prefix(cut + 1);
    }
    if (fields[0].size() < 2 || fields[0].size() > 3 || !allOf(fields[0], isalpha)) return std::nullopt;
    Parts parts{lowercaseASCII(fields[0]), {}, {}};
    std::size_t next = 1;
    // Length tells a script from a region: in "zh-hant-tw" the four letters become script "Hant"
    // and "tw" becomes region "TW", while in "de-DE" this step is skipped.
    if (next < fields.size() && fields[next].size() == 4 && allOf(fields[next], isalpha)) {
        parts.script = uppercaseASCII(fields[next].substr(0, 1)) + lowercaseASCII(fields[next].substr(1));
        ++next;
    }
    if (next < fields.size()) {
        std::string_view region = fields[next];
        bool letters = region.size() == 2 && allOf(region, isalpha);
        bool digits = region.size() == 3 && allOf(region, isdigit);
        if (!letters && !digits) return std::nullopt;
        parts.region = uppercaseASCII(region);
        ++next;
    }
    // Leftover fields refuse the whole name rather than being ignored: "de-DE-1996" gives nothing.
    if (next != fields.size()) return std::nullopt;
    return parts;
}

// An explicit script outranks the region for Chinese: "zh_HK" gives zh-Hant, but "zh-Hans-HK"
// gives zh-Hans, as does plain "zh". Portuguese without a region counts as pt-PT. Other languages
// lose script and region, so "de_AT" gives "de".
std::string resourceLanguage(const Parts& parts) {
    if (parts.language == "C") return "en";
    if (parts.language == "zh") {
        bool traditional =
            parts.script == "Hant" ||
            (parts.script.empty() && (parts.region == "TW" || parts.region == "HK" || parts.region == "MO"));
        return traditional ? "zh-Hant" : "zh-Hans";
    }
    if (parts.language == "pt") return parts.region == "BR" ? "pt-BR" : "pt-PT";
    return parts.language;
}

// The view points into the environment itself, so it must be used before anything changes that
// variable. An unset variable and an empty one look the same to callers.
std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// The one locale in force for messages: the first of LC_ALL, LC_MESSAGES, LANG that is set.
std::string_view singleLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string_view value = environment(name);
        if (!value.empty()) return value;
    }
    return {};
}

// The name of a language code in a language, as a menu item; empty where the data has none.
// A code of letters only: ICU reads anything else as a tag with more parts.
std::string displayedLanguage(const std::string& code, const std::string& inLanguage) {
    if (code.empty() || !allOf(code, isalpha)) return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(inLanguage, status);
    if (U_FAILURE(status)) return {};
    // UDISPCTX_NO_SUBSTITUTE makes ICU give no name for a code it has no data on, instead of
    // echoing the code; the text then stays empty, which callers take as unknown.
    UDisplayContext contexts[] = {UDISPCTX_CAPITALIZATION_FOR_UI_LIST_OR_MENU, UDISPCTX_NO_SUBSTITUTE};
    const std::unique_ptr<icu::LocaleDisplayNames> names(
        icu::LocaleDisplayNames::createInstance(locale, contexts, 2));
    if (!names) return {};
    icu::UnicodeString name;
    names->languageDisplayName(code.c_str(), name);
    std::string text;
    name.toUTF8String(text);
    return text;
}

}  // namespace

std::vector<std::string> Locale::preferredLanguages() {
    std::vector<std::string> result;
    // Duplicates are judged after mapping to resource names, so "de_AT" and "de_DE" yield one "de"
    // at the earlier position. Names that parse refuses are skipped.
    auto add = [&](std::string_view name) {
        std::optional<Parts> parts = parse(name);
        if (!parts) return;
        std::string language = resourceLanguage(*parts);
        if (std::find(result.begin(), result.end(), language) == result.end()) result.push_back(language);
    };

    // The colon-separated list ranks ahead of the single locale: LANGUAGE="pt_BR:de" with
    // LANG="de_DE.UTF-8" gives pt-BR, de, en.
    std::string_view list = environment("LANGUAGE");
    while (!list.empty()) {
        std::size_t colon = list.find(':');
        add(list.substr(0, colon));
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    add(singleLocale());

    // Every resource exists in English, so it is the last resort; a user who put English before
    // other languages keeps that order.
    if (std::find(result.begin(), result.end(), "en") == result.end()) result.push_back("en");
    return result;
}

std::string Locale::currentLocaleIdentifier() {
    std::optional<Parts> parts = parse(singleLocale());
    // An unset locale arrives as empty text, which parse refuses, so it falls back to en_US just
    // like "C". A name without a region stays without one: "de" gives "de".
    if (!parts || parts->language == "C") return "en_US";
    std::string identifier = parts->language;
    if (!parts->script.empty()) identifier += "_" + parts->script;
    if (!parts->region.empty()) identifier += "_" + parts->region;
    return identifier;
}

std::string Locale::decimalSeparator(const std::string& language) {
    static std::mutex mutex;
    static std::map<std::string, std::string> known;
    // Held through the ICU lookup as well, so two threads asking for the same language do the work
    // once.
    std::lock_guard lock(mutex);
    if (auto it = known.find(language); it != known.end()) return it->second;
    std::string mark = ".";
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(language, status);
    if (U_SUCCESS(status)) {
        const icu::DecimalFormatSymbols symbols(locale, status);
        std::string found;
        if (U_SUCCESS(status))
            symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol).toUTF8String(found);
        if (!found.empty()) mark = found;
    }
    // The fallback "." is remembered too, so a tag ICU rejects is not tried again.
    known.emplace(language, mark);
    return mark;
}

std::string Locale::formattedDecimal(double value, int fractionDigits, const std::string& language) {
    // Without the L option fmt ignores the locale and writes '.', which the replacement below
    // relies on. 1234.5 with one digit in "de" becomes "1234,5", with no grouping. Zero or
    // negative fractionDigits give no point at all, so nothing is replaced.
    std::string text = fmt::format("{:.{}f}", value, std::max(0, fractionDigits));
    const std::size_t point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, decimalSeparator(language));
    return text;
}

std::optional<double> Locale::decimalFromString(const std::string& text) {
    std::string_view digits = text;
    while (!digits.empty() && std::isspace(static_cast<unsigned char>(digits.front())))
        digits.remove_prefix(1);
    while (!digits.empty() && std::isspace(static_cast<unsigned char>(digits.back())))
        digits.remove_suffix(1);
    std::string plain;
    int marks = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const char c = digits[i];
        // Either mark counts as the decimal one, whatever the language: "1,5" and "1.5" both give
        // 1.5. Grouping is not understood, so "1,234" reads as 1.234 and "1,234.5" is refused for
        // having two marks.
        if (c == '.' || c == ',') {
            ++marks;
            plain += '.';
        } else if (std::isdigit(static_cast<unsigned char>(c)) || ((c == '-' || c == '+') && i == 0)) {
            plain += c;
        } else {
            return std::nullopt;
        }
    }
    // Requiring a digit refuses "", "-" and "."; it also ensures plain is not empty, which front()
    // below needs.
    if (marks > 1 || plain.find_first_of("0123456789") == std::string::npos) return std::nullopt;
    // from_chars takes no plus sign.
    const char* begin = plain.data() + (plain.front() == '+' ? 1 : 0);
    const char* end = plain.data() + plain.size();
    double value = 0;
    // from_chars does not depend on the C locale, so '.' is right whatever setlocale was given. A
    // number too large for a double comes back as an error and is refused.
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string Locale::languageName(const std::string& code, const std::string& inLanguage) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, std::string> known;
    std::lock_guard lock(mutex);
    const auto key = std::make_pair(code, inLanguage);
    if (auto it = known.find(key); it != known.end()) return it->second;
    // An empty answer is stored as well, so a code without a name costs one ICU lookup per display
    // language.
    return known.emplace(key, displayedLanguage(code, inLanguage)).first->second;
}

std::string Locale::languageCodeOfEnglishName(const std::string& name) {
    // Built on the first call, under the language's guarantee that a local static is initialised
    // once even with several threads. The match is exact, including case: "German" gives "de",
    // "german" gives an empty string.
    static const std::map<std::string, std::string> codes = [] {
        std::map<std::string, std::string> byName;
        for (const char* const* code = uloc_getISOLanguages(); code && *code; ++code)
            byName.emplace(displayedLanguage(*code, "en"), *code);  // the first code of a name stays
        // Codes without an English name all land under the empty key; removing it makes an empty
        // name find nothing.
        byName.erase("");
        return byName;
    }();
    const auto it = codes.find(name);
    return it == codes.end() ? std::string() : it->second;
}

void Locale::keepProgramNumbersPortable() {
    // This setting is process-wide and affects printf and strtod, among others. A later setlocale
    // for LC_NUMERIC or LC_ALL replaces it, so the call has to come after any such call. setlocale
    // may race with threads that use the locale, so it belongs before they start.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace platform
