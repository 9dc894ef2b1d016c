// Output file names: putting an extension on one, keeping one inside its folder. No state;
// callable from any thread.
#pragma once

#include <string>

// Whether an extension, in any case, is that of a video or audio file or disc image the program
// reads or writes: a name that ends in one carries an extension, not a part of its title
// ("at 02.14.03", "S01E02.720p").
bool DNIsMediaFileExtension(const std::string& extension);

// Mode 1 replaces the name's extension (from the last dot of its last path component) with the
// extension when it is the same extension or a media file's (DNIsMediaFileExtension), and
// otherwise appends it. Mode 0 keeps a name whose extension already equals it without regard to case, and
// otherwise appends it after any extension the name has ("clip.avi" → "clip.avi.mp4"). An empty
// extension or any other mode returns the name unchanged. A leading dot of the last component
// (a hidden file's name) does not start an extension.
std::string DNFileNameWithExtension(const std::string& name, const std::string& extension, int mode);

// The name made into one visible file inside its folder: "/" and control characters become "_",
// and leading dots go (a hidden file, or the folder itself or the one above). May be empty.
std::string DNFileNameInsideFolder(std::string name);
