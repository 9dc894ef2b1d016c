// The cover-art step of the conversion manager: writes a cover picture into a converted MP4, M4V
// or 3GP output with the tagging tool (Contents/fws/AtomicParsley). The output is moved to a
// hidden name beside it, the tool writes the tagged file under the output's own name, and on any
// failure the original output is put back unchanged. Conversion thread.
#pragma once

#include <string>

#include "platform/foundation/Value.h"

// The tagging tool in the bundle's frameworks folder.
std::string DNCoverArtToolPath();

// True when the picture (PNG or JPEG bytes) was written into the output. Outputs of another kind,
// a missing output, an empty or unreadable picture and a missing tool leave the output alone.
bool DNAddCoverArtToOutput(const std::string& outputPath, const platform::Data& picture);
