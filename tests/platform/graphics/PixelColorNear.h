// Compares filtered pixels with what a test worked out, allowing for the 8-bit rounding of a
// stored pixel and of its inputs.
#pragma once

#include <gtest/gtest.h>

#include "platform/graphics/PixelImage.h"

namespace pixeltest {

inline constexpr float kPixelTolerance = 1.5f / 255;

inline void expectNear(const platform::PixelColor& actual, const platform::PixelColor& expected) {
    EXPECT_NEAR(actual.red, expected.red, kPixelTolerance);
    EXPECT_NEAR(actual.green, expected.green, kPixelTolerance);
    EXPECT_NEAR(actual.blue, expected.blue, kPixelTolerance);
    EXPECT_NEAR(actual.alpha, expected.alpha, kPixelTolerance);
}

}  // namespace pixeltest
