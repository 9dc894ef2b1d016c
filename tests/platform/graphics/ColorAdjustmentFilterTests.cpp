/*
 * Sets inputs by key on filters made by name, asks for the output picture and compares its pixels
 * with values worked out by hand. The colour filters run on a single pixel, since they treat each
 * pixel by itself; the transform runs on a small picture whose pixels all differ, so that a wrong
 * position shows. Colours are premultiplied by alpha, which the expected values of the
 * half-transparent cases depend on. Null stands for no output, so tests check the pointer before
 * they read a pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "PixelColorNear.h"
#include "platform/graphics/ImageFilter.h"

using namespace platform;
using pixeltest::expectNear;

namespace {

using Inputs = std::vector<std::pair<std::string, FilterValue>>;

FilterImage run(const std::string& name, const Inputs& inputs) {
    const auto filter = ImageFilterRegistry::filterWithName(name);
    // An unknown name gives the same null as a filter without output. Inputs not listed keep the
    // defaults the registry has set.
    if (!filter) return nullptr;
    for (const auto& [key, value] : inputs) filter->setValue(key, value);
    return filter->outputImage();
}

FilterImage onePixel(PixelColor color) {
    auto image = std::make_shared<PixelImage>(1, 1);
    image->setPixel(0, 0, color);
    return image;
}

}  // namespace

TEST(ColorAdjustmentFilters, AdjustStraightColoursAndKeepAlpha) {
    const PixelColor colour{0.2f, 0.4f, 0.6f, 1};
    // The Rec. 709 luma weights, which add up to 1 and so leave greys as they are. Here 0.0425 +
    // 0.2861 + 0.0433 = 0.3719.
    const float grey = 0.2126f * 0.2f + 0.7152f * 0.4f + 0.0722f * 0.6f;
    struct Case {
        const char* name;
        const char* filter;
        Inputs inputs;
        // Contrast 2 doubles the distance from 0.5: 0.2 becomes -0.1 and is clamped to 0, 0.4
        // becomes 0.3, 0.6 becomes 0.7. With alpha 0.5 a stored 0.2 is a straight 0.4: gamma 2
        // gives 0.16, stored as 0.08, and brightness 0.5 gives 0.9, stored as 0.45.
        PixelColor input, expected;
    } cases[] = {
        {"controls at their defaults", "CIColorControls", {}, colour, colour},
        {"no saturation", "CIColorControls", {{"inputSaturation", 0.0}}, colour, {grey, grey, grey, 1}},
        {"brighter", "CIColorControls", {{"inputBrightness", 0.1}}, colour, {0.3f, 0.5f, 0.7f, 1}},
        {"more contrast, clamped", "CIColorControls", {{"inputContrast", 2.0}}, colour, {0, 0.3f, 0.7f, 1}},
        {"gamma", "CIGammaAdjust", {{"inputPower", 2.0}}, colour, {0.04f, 0.16f, 0.36f, 1}},
        {"gamma at its default", "CIGammaAdjust", {}, colour, colour},
        // Half transparent: the colour is adjusted before the alpha multiplies it.
        {"gamma, half transparent",
         "CIGammaAdjust",
         {{"inputPower", 2.0}},
         {0.2f, 0.2f, 0.2f, 0.5f},
         {0.08f, 0.08f, 0.08f, 0.5f}},
        {"brighter, half transparent",
         "CIColorControls",
         {{"inputBrightness", 0.5}},
         {0.2f, 0.2f, 0.2f, 0.5f},
         {0.45f, 0.45f, 0.45f, 0.5f}},
        {"hue at its default", "CIHueAdjust", {}, colour, colour},
        {"hue keeps greys",
         "CIHueAdjust",
         {{"inputAngle", 2.0}},
         {0.5f, 0.5f, 0.5f, 1},
         {0.5f, 0.5f, 0.5f, 1}},
        {"a full turn of hue", "CIHueAdjust", {{"inputAngle", 2 * std::numbers::pi}}, colour, colour},
        {"transparent stays transparent", "CIColorControls", {{"inputBrightness", 0.5}}, {}, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The picture is added here, which is why the cases are not const.
        c.inputs.push_back({"inputImage", onePixel(c.input)});
        const FilterImage out = run(c.filter, c.inputs);
        ASSERT_TRUE(out);
        expectNear(out->pixel(0, 0), c.expected);
    }
}

TEST(ColorAdjustmentFilters, HalfATurnOfHueMakesRedBlueGreen) {
    // Just the order of the channels is checked: red starts as the largest and must end as the
    // smallest, whatever the exact values of the turn.
    const FilterImage out = run(
        "CIHueAdjust", {{"inputImage", onePixel({0.8f, 0.1f, 0.1f, 1})}, {"inputAngle", std::numbers::pi}});
    ASSERT_TRUE(out);
    const PixelColor turned = out->pixel(0, 0);
    EXPECT_LT(turned.red, turned.green);
    EXPECT_LT(turned.red, turned.blue);
}

TEST(ColorAdjustmentFilters, NeedAnImage) {
    for (const char* name : {"CIColorControls", "CIGammaAdjust", "CIHueAdjust"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run(name, {}), nullptr);
        // A picture without pixels is a non-null pointer, yet it must count as no picture.
        EXPECT_EQ(run(name, {{"inputImage", FilterImage(std::make_shared<PixelImage>())}}), nullptr);
    }
}

TEST(AffineTransformExtent, TheOutputCoversTheRectangleAsked) {
    // 4 × 2, every pixel its own colour.
    auto image = std::make_shared<PixelImage>(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) image->setPixel(x, y, {x / 4.0f, y / 2.0f, 1, 1});
    // A quarter turn about the origin lands in (-2, 0, 2, 4): (x, y) -> (-y, x).
    const FilterImage turned = run("CIAffineTransform", {{"inputImage", FilterImage(image)},
                                                         {"inputTransform", FilterVector{0, 1, -1, 0, 0, 0}},
                                                         {"inputExtent", FilterVector{-2, 0, 2, 4}}});
    ASSERT_TRUE(turned);
    ASSERT_EQ(turned->width(), 2);
    ASSERT_EQ(turned->height(), 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            // Pixel (x, y) covers x to x + 1 and y to y + 1. Turned, it covers -y - 1 to -y
            // across, and less the extent's left edge of -2 that is column 1 - y; its row is x. So
            // (3, 0) lands in (1, 3).
            expectNear(turned->pixel(1 - y, x), image->pixel(x, y));
        }

    // Edges a hair off whole pixels snap to them.
    const FilterImage snapped =
        run("CIAffineTransform",
            {{"inputImage", FilterImage(image)}, {"inputExtent", FilterVector{1e-9, 0, 4 - 2e-9, 2}}});
    ASSERT_TRUE(snapped);
    // The right edge is 1e-9 + 4 - 2e-9 = 4 - 1e-9, which snaps to 4, as the left one snaps to 0.
    // Equality is exact, so no trace of blending between neighbours may remain.
    EXPECT_EQ(*snapped, *image);

    // No width, a width that is not a number, a width too large to allocate sensibly, and an
    // infinite origin: each must give null instead of a picture.
    for (const FilterVector& bad : {FilterVector{0, 0, 0, 2}, FilterVector{0, 0, NAN, 2},
                                    FilterVector{0, 0, 1e9, 2}, FilterVector{INFINITY, 0, 4, 2}}) {
        SCOPED_TRACE(bad.at(2));
        EXPECT_EQ(run("CIAffineTransform", {{"inputImage", FilterImage(image)}, {"inputExtent", bad}}),
                  nullptr);
    }
}
