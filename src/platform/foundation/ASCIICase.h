// Casing of identifiers: file extensions, codec tags, language and code-page codes, header names,
// URL schemes, keys. They are cased and compared the same way in every locale; the C library's
// tolower and ICU's default locale follow the desktop's (a Turkish one lowers "I" to a dotless i),
// so they are for no identifier. Only the letters A-Z and a-z change; every other byte stays.
// Text shown to people is cased by the interface language's rules instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

constexpr char lowercaseASCII(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char uppercaseASCII(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string lowercaseASCII(std::string_view text) {
    std::string cased(text);
    for (char& c : cased) c = lowercaseASCII(c);
    return cased;
}

inline std::string uppercaseASCII(std::string_view text) {
    std::string cased(text);
    for (char& c : cased) c = uppercaseASCII(c);
    return cased;
}

// <0, 0 or >0 as strcmp gives for the two texts lowered.
constexpr int compareIgnoringASCIICase(std::string_view a, std::string_view b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const auto x = static_cast<unsigned char>(lowercaseASCII(a[i]));
        const auto y = static_cast<unsigned char>(lowercaseASCII(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

constexpr bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compareIgnoringASCIICase(a, b) == 0;
}

}  // namespace platform
