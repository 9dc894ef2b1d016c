// Facts about the application and the machine, the interface language, links and power requests.
#include <algorithm>
#include <cctype>
#include <string_view>

#include <fmt/core.h>

#include "Utilities/DNWebAddresses.h"
#include "Utilities/Utilities.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Processors.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/SystemInfo.h"
#include "platform/system/Workspace.h"

namespace {

// The result points into the caller's text and must not outlive it; DNOpenURL copies it into a
// string at once.
std::string_view trimmed(std::string_view text) {
    // The cast matters because isspace is undefined for negative values, which bytes above 0x7F
    // have where char is signed.
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The scheme of an address ("mailto" for "mailto:x@y"), lower-cased; empty when it names none.
// "example.com:8080/page" names a host and port, not a scheme.
std::string schemeOf(std::string_view address) {
    std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(address[0])))
        return {};
    // A character outside the scheme alphabet before the colon means the colon belongs to
    // something else, as in "example.com/a:b", where the slash ends the search.
    for (std::size_t i = 1; i < colon; ++i) {
        char c = address[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    }
    std::string_view rest = address.substr(colon + 1);
    std::size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
    if (digits > 0 &&
        (digits == rest.size() || rest[digits] == '/' || rest[digits] == '?' || rest[digits] == '#'))
        return {};
    return DNLowercaseASCII(std::string(address.substr(0, colon)));
}

// Characters that no address may hold as they are (they would have to be percent-encoded).
bool isValidAddressText(std::string_view address) {
    // Looks at single characters, not at the structure of the address. Bytes above 0x7F pass, so
    // UTF-8 text is accepted unencoded.
    for (unsigned char c : address) {
        if (c <= 0x20 || c == 0x7F) return false;
        if (std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return true;
}

// What a browser opens. Other schemes would start whatever program the desktop has for them,
// which an address that came from the network must not be able to do.
bool isBrowserScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto";
}

std::string subjectBase() {
    // The version is printed in hexadecimal without a prefix, so 0x1090 appears as "1090".
    return fmt::format("{} [{:x}] ({})", DNAppName(), static_cast<unsigned>(DNSystemVersion()),
                       DNAppVersion());
}

}  // namespace

int DNSystemVersion() {
    return 0x1090;
}

int DNCPUCoreCount() {
    return platform::usableProcessorCount();
}

bool DNCPUSupports64Bit() {
    return platform::SystemInfo::is64BitProcessor();
}

std::string DNUILanguageKey() {
    std::string preferred;
    platform::Value chosen = platform::UserDefaults::standard().objectForKey("AppleLanguages");
    // A missing, empty or non-array preference falls through to the locale. The size test must
    // come before the first element is read.
    if (chosen.isArray() && chosen.size() > 0) {
        preferred = chosen[std::size_t{0}].toString();
    } else {
        std::vector<std::string> languages = platform::Locale::preferredLanguages();
        if (!languages.empty()) preferred = languages.front();
    }
    // The left side is compared exactly, capitals included, with the preferred language; the right
    // side is the key returned. Only the first preference is tried, so a second choice that is
    // listed here does not replace an unlisted first one.
    static constexpr std::pair<std::string_view, std::string_view> kKeys[] = {
        {"en", "en"}, {"zh-Hant", "zh-hant"}, {"zh-Hans", "zh-hans"}, {"ja", "ja"}, {"es", "es"},
        {"de", "de"}, {"it", "it"},           {"pt-PT", "pt-pt"},     {"ko", "ko"}, {"fr", "fr"},
    };
    for (const auto& [language, key] : kKeys) {
        if (preferred == language) return std::string(key);
    }
    return "en";
}

std::string DNBugReportSubject() {
    return subjectBase() + " log";
}

std::string DNContactSubject() {
    return subjectBase();
}

void DNOpenURL(const std::string& address) {
    std::string url(trimmed(address));
    if (url.empty()) return;
    std::string scheme = schemeOf(url);
    if (scheme.empty()) {
        url = "http://" + url;
    } else if (!isBrowserScheme(scheme)) {
        return;
    }
    // Comes after the prefix is added, so the text checked is exactly the text handed to the
    // workspace. Blanks inside the address end here, since trimming removes only the outer ones.
    if (!isValidAddressText(url)) return;
    platform::Workspace::shared().openURL(url);
}

void DNOpenOnlineGuide() {
    // Goes through DNOpenURL, so the guide's address meets the same scheme and character checks as
    // any other.
    DNOpenURL(DNOnlineGuideAddress());
}

DNOSStatus DNSendSystemAppleEvent(std::uint32_t eventID) {
    platform::Workspace& workspace = platform::Workspace::shared();
    // Stays false for a code that matches none of the three, so an unknown event returns
    // DNRequestFailed and asks nothing of the system.
    bool sent = false;
    // The four letters are packed with the first in the highest byte: "shut" is 0x73687574.
    // Compare codes through DNFourCharCode so that both sides use the same order.
    if (eventID == DNFourCharCode("shut")) {
        sent = workspace.powerOff();
    } else if (eventID == DNFourCharCode("rest")) {
        sent = workspace.reboot();
    } else if (eventID == DNFourCharCode("rlgo")) {
        sent = workspace.logOut();
    }
    return sent ? DNNoErr : DNRequestFailed;
}

DNOSStatus DNSystemShutDown() {
    return DNSendSystemAppleEvent(DNFourCharCode("shut"));
}

DNOSStatus DNSystemRestart() {
    return DNSendSystemAppleEvent(DNFourCharCode("rest"));
}

DNOSStatus DNSystemLogOut() {
    return DNSendSystemAppleEvent(DNFourCharCode("rlgo"));
}
