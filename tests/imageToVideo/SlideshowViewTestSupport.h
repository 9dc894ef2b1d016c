// Helpers of the slideshow view tests: plain-coloured photos and colour comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

namespace slideshowviewtest {

inline platform::Image photo(platform::Size size, platform::Color color) {
    return platform::Image::drawn(size, [&](platform::GraphicsContext& context) {
        context.fillRect(platform::Rect({0, 0}, size), color);
    });
}

// Compares channel by channel, alpha included, so a transparent pixel is not near an opaque one of
// the same colour. With the default tolerance 0.45 still counts as 0.5 and 0.57 does not; a NaN
// channel fails the comparison. The result carries both colours, so a failing EXPECT_TRUE prints
// them.
inline ::testing::AssertionResult near(const platform::Color& actual, const platform::Color& expected,
                                       double tolerance = 0.06) {
    if (std::fabs(actual.red - expected.red) <= tolerance &&
        std::fabs(actual.green - expected.green) <= tolerance &&
        std::fabs(actual.blue - expected.blue) <= tolerance &&
        std::fabs(actual.alpha - expected.alpha) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.red << ", " << actual.green << ", " << actual.blue << ", " << actual.alpha
           << ") is not (" << expected.red << ", " << expected.green << ", " << expected.blue << ", "
           << expected.alpha << ")";
}

}  // namespace slideshowviewtest
