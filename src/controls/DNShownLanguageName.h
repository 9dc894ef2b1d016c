// DNShownLanguageName: how the interface names the language of a sound or subtitle track, the same
// for a stream of a media file, a stream of a disc and a subtitle file, in the user's language.
// Every view that names a track's language (the list rows, the editor's menus, the information
// window) goes through it; the model keeps the language as it was read or given.
#pragma once

#include <string>

// The language's name in the interface's language, from any of the ways a track gives it: a code
// of the subtitle-file list ("zh-Hans"), a code as media files and discs write it ("en", "eng",
// "fre", "fra", "ger", "deu", "pt-BR"), or an English name as the inspection gives it
// ("English"). A name the string tables lack is shown in English; a text that is no known code
// ("Film", "??") as it stands; an empty text stays empty.
std::string DNShownLanguageName(const std::string& language);
