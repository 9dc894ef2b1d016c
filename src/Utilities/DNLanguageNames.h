// The English name of a language code read from a media file or a DVD. Constant data, no state;
// callable from any thread.
#pragma once

// The name of a two-letter code (any case) or a lower-case three-letter code; a longer code is cut
// to its first three characters. NULL for a NULL or unknown code. The result is static UTF-8 text.
const char* DNLanguageNameForCode(const char* code);
