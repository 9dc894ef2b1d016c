// The English name of a language code read from a media file or a DVD. Constant data, no state;
// callable from any thread.
#pragma once

#include <string>

// The name of a two-letter code (any case) or a lower-case three-letter code; a longer code is cut
// to its first three characters. NULL for a NULL or unknown code. The result is static UTF-8 text.
const char* DNLanguageNameForCode(const char* code);

// The other way round: the code of a name these tables give, the two-letter code in lower case
// where there is one ("Polish" is "pl"), else the three-letter code; empty for a name they lack.
std::string DNLanguageCodeForName(const std::string& name);
