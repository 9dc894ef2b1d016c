#include "Utilities/BlackRegion.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/PixelImage.h"

namespace {

// A pixel belongs to a bar when none of its colour components is brighter than this (of 255):
// above the black of decoded video and its compression noise, below the darkest picture worth
// keeping.
constexpr int kNearBlack = 24;

// Pixel values that went through single-precision fractions may be this far off a whole number.
constexpr double kPixelSlack = 0.01;

int brightestComponent(const std::uint8_t* pixel, int bytesPerPixel) {
    const int components = bytesPerPixel >= 3 ? 3 : 1;
    return *std::max_element(pixel, pixel + components);
}

// One sampled line: `length` pixels from `start`, `step` bytes apart.
struct SampleLine {
    const std::uint8_t* start;
    std::ptrdiff_t step;
    int length;
};

// How many near-black pixels the line starts with, walked from its near or far end; -1 when the
// whole line is near-black (it crosses no picture, so it says nothing about where picture starts).
int blackRunFromEdge(const SampleLine& line, int bytesPerPixel, bool near) {
    for (int walked = 0; walked < line.length; ++walked) {
        const int index = near ? walked : line.length - 1 - walked;
        if (brightestComponent(line.start + line.step * index, bytesPerPixel) > kNearBlack) return walked;
    }
    return -1;
}

// The border's width at one edge: the shortest black run of the lines that cross picture, so
// that a bright pixel anywhere along the edge means there is no bar there.
int borderWidth(const BlackRegionBitmap& bitmap, bool near, bool alongRows) {
    const int bytesPerPixel = bitmap.bitsPerPixel / 8;
    const int across = alongRows ? bitmap.pixelsHigh : bitmap.pixelsWide;
    const int lineLength = alongRows ? bitmap.pixelsWide : bitmap.pixelsHigh;
    const int spacing = across / numberOfSamplePoint;
    int width = -1;
    for (int k = 0; k < numberOfSamplePoint; ++k) {
        const int offset = k * spacing;
        const SampleLine line =
            alongRows ? SampleLine{bitmap.topRow + bitmap.bytesPerRow * offset, bytesPerPixel, lineLength}
                      : SampleLine{bitmap.topRow + static_cast<std::ptrdiff_t>(offset) * bytesPerPixel,
                                   bitmap.bytesPerRow, lineLength};
        const int run = blackRunFromEdge(line, bytesPerPixel, near);
        if (run >= 0) width = width < 0 ? run : std::min(width, run);
    }
    return std::max(width, 0);
}

int dividingLength(const BlackRegionBitmap& bitmap, bool near, bool alongRows) {
    const int lineLength = alongRows ? bitmap.pixelsWide : bitmap.pixelsHigh;
    if (!bitmap.isScannable()) return near ? 0 : lineLength;
    const int width = borderWidth(bitmap, near, alongRows);
    return near ? width : lineLength - width;
}

// The picture between two borders, or the whole line when the borders would leave too little of
// it to be a letterbox or pillarbox.
struct Span {
    int start, end;
};
Span pictureBetween(int start, int end, int lineLength) {
    if ((end - start) * 3 < lineLength) return {0, lineLength};
    return {start, end};
}

}  // namespace

bool BlackRegionBitmap::isScannable() const {
    const int bytesPerPixel = bitsPerPixel / 8;
    return topRow && bytesPerPixel >= 1 && bytesPerPixel <= 4 && pixelsWide > numberOfSamplePoint &&
           pixelsHigh > numberOfSamplePoint;
}

int dividingLengthHorizontal(const BlackRegionBitmap& bitmap, bool near) {
    return dividingLength(bitmap, near, true);
}

int dividingLengthVertical(const BlackRegionBitmap& bitmap, bool near) {
    return dividingLength(bitmap, near, false);
}

platform::Rect extentByDividingBlackRegion(const BlackRegionBitmap& bitmap) {
    const double width = bitmap.pixelsWide > 0 ? bitmap.pixelsWide : 0;
    const double height = bitmap.pixelsHigh > 0 ? bitmap.pixelsHigh : 0;
    if (!bitmap.isScannable()) return {0, 0, width, height};
    const Span columns = pictureBetween(dividingLengthHorizontal(bitmap, true),
                                        dividingLengthHorizontal(bitmap, false), bitmap.pixelsWide);
    const Span rows = pictureBetween(dividingLengthVertical(bitmap, true), dividingLengthVertical(bitmap, false),
                                     bitmap.pixelsHigh);
    // Measured against the bitmap's own height, so the rectangle stays in the pixels scanned.
    return {static_cast<double>(columns.start), static_cast<double>(bitmap.pixelsHigh - rows.end),
            static_cast<double>(columns.end - columns.start), static_cast<double>(rows.end - rows.start)};
}

platform::Rect extentByDividingBlackRegion(const platform::PixelImage& image) {
    if (image.isEmpty()) return {};
    // The picture keeps its bottom row first; walk its rows backwards so row 0 is the top.
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(image.width()) * 4;
    BlackRegionBitmap bitmap{image.bytes() + rowBytes * (image.height() - 1), image.width(), image.height(),
                             32, -rowBytes};
    return extentByDividingBlackRegion(bitmap);
}

DNCropSpan DNInwardCropSpan(double start, double end) {
    const int offset = std::max(0, static_cast<int>(std::ceil((start - kPixelSlack) / 4)) * 4);
    const int last = static_cast<int>(std::floor(end + kPixelSlack));
    return {offset, std::max(0, (last - offset) / 4 * 4)};
}
