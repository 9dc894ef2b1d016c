#include "Utilities/BlackRegion.h"

#include <cstring>

#include "platform/graphics/PixelImage.h"

namespace {

// A pixel ends the border when it is brighter than the mean of the line so far by more than this.
constexpr float kJumpThreshold = 10.0f;
// A position counts only when more lines than this agree on it.
constexpr std::size_t kLeastAgreement = 5;

// The sum of the pixel's bytes (alpha included), 0 to 1020.
int pixelValue(const std::uint8_t* pixel, int bytesPerPixel) {
    std::uint8_t word[4] = {0, 0, 0, 0};
    std::memcpy(word, pixel, static_cast<std::size_t>(bytesPerPixel));
    return word[0] + word[1] + word[2] + word[3];
}

// One sampled line: `length` pixels from `start`, `step` bytes apart, walked from the edge inward.
struct SampleLine {
    const std::uint8_t* start;
    std::ptrdiff_t step;
    int length;
};

// The index of the last border pixel walked over, or -1 when no pixel jumps above the mean.
int borderEndOnLine(const SampleLine& line, int bytesPerPixel, bool near) {
    auto valueAt = [&](int index) { return pixelValue(line.start + line.step * index, bytesPerPixel); };
    const int first = near ? 0 : line.length - 1;
    float mean = static_cast<float>(valueAt(first));
    float count = 1;
    for (int walked = 1; walked < line.length; ++walked) {
        const int index = near ? walked : line.length - 1 - walked;
        const float v = static_cast<float>(valueAt(index));
        if (v - mean > kJumpThreshold) return near ? index - 1 : index + 1;
        mean = (mean * count + v) / (count + 1);
        count += 1;
    }
    return -1;
}

// The position that most sampled lines agree on, or the edge itself when too few agree.
int agreedPosition(const std::array<int, numberOfSamplePoint>& positions, bool near, int lineLength) {
    const auto groups = groupSamplePositions(positions);
    const std::vector<int>* best = nullptr;
    int bestPosition = 0;
    for (const auto& [position, members] : groups) {
        if (!best || members.size() > best->size()) {
            best = &members;
            bestPosition = position;
        }
    }
    if (!best || best->size() <= kLeastAgreement) return near ? 0 : lineLength;
    return bestPosition;
}

// Lines are rows (`alongRows`) or columns; `across` is how many of them there are.
int dividingLength(const BlackRegionBitmap& bitmap, bool near, bool alongRows) {
    const int bytesPerPixel = bitmap.bitsPerPixel / 8;
    const int across = alongRows ? bitmap.pixelsHigh : bitmap.pixelsWide;
    const int lineLength = alongRows ? bitmap.pixelsWide : bitmap.pixelsHigh;
    if (!bitmap.isScannable()) return near ? 0 : lineLength;
    const int spacing = across / numberOfSamplePoint;
    std::array<int, numberOfSamplePoint> positions{};
    for (int k = 0; k < numberOfSamplePoint; ++k) {
        const int offset = k * spacing;
        SampleLine line{};
        if (alongRows) {
            line = {bitmap.topRow + bitmap.bytesPerRow * offset, bytesPerPixel, lineLength};
        } else {
            line = {bitmap.topRow + static_cast<std::ptrdiff_t>(offset) * bytesPerPixel, bitmap.bytesPerRow,
                    lineLength};
        }
        positions[static_cast<std::size_t>(k)] = borderEndOnLine(line, bytesPerPixel, near);
    }
    return agreedPosition(positions, near, lineLength);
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

std::map<int, std::vector<int>> groupSamplePositions(const std::array<int, numberOfSamplePoint>& positions) {
    std::map<int, std::vector<int>> groups;
    for (int position : positions) {
        if (position >= 0) groups[position].push_back(position);
    }
    return groups;
}

platform::Rect extentByDividingBlackRegion(const BlackRegionBitmap& bitmap) {
    const double width = bitmap.pixelsWide > 0 ? bitmap.pixelsWide : 0;
    const double height = bitmap.pixelsHigh > 0 ? bitmap.pixelsHigh : 0;
    if (!bitmap.isScannable()) return {0, 0, width, height};
    const int left = dividingLengthHorizontal(bitmap, true);
    const int right = dividingLengthHorizontal(bitmap, false);
    const int top = dividingLengthVertical(bitmap, true);
    const int bottom = dividingLengthVertical(bitmap, false);
    // Measured against the bitmap's own height, so the rectangle stays in the pixels scanned.
    return {static_cast<double>(left), static_cast<double>(bitmap.pixelsHigh - bottom),
            static_cast<double>(right - left), static_cast<double>(bottom - top)};
}

platform::Rect extentByDividingBlackRegion(const platform::PixelImage& image) {
    if (image.isEmpty()) return {};
    // The picture keeps its bottom row first; walk its rows backwards so row 0 is the top.
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(image.width()) * 4;
    BlackRegionBitmap bitmap{image.bytes() + rowBytes * (image.height() - 1), image.width(), image.height(),
                             32, -rowBytes};
    return extentByDividingBlackRegion(bitmap);
}
