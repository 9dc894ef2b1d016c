// Image drawing that comes out upright in flipped views as in unflipped ones, for code that draws
// pictures into table rows and other flipped views. Main thread, like all drawing.
#pragma once

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

// `source` in the image's own points (empty = the whole image), scaled into `destination`.
void nxDrawAdjustedInRect(platform::GraphicsContext& context, const platform::Image& image,
                          const platform::Rect& destination, const platform::Rect& source,
                          platform::CompositeOperation operation, double fraction);
// At the image's own size with its top-left (lower-left when unflipped) corner at `point`.
void nxDrawAdjustedAtPoint(platform::GraphicsContext& context, const platform::Image& image,
                           platform::Point point, const platform::Rect& source,
                           platform::CompositeOperation operation, double fraction);
