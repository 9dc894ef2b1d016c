#include "Utilities/DNLanguageNames.h"

#include <cstring>

#include "Utilities/DNLanguageTables.h"
#include "platform/foundation/ASCIICase.h"

namespace {

const char* search(const DNLanguageRow* rows, std::size_t count, const char* key) {
    std::size_t lo = 0;
    std::size_t hi = count;
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        int order = std::strcmp(key, rows[mid].code);
        if (order == 0) return rows[mid].name;
        if (order < 0) {
            hi = mid;
        } else {
            if (hi - lo < 2) return nullptr;
            lo = mid;
        }
    }
    return nullptr;
}

// The position of the first row of a name; `count` when none has it.
std::size_t rowNamed(const DNLanguageRow* rows, std::size_t count, const char* name) {
    std::size_t i = 0;
    while (i < count && std::strcmp(rows[i].name, name) != 0) ++i;
    return i;
}

}  // namespace

const char* DNLanguageNameForCode(const char* code) {
    if (!code) return nullptr;
    char key[4] = {};
    std::strncpy(key, code, 3);
    switch (std::strlen(key)) {
        case 2:
            for (char& c : key) {
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            }
            return search(kDNTwoLetterLanguages, kDNTwoLetterLanguageCount, key);
        case 3:
            // Only lower-case three-letter codes are found, as media files write them.
            return search(kDNThreeLetterLanguages, kDNThreeLetterLanguageCount, key);
        default:
            return nullptr;
    }
}

std::string DNLanguageCodeForName(const std::string& name) {
    const std::size_t two = rowNamed(kDNTwoLetterLanguages, kDNTwoLetterLanguageCount, name.c_str());
    if (two < kDNTwoLetterLanguageCount) {
        return platform::lowercaseASCII(kDNTwoLetterLanguages[two].code);
    }
    const std::size_t three = rowNamed(kDNThreeLetterLanguages, kDNThreeLetterLanguageCount, name.c_str());
    return three < kDNThreeLetterLanguageCount ? kDNThreeLetterLanguages[three].code : std::string();
}
