// Merging a DVD's titles under a profile that cannot join them: why the DVD row offers no merge,
// and the sheet telling of discs whose merge was turned off. Main thread only.
#pragma once

#include <string>

#include "convertAndProfile/profiles/DNProfile.h"

namespace platform {
class Window;
}

// Why titles cannot be merged into one output with the profile (a file for each title, or an image
// of the whole disc), in the interface's language; empty when they can, or without a profile.
std::string DNDVDMergeRefusalReason(const DNProfile* profile);

// Tells, on the window, that the disc's titles will not be merged and why. Discs turned off in the
// same pass of the run loop (the profile given to every source) share one sheet. Nothing without a
// window.
void DNDVDTellMergeTurnedOff(const std::string& discName, const std::string& reason, platform::Window* window);
