/*
 * Works out the size a recording gets from a preset and a source size, and bounds the frame rate.
 * A box of zeros leaves the source's size alone apart from the rounding to even sides; any other
 * box can only shrink the picture.
 */
#include "platform/capture/CapturePresets.h"

#include <algorithm>
#include <cmath>

namespace platform::capture {

namespace {

const CapturePreset kPresets[] = {
    {"Low", true, {192, 144}},      {"Medium", true, {480, 360}},     {"High", true, {0, 0}},
    {"320x240", true, {320, 240}},  {"352x288", false, {352, 288}},   {"640x480", false, {640, 480}},
    {"960x540", false, {960, 540}}, {"1280x720", false, {1280, 720}}, {"Photo", true, {0, 0}},
};
constexpr std::size_t kHighIndex = 2;

int evenAtLeastTwo(double value) {
    const int whole = static_cast<int>(std::floor(value));
    // 361 becomes 360, and 1 or 0 becomes 2.
    return std::max(2, whole - whole % 2);
}

}  // namespace

const CapturePreset* capturePresets() {
    return kPresets;
}

std::size_t capturePresetCount() {
    return std::size(kPresets);
}

const CapturePreset& capturePresetAt(std::size_t index) {
    return index < std::size(kPresets) ? kPresets[index] : kPresets[kHighIndex];
}

PixelSize recordedSize(const CapturePreset& preset, PixelSize source) {
    if (source.width <= 0 || source.height <= 0) return {};
    double scale = 1;
    if (preset.box.width > 0 && preset.box.height > 0) {
        // The tighter side decides: 1280 × 720 in the 640 × 480 box scales by min(1, 0.5, 0.667)
        // to 640 × 360.
        scale = std::min({1.0, static_cast<double>(preset.box.width) / source.width,
                          static_cast<double>(preset.box.height) / source.height});
    }
    return {evenAtLeastTwo(source.width * scale), evenAtLeastTwo(source.height * scale)};
}

int frameRateLimit(double framesPerSecond) {
    // Negated so that NaN ends here too and never reaches the cast.
    if (!(framesPerSecond >= 1)) return 1;
    if (framesPerSecond > 1000) return 1000;
    return static_cast<int>(framesPerSecond);
}

}  // namespace platform::capture
