// The watermark picture of a file node, which the file builders lay over the video: the node's
// text or picture watermark rendered at a size and opacity into a temporary picture file. Runs on
// the conversion thread; the graphical application must exist for a text watermark.
#pragma once

#include <string>

#include "Utilities/Utilities.h"

class DNFileNode;

// Renders the watermark at `size` pixels with the opacity `alpha` (0 to 1) into a new file
// "kowm<unique>.png" in the temporary folder and answers its path; the caller removes it. Empty when
// the watermark is off, a text watermark has no text, the picture file is missing or unreadable,
// the size has no area, or the file cannot be written.
std::string pathOfWatermarkFile_alpha(const DNFileNode& node, DNSize size, float alpha);
