// Black-border detection: finds the part of a video frame that letterbox or pillarbox bars leave
// free. Samples 25 lines across each edge, notes where each line's dark run ends, and takes for
// each edge the position that more than 5 lines agree on. Works on a copy of the frame's pixels;
// nothing is kept between calls, so it may run on any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace platform {
class PixelImage;
}

// The number of lines sampled across each edge.
inline constexpr int numberOfSamplePoint = 25;

// Pixels of a frame as the scanners read them: row 0 is the top row and `bytesPerRow` leads from
// one row to the next (negative for pictures stored bottom row first).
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

// near: the left border's last column, else the right border's first column (the width when the
// edge has no border). Sampled along rows.
int dividingLengthHorizontal(const BlackRegionBitmap& bitmap, bool near);
// near: the top border's last row, else the bottom border's first row (the height when the edge
// has no border). Sampled along columns.
int dividingLengthVertical(const BlackRegionBitmap& bitmap, bool near);

// The positions that are 0 or more, grouped by value; the map's order (smallest position first)
// is the order in which the largest group is looked for.
std::map<int, std::vector<int>> groupSamplePositions(const std::array<int, numberOfSamplePoint>& positions);

// The content area in pixels, y growing upward from the bottom edge. A frame the scanners cannot
// read gives the whole frame.
platform::Rect extentByDividingBlackRegion(const BlackRegionBitmap& bitmap);
platform::Rect extentByDividingBlackRegion(const platform::PixelImage& image);
