// Helpers of the cover flow's tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/graphics/Geometry.h"

namespace coverflowtest {

// Rectangles made of sums of fractions (71.6-point steps, 0.85 of an item) are compared closely.
inline void expectRectNear(const platform::Rect& actual, const platform::Rect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9);
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

}  // namespace coverflowtest
