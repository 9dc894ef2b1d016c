// The progress of the item being converted, as the conversion manager and the engine adapters
// hand it over: four whole numbers, laid out as the disc engine fills them.
#pragma once

#include <cstdint>

struct DNEncodeProgress {
    std::int32_t convertedTime = 0;  // seconds of the input converted
    std::int32_t fps = 0;            // the engine's frame rate
    std::int32_t frameNumber = 0;    // frames of output the engine's run has written
    std::int32_t percent = 0;        // overall, 0 to 100

    bool operator==(const DNEncodeProgress&) const = default;
};
