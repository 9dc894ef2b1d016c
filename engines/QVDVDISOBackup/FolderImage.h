// A DVD-Video image of a folder holding VIDEO_TS, made by genisoimage, with progress lines.
#pragma once

#include <string>

#include "SectorCopy.h"
#include "StopSwitch.h"

// The volume name of the folder's image: its name in capitals, of the characters a volume name
// may hold, at most 32 of them.
std::string volumeNameOf(const std::string& folder);

// Writes the image of `folder` to `output` (a file that exists, empty).
CopyOutcome makeFolderImage(const std::string& folder, const std::string& output, StopSwitch& stop);
