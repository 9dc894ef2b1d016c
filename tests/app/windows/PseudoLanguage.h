// A made-up interface language for the layout checks: every text of the program's tables comes
// out about 40 % longer and between the marks ‹ and ›, so that a layout too tight for a longer
// translation shows, and a text that did not come through the tables stands out by lacking them.
#pragma once

#include <string>

namespace pseudo_language {

inline constexpr const char* kLanguage = "qps";
inline constexpr const char* kOpeningMark = "‹";

// The text as the made-up language says it.
std::string lengthened(const std::string& text);

// Makes a bundle beside the real one whose resources hold also the made-up language's table
// (made from the keys of every table the real bundle has) and answers its folder.
std::string makeBundleWithPseudoLanguage(const std::string& realBundle, const std::string& folder);

// Whether a shown text needs no translation: a path (from "/" or "~/"), or a text without a word,
// where a word is two or more letters with one in lower case and nothing of a number, a file name
// or a path in it (so "12:05", "1920x1080", "MP4", "DVD" and "clip.mp4" need none).
bool isLanguageNeutral(const std::string& text);

}  // namespace pseudo_language
