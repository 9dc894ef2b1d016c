/*
 * Settles which language the interface appears in. The saved choice, the desktop's first language
 * and the stored language list go into a decision that touches no settings itself; the setup then
 * carries it out on the list, synchronizes the settings and gives the localized strings the one
 * resulting language. That language is read back from the list, so the list has to be written
 * first. "Default" stands for following the desktop, and English is the fallback. A separate
 * helper gets a language's own name for itself from ICU.
 */
#include "app/DNAppLanguage.h"

#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/foundation/Locale.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/kit/LocalizedStrings.h"

namespace {

const char* const kSavedLanguageKey = "kAppCustomizeLanguage";
const char* const kLanguageListKey = "AppleLanguages";

// Entries that aren't strings are skipped, so the result can be shorter than the stored array, or
// empty.
std::vector<std::string> storedList(const platform::UserDefaults& defaults) {
    std::vector<std::string> list;
    for (const platform::Value& entry : defaults.arrayForKey(kLanguageListKey)) {
        if (entry.isString()) list.push_back(entry.string());
    }
    return list;
}

// Replaces the whole list; earlier entries aren't kept behind the new one.
void storeList(platform::UserDefaults& defaults, const std::vector<std::string>& list) {
    platform::Array array;
    for (const std::string& code : list) array.push_back(platform::Value(code));
    defaults.setObject(platform::Value(std::move(array)), kLanguageListKey);
}

std::string firstDesktopLanguage() {
    const std::vector<std::string> languages = platform::Locale::preferredLanguages();
    return languages.empty() ? std::string("en") : languages.front();
}

}  // namespace

const std::vector<std::string>& DNInterfaceLanguageCodes() {
    // "Default" is in the list though it names no language, so code that needs a real one has to
    // rule it out.
    static const std::vector<std::string> codes = {"Default", "en", "ja",    "de",      "it",     "fr",
                                                   "es",      "ko", "pt-PT", "zh-Hant", "zh-Hans"};
    return codes;
}

bool DNIsInterfaceLanguageCode(const std::string& code) {
    const auto& codes = DNInterfaceLanguageCodes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

DNAppLanguageDecision DNDecideAppLanguage(const std::string& saved, const std::string& firstPreferred,
                                          const std::vector<std::string>& currentList) {
    DNAppLanguageDecision decision;
    if (saved == "Default") {
        decision.write = DNIsInterfaceLanguageCode(firstPreferred)
                             ? DNAppLanguageDecision::Write::Remove
                             : DNAppLanguageDecision::Write::RemoveThenEnglish;
        if (decision.write == DNAppLanguageDecision::Write::RemoveThenEnglish) decision.stored = {"en"};
        return decision;
    }
    // A list that already begins with the choice is left alone: for "de", {"de", "en"} stays,
    // while {"en", "de"} is replaced by {"de"}.
    if (currentList.empty() || currentList.front() != saved) {
        decision.write = DNAppLanguageDecision::Write::Store;
        decision.stored = {saved};
    }
    return decision;
}

void DNSetupAppLanguage(platform::UserDefaults& defaults) {
    try {
        platform::Dictionary registration;
        registration[kSavedLanguageKey] = platform::Value(std::string("Default"));
        defaults.registerDefaults(registration);
        std::string saved = defaults.stringForKey(kSavedLanguageKey);
        // An unknown code (an older or edited file) counts as following the desktop.
        if (!DNIsInterfaceLanguageCode(saved)) saved = "Default";
        const DNAppLanguageDecision decision =
            DNDecideAppLanguage(saved, firstDesktopLanguage(), storedList(defaults));
        switch (decision.write) {
            case DNAppLanguageDecision::Write::Nothing:
                break;
            case DNAppLanguageDecision::Write::Remove:
                defaults.removeObjectForKey(kLanguageListKey);
                break;
            // Storing replaces the list in one step, so RemoveThenEnglish needs no removal of its
            // own.
            case DNAppLanguageDecision::Write::RemoveThenEnglish:
            case DNAppLanguageDecision::Write::Store:
                storeList(defaults, decision.stored);
                break;
        }
    } catch (const std::exception&) {
        std::fputs("configure application language error, force to use english.\n", stderr);
        storeList(defaults, {"en"});
    }
    defaults.synchronize();
    platform::LocalizedStrings::setPreferredLanguages({DNCurrentInterfaceLanguage(defaults)});
}

void DNSetupAppLanguage() {
    DNSetupAppLanguage(platform::UserDefaults::standard());
}

// Tries only the first entry of the list, then the desktop's language: {"nl", "de"} does not lead
// to "de". The result is never "Default".
std::string DNCurrentInterfaceLanguage(platform::UserDefaults& defaults) {
    const std::vector<std::string> list = storedList(defaults);
    if (!list.empty() && DNIsInterfaceLanguageCode(list.front()) && list.front() != "Default")
        return list.front();
    const std::string desktop = firstDesktopLanguage();
    return DNIsInterfaceLanguageCode(desktop) && desktop != "Default" ? desktop : std::string("en");
}

std::string DNLanguageNativeName(const std::string& code) {
    std::string locale = code;
    // ICU's locale ids use underscores: "pt-PT" becomes "pt_PT".
    std::replace(locale.begin(), locale.end(), '-', '_');
    UChar name[128];
    UErrorCode status = U_ZERO_ERROR;
    // Passing the locale twice asks for its name in its own language, "Deutsch" for "de". A name
    // too long for the buffer counts as a failure, and the code is returned.
    const int32_t length = uloc_getDisplayName(locale.c_str(), locale.c_str(), name, 128, &status);
    if (U_FAILURE(status) || length <= 0) return code;
    // 128 UTF-16 units take at most 384 bytes in UTF-8, so 512 are enough.
    char utf8[512];
    int32_t written = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8, sizeof utf8, &written, name, length, &status);
    if (U_FAILURE(status)) return code;
    return std::string(utf8, static_cast<std::size_t>(written));
}
