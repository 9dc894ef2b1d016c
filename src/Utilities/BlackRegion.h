// Black-border detection: finds the part of a video frame that letterbox or pillarbox bars leave
// free. Samples 25 lines across each edge and measures on each the run of near-black pixels that
// starts at the edge; a border is what every sampled line that crosses picture agrees is black, so
// a frame without bars gives the whole frame and dark picture next to a bar is never cut away.
// Works on a copy of the frame's pixels; nothing is kept between calls, so it may run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/Geometry.h"

namespace platform {
class PixelImage;
}

// The number of lines sampled across each edge.
inline constexpr int numberOfSamplePoint = 25;

// Pixels of a frame as the scanners read them: row 0 is the top row and `bytesPerRow` leads from
// one row to the next (negative for pictures stored bottom row first). With three or four bytes a
// pixel the first three are the colour (the fourth alpha or padding); with one or two, the first.
struct BlackRegionBitmap {
    const std::uint8_t* topRow = nullptr;
    int pixelsWide = 0;
    int pixelsHigh = 0;
    int bitsPerPixel = 32;
    std::ptrdiff_t bytesPerRow = 0;

    // A frame the scanners can read: at most 4 bytes a pixel and more than 25 lines to sample
    // each way.
    bool isScannable() const;
};

// near: the first column of picture after the left border (0 when the edge has no border), else
// the first column of the right border (the width when it has none). Sampled along rows.
int dividingLengthHorizontal(const BlackRegionBitmap& bitmap, bool near);
// near: the first row of picture under the top border (0 when the edge has no border), else the
// first row of the bottom border (the height when it has none). Sampled along columns.
int dividingLengthVertical(const BlackRegionBitmap& bitmap, bool near);

// The content area in pixels, y growing upward from the bottom edge. A frame the scanners cannot
// read, or one whose bars would leave less than a third of it either way (a dark scene with a
// little light in it, not a letterbox), gives the whole frame in that direction.
platform::Rect extentByDividingBlackRegion(const BlackRegionBitmap& bitmap);
platform::Rect extentByDividingBlackRegion(const platform::PixelImage& image);

// The part of one side that a crop removing bars keeps, the side's picture running from `start` to
// `end` pixels (not whole numbers): the offset raised and the end lowered, so that the length is a
// multiple of 4 within the picture and no pixel of a bar is kept; a length of 0 when less than 4
// pixels are left. Values a hundredth of a pixel off a whole number count as that number.
struct DNCropSpan {
    int offset = 0, length = 0;
};
DNCropSpan DNInwardCropSpan(double start, double end);
