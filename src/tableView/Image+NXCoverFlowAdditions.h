// The cover flow's bitmap copy of a picture: its items draw pixels of their own, made once per
// refresh and shared by the picture and its reflection, whatever kind of picture (a bitmap, an
// SVG drawing) the content handed in. Any thread.
#pragma once

#include "platform/graphics/Image.h"

namespace NXCoverFlowAdditions {

// A bitmap of the picture's size in whole points, one pixel a point, copied over a clear
// background; an invalid Image for an invalid or empty picture.
platform::Image imageRefCopy(const platform::Image& image);

}  // namespace NXCoverFlowAdditions
