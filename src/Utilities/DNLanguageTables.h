// The constant language tables behind DNLanguageNameForCode: pairs of (code, English name), each
// sorted in ascending byte order of the code without duplicates, because the lookup bisects them.
// The two-letter codes are upper case, the three-letter codes lower case. The three-letter table is
// generated at build time from the system's ISO 639-2 data.
#pragma once

#include <cstddef>

struct DNLanguageRow {
    const char* code;
    const char* name;  // UTF-8
};

extern const DNLanguageRow kDNTwoLetterLanguages[];
extern const std::size_t kDNTwoLetterLanguageCount;

extern const DNLanguageRow kDNThreeLetterLanguages[];
extern const std::size_t kDNThreeLetterLanguageCount;
