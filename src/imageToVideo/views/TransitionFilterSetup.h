// How the slideshow views tune a transition filter for the pictures they show: the centre and
// extent of the box the pictures fill, the shading picture of the lit transitions, and the mode of
// the rotations. Codes 7 to 13 keep the inputs the registry gave them.
#pragma once

#include <cstdint>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/ImageFilter.h"

// A null shading picture leaves the shading inputs unset.
void configureTransitionFilter(platform::ImageFilter& filter, std::int32_t code, const platform::Rect& box,
                               const platform::FilterImage& shading);
