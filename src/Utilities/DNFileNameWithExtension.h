// Output file names: putting an extension on one, keeping one inside its folder. No state;
// callable from any thread.
#pragma once

#include <string>

// Mode 1 replaces the name's extension (from the last dot of its last path component) with the
// extension. Mode 0 keeps a name whose extension already equals it without regard to case, and
// otherwise appends it after any extension the name has ("clip.avi" → "clip.avi.mp4"). An empty
// extension or any other mode returns the name unchanged. A leading dot of the last component
// (a hidden file's name) does not start an extension.
std::string DNFileNameWithExtension(const std::string& name, const std::string& extension, int mode);

// The name with each "/" replaced by "_", so that it names one file inside the output folder.
std::string DNFileNameReplacingSlashes(std::string name);
