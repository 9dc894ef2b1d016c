// The font files used to burn subtitles into the picture. They ship in the bundle's
// Contents/Resources/fonts folder; each language maps to a font that has its glyphs. No state;
// callable from any thread.
#pragma once

#include <string>

// The font files in the fonts folder.
extern const char* const kDNSubtitleFontLatin;  // Latin, Greek, Cyrillic and most other scripts
extern const char* const kDNSubtitleFontCJK;    // Chinese (both scripts), Japanese, Korean
extern const char* const kDNSubtitleFontThai;

// The full path of the font for subtitles in the language: a two- or three-letter code, with or
// without a region or script ("zh-Hant", "pt_BR"), in any case. An empty or unknown code gets the
// Latin font. The file's existence is not tested.
std::string DNSubtitleFontPath(const std::string& languageCode);
