// What a file converted with a catalogue profile must be, as ffprobe sees it; shared by the
// builders' group conversions and the conversion manager's run of every shipped profile.
#pragma once

#include <string>

#include "Utilities/Utilities.h"
#include "convertAndProfile/profiles/DNProfile.h"

namespace catalogue_test {

// Checks the file against what the profile promises: the container of its suffix, its codecs,
// a picture that fits its frame (none when it has no picture), its sample rate and channels,
// streams that decode, and the duration. `source` is the frame size of the converted clip.
void expectProfilePromise(const DNProfile& profile, const std::string& path, DNSize source, double duration);

}  // namespace catalogue_test
