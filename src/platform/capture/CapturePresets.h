// platform::capture presets: the one table that says how large a recording of each quality is.
// A preset either keeps the source's size ("High", "Photo"), fits the picture inside a fixed box
// keeping its proportions (the named sizes, "Low", "Medium"). Sizes are made even, as the H.264
// encoder needs. Pure functions, safe on any thread.
#pragma once

#include <cstddef>
#include <string>

namespace platform::capture {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct CapturePreset {
    const char* title;  // what a settings sheet lists
    bool localizedTitle;
    PixelSize box;  // 0 × 0: the source's own size
};

// The nine presets in their fixed order: Low, Medium, High, 320x240, 352x288, 640x480, 960x540,
// 1280x720, Photo.
const CapturePreset* capturePresets();
std::size_t capturePresetCount();
// The preset at `index`; an index past the table gives High.
const CapturePreset& capturePresetAt(std::size_t index);

// The recorded size of a `source` picture under the preset: the source itself, or scaled down to
// fit the preset's box (never up), each side even and at least 2.
PixelSize recordedSize(const CapturePreset& preset, PixelSize source);

// The frame-rate limit as a whole number of frames a second: truncated, and at least 1.
int frameRateLimit(double framesPerSecond);

}  // namespace platform::capture
