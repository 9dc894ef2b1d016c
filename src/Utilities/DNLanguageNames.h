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

// Whether a track's language as a file or disc gives it (mostly its English name, at times a code:
// "German", "ger") is the preferred sound language of the settings in any form they hold it: the
// English name, the language's own name as the settings list it ("Deutsch", "Francais", "Espanol",
// "Italiano", "Portugues", and as it is shown, "Português"), or a code. Case is not minded; an
// empty language is no one's.
bool DNIsPreferredLanguage(const std::string& trackLanguage, const std::string& preferred);
