// NXTileBands: the bands that the tile transitions cut the picture into, shared by NXTileInFilter and
// NXTileOutFilter. Bands are "inputWidth" pixels wide, rows when "inputDirect" has a non-zero x,
// columns otherwise, and alternate bands move to opposite sides.
#pragma once

#include "platform/graphics/ImageFilter.h"

struct NXTileBands {
    double width = 20;
    bool horizontal = true;

    // The defaults of both tile filters: bands of 20 pixels, rows.
    static void setDefaults(platform::ImageFilter& filter);
    // A band width below one pixel is taken as one pixel, so that the bands stay defined.
    static NXTileBands fromInputs(const platform::ImageFilter& filter);

    // +1 where the position modulo twice the band width is at least the band width, else −1.
    int parity(double position) const;
};
