// DNShownLanguageName: how the interface names the language of a sound or subtitle track, the same
// for a stream of a media file, a stream of a disc and a subtitle file, in the user's language.
// Every view that names a track's language (the list rows, the editor's menus, the information
// window) goes through it; the model keeps the language as it was read or given.
#pragma once

#include <string>

// The language's name in the interface's language, from any of the ways a track gives it: a code
// of the subtitle-file list ("zh-Hans"), a code as media files and discs write it ("en", "eng",
// "fre", "fra", "ger", "deu", "pt-BR": the language without its region), or an English name as
// the inspection or a disc gives it ("English", "Polish"). The subtitle-file list's languages are
// named as its menu names them, every other language as the system's locale data names it; a
// language that data lacks keeps its English name, and a text that is no known code or name
// ("Film", "qaa", "??") stays as it stands. An empty text stays empty.
std::string DNShownLanguageName(const std::string& language);
