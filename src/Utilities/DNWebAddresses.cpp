/*
 * Looks up each address in the user defaults on every call and keeps no copy here, with a built-in
 * address as the fallback.
 */
#include "Utilities/DNWebAddresses.h"

#include <cctype>

#include "platform/foundation/UserDefaults.h"

namespace {

std::string settingOr(const char* key, const char* fallback) {
    const std::string stored = platform::UserDefaults::standard().stringForKey(key);
    // The bytes are taken as unsigned because isspace is undefined for negative values. One
    // non-space character is enough for the text to be returned, untrimmed.
    for (unsigned char c : stored) {
        if (!std::isspace(c)) return stored;
    }
    return fallback;
}

}  // namespace

std::string DNHomePageAddress() {
    return settingOr(kDNHomePageAddressKey, "https://www.quillora.com/vantrel/");
}

std::string DNOnlineGuideAddress() {
    return settingOr(kDNOnlineGuideAddressKey, "https://www.quillora.com/vantrel/guide/");
}

std::string DNSupportMailAddress() {
    return settingOr(kDNSupportMailAddressKey, "support@quillora.com");
}

std::string DNUpdateListAddress() {
    return settingOr(kDNUpdateListAddressKey, "https://www.quillora.com/vantrel/update/vantrel.plist");
}
