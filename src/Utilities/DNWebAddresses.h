// The maker's addresses that the program opens or writes to: home page, online guide, support mail
// and the update list. Each is a user-defaults setting, so a packager or a test can point it
// elsewhere; an absent or blank setting gives the product's own https address. Safe on any thread.
#pragma once

#include <string>

inline constexpr const char* kDNHomePageAddressKey = "DNHomePageAddress";
inline constexpr const char* kDNOnlineGuideAddressKey = "DNOnlineGuideAddress";
inline constexpr const char* kDNSupportMailAddressKey = "DNSupportMailAddress";
inline constexpr const char* kDNUpdateListAddressKey = "DNUpdateListAddress";

std::string DNHomePageAddress();
std::string DNOnlineGuideAddress();
// A plain mail address such as "support@example.com", without "mailto:".
std::string DNSupportMailAddress();
std::string DNUpdateListAddress();
