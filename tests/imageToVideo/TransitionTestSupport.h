// Small pictures for the transition tests: plain colours, and a pattern whose every pixel tells
// where it came from, so that a shifted or turned picture shows by how much.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "platform/graphics/ImageFilter.h"
#include "platform/graphics/PixelImage.h"

namespace platform {
inline void PrintTo(const PixelColor& c, std::ostream* out) {
    *out << "(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}
}  // namespace platform

namespace transition_testing {

using platform::FilterImage;
using platform::PixelColor;

inline const PixelColor kRed{1, 0, 0, 1};
inline const PixelColor kBlue{0, 0, 1, 1};
inline const PixelColor kClear{0, 0, 0, 0};

inline FilterImage plain(int width, int height, PixelColor color) {
    platform::PixelImage picture(width, height);
    picture.fill(color);
    return std::make_shared<const platform::PixelImage>(std::move(picture));
}

// Pixel (x, y) has red (6x + 3)/255 and green (6y + 3)/255: pictures up to 42 pixels a side.
inline PixelColor patternAt(int x, int y) {
    return {(6 * x + 3) / 255.0f, (6 * y + 3) / 255.0f, 0.5f, 1};
}

inline FilterImage pattern(int width, int height) {
    return std::make_shared<const platform::PixelImage>(platform::PixelImage::generate(
        width, height,
        [](double x, double y) { return patternAt(static_cast<int>(x), static_cast<int>(y)); }));
}

// Within two steps of 8 bits in every component.
inline ::testing::AssertionResult sameColor(const PixelColor& actual, const PixelColor& expected,
                                            float tolerance = 2.5f / 255) {
    const auto close = [tolerance](float a, float b) { return a - b <= tolerance && b - a <= tolerance; };
    if (close(actual.red, expected.red) && close(actual.green, expected.green) &&
        close(actual.blue, expected.blue) && close(actual.alpha, expected.alpha)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << ::testing::PrintToString(actual) << " is not " << ::testing::PrintToString(expected);
}

// Every pixel of the picture against the colour `expected(x, y)` gives; stops at the first miss.
template <class Expected>
::testing::AssertionResult everyPixel(const FilterImage& picture, int width, int height, Expected expected) {
    if (!picture) return ::testing::AssertionFailure() << "no picture";
    if (picture->width() != width || picture->height() != height) {
        return ::testing::AssertionFailure() << "size " << picture->width() << "x" << picture->height();
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto same = sameColor(picture->pixel(x, y), expected(x, y));
            if (!same) return same << " at (" << x << ", " << y << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace transition_testing
