/*
 * Checks a pixel buffer of four bytes per pixel, whose colours are held to their alpha, as it is
 * read, written, sampled, scaled, composed and generated. Pixel (0, 0) lies at the lower left with
 * its centre at (0.5, 0.5), and the expected values follow from that. Computed colours are
 * compared within a small tolerance, while trips through the platform's image or a PNG file are
 * compared for equality because they must not change a pixel. Bad sizes, positions and files are
 * expected to give an empty picture, a transparent pixel or no change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PixelImage.h"
#include "support/HeldProcessors.h"
#include "support/TestEnvironment.h"

using platform::Color;
using platform::GraphicsContext;
using platform::Image;
using platform::PixelColor;
using platform::PixelImage;

namespace {

// One step of an 8-bit component. Storing a colour can move it by up to half a step, so 0.5, which
// is 127.5 steps, never comes back exactly.
constexpr float kByte = 1.0f / 255;

void expectColorNear(const PixelColor& actual, const PixelColor& expected, float tolerance = kByte) {
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
}

// 3 × 2 pixels, each its own opaque colour: pixel (x, y) is (x / 2, y, 0.5).
PixelImage gradient() {
    PixelImage image(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) image.setPixel(x, y, {x / 2.0f, static_cast<float>(y), 0.5f, 1});
    return image;
}

TEST(PixelImage, SizesAndPixelAccess) {
    EXPECT_TRUE(PixelImage().isEmpty());
    EXPECT_TRUE(PixelImage(-3, 4).isEmpty());
    EXPECT_TRUE(PixelImage(3, 0).isEmpty());
    PixelImage image(3, 2);
    // 3 × 2 pixels at 4 bytes each, with no padding between rows.
    EXPECT_EQ(image.byteCount(), 24u);
    EXPECT_EQ(image.extent(), platform::Rect(0, 0, 3, 2));
    EXPECT_EQ(image.pixel(2, 1), PixelColor{});
    // Out-of-range components are clamped, and a colour brighter than its alpha is held to it.
    image.setPixel(1, 1, {2, -1, std::numeric_limits<float>::quiet_NaN(), 0.5f});
    // Red 2 is clamped to 1 and then held to the alpha of 0.5; the negative green and the NaN blue
    // both become 0.
    expectColorNear(image.pixel(1, 1), {0.5f, 0, 0, 0.5f});
    // Writes outside do nothing; reads outside are transparent black.
    image.setPixel(3, 0, {1, 1, 1, 1});
    image.setPixel(-1, 0, {1, 1, 1, 1});
    EXPECT_EQ(image.pixel(3, 0), PixelColor{});
    EXPECT_EQ(image.pixel(0, -1), PixelColor{});
    image.fill({0.25f, 0.25f, 0.25f, 1});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) expectColorNear(image.pixel(x, y), {0.25f, 0.25f, 0.25f, 1});
}

TEST(PixelImage, RowZeroIsTheBottomRow) {
    const PixelImage image = gradient();
    // Bytes are kept bottom row first; topDownBytes starts at the top row.
    EXPECT_EQ(image.bytes()[4 * 0 + 1], 0);    // (0, 0) green 0
    // Row 1 starts after 3 pixels of 4 bytes, at byte 12, and green is the second byte of a pixel.
    EXPECT_EQ(image.bytes()[4 * 3 + 1], 255);  // (0, 1) green 1
    const auto topDown = image.topDownBytes();
    ASSERT_EQ(topDown.size(), image.byteCount());
    EXPECT_EQ(topDown[1], 255);
    EXPECT_EQ(topDown[4 * 3 + 1], 0);
    EXPECT_EQ(topDown[4 * 2], 255);  // (2, 1) red 1

    // The platform's image has the same lower-left origin, both ways.
    const Image converted = image.toImage();
    ASSERT_TRUE(converted.isValid());
    EXPECT_EQ(converted.pixelsWide(), 3);
    EXPECT_EQ(converted.pixelsHigh(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const PixelColor p = image.pixel(x, y);
            // Sampling at x + 0.5, y + 0.5 hits the pixel's centre, away from its neighbours. The
            // gradient is opaque, so its components mean the same with or without alpha multiplied
            // in.
            EXPECT_TRUE(
                converted.colorAtPoint({x + 0.5, y + 0.5}).isClose(Color::rgb(p.red, p.green, p.blue)))
                << x << "," << y;
        }
    // Equality, not nearness: converting there and back must keep each component as stored,
    // including the rounded 0.5.
    EXPECT_EQ(PixelImage::fromImage(converted), image);

    // A picture drawn by the platform with red along its bottom.
    const Image drawn = Image::drawn({4, 4}, [](GraphicsContext& c) {
        c.fillRect({0, 0, 4, 1}, Color::redColor());
    });
    const PixelImage read = PixelImage::fromImage(drawn);
    ASSERT_EQ(read.width(), 4);
    // The one-point strip at y = 0 must arrive in row 0. Row 3 was never drawn on and stays
    // transparent, so a vertical flip would fail both checks.
    expectColorNear(read.pixel(1, 0), {1, 0, 0, 1});
    expectColorNear(read.pixel(1, 3), {});
    EXPECT_TRUE(PixelImage::fromImage(Image()).isEmpty());
    EXPECT_FALSE(PixelImage().toImage().isValid());
}

// Colours here are already multiplied by alpha: red 0.25 at alpha 0.5 is a half-bright red at half
// cover. Dividing by alpha and multiplying again on the way could shift a component by a step,
// which the exact comparison would catch.
TEST(PixelImage, TranslucentPixelsSurviveTheRoundTrip) {
    PixelImage image(2, 1);
    image.setPixel(0, 0, {0.25f, 0.1f, 0, 0.5f});
    image.setPixel(1, 0, {0, 0, 0, 0});
    EXPECT_EQ(PixelImage::fromImage(image.toImage()), image);
}

// Interpolation weighs the pixels whose centres surround the point and counts those outside as
// transparent. At x = 1.25, between centres 0.5 and 1.5, white weighs 0.75. At y = 1.25 the only
// row weighs 0.25, so black keeps just a quarter of its alpha. Nearest takes the pixel that
// contains the point, so x = 1.0 already belongs to the white one and x = 2.0 to none.
TEST(PixelImage, Sampling) {
    PixelImage image(2, 1);  // black | white, both opaque
    image.setPixel(0, 0, {0, 0, 0, 1});
    image.setPixel(1, 0, {1, 1, 1, 1});
    // NaN and 1e300 fit no integer, and converting them to one is undefined in C++, so they have
    // to be answered without becoming a pixel index.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y;
        PixelColor interpolated, nearest;
    };
    const Case cases[] = {
        {0.5, 0.5, {0, 0, 0, 1}, {0, 0, 0, 1}},               // centres are exact
        {1.5, 0.5, {1, 1, 1, 1}, {1, 1, 1, 1}},               //
        {1.0, 0.5, {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}},      // halfway between centres
        {1.25, 0.5, {0.75f, 0.75f, 0.75f, 1}, {1, 1, 1, 1}},  //
        {2.0, 0.5, {0.5f, 0.5f, 0.5f, 0.5f}, {}},             // the right edge fades out
        {1.5, 0.0, {0.5f, 0.5f, 0.5f, 0.5f}, {1, 1, 1, 1}},   // and the bottom edge
        {0.5, 1.25, {0, 0, 0, 0.25f}, {}},                    // above the top
        {-0.75, 0.5, {}, {}},                                 // outside
        {1e300, 0.5, {}, {}},                                 //
        {nan, 0.5, {}, {}},                                   //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // The tolerance can be far below one 8-bit step because the stored components are all 0 or
        // 1, which bytes hold exactly.
        expectColorNear(image.sample(c.x, c.y), c.interpolated, 1e-5f);
        expectColorNear(image.sampleNearest(c.x, c.y), c.nearest, 1e-5f);
    }
}

TEST(PixelImage, FromFile) {
    const std::string folder = vantrel::testing::makeTempFolder("pixels");
    const PixelImage image = gradient();
    const std::string png = folder + "/gradient.png";
    ASSERT_TRUE(image.toImage().savePNG(png));
    EXPECT_EQ(PixelImage::fromFile(png), image);

    EXPECT_TRUE(PixelImage::fromFile(folder + "/missing.png").isEmpty());
    // The data opens with the PNG signature, so recognising the format is not enough: decoding
    // what follows must fail and give an empty picture.
    const std::string damaged =
        vantrel::testing::writeFile(folder + "/damaged.png", "\x89PNG\r\n\x1a\nnot really");
    EXPECT_TRUE(PixelImage::fromFile(damaged).isEmpty());
    EXPECT_TRUE(PixelImage::fromFile(folder).isEmpty());
}

// The outer rows must stay fully opaque, unlike in sample(), which fades at the border. Row 15 of
// 16 has its centre at 15.5 / 4 = 3.875 in the source, beyond the last centre at 3.5, where
// sample() would leave only 0.625 of the colour.
TEST(PixelImage, ScaledKeepsColoursAndOrientation) {
    PixelImage image(4, 4);  // red bottom half, blue top half
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, y < 2 ? PixelColor{1, 0, 0, 1} : PixelColor{0, 0, 1, 1});
    const PixelImage big = image.scaled(8, 16);
    ASSERT_EQ(big.width(), 8);
    ASSERT_EQ(big.height(), 16);
    expectColorNear(big.pixel(3, 0), {1, 0, 0, 1});
    expectColorNear(big.pixel(3, 15), {0, 0, 1, 1});
    const PixelImage small = image.scaled(1, 2);
    ASSERT_EQ(small.height(), 2);
    expectColorNear(small.pixel(0, 0), {1, 0, 0, 1});
    EXPECT_TRUE(image.scaled(0, 5).isEmpty());
    EXPECT_TRUE(image.scaled(5, -1).isEmpty());
}

TEST(PixelImage, DrawComposesSourceOverAtTheLowerLeftPosition) {
    PixelImage canvas(4, 4);
    canvas.fill({0, 0, 1, 1});
    PixelImage red(1, 1);
    red.fill({1, 0, 0, 1});
    // The single red pixel is stretched over columns 2 and 3 of rows 0 and 1; (1, 0) and (3, 3)
    // lie just outside and keep the blue.
    canvas.draw(red, 2, 0, 2, 2);  // the bottom-right quarter
    expectColorNear(canvas.pixel(3, 0), {1, 0, 0, 1});
    expectColorNear(canvas.pixel(2, 1), {1, 0, 0, 1});
    expectColorNear(canvas.pixel(1, 0), {0, 0, 1, 1});
    expectColorNear(canvas.pixel(3, 3), {0, 0, 1, 1});

    PixelImage halfWhite(1, 1);
    // White at half cover, with alpha multiplied in. Source-over adds half of what lies below:
    // blue gives (0.5, 0.5, 1) and red gives (1, 0.5, 0.5). Source and result are both rounded to
    // bytes, hence the tolerance of two steps.
    halfWhite.fill({0.5f, 0.5f, 0.5f, 0.5f});
    canvas.draw(halfWhite, 0, 0, 4, 4);
    expectColorNear(canvas.pixel(0, 3), {0.5f, 0.5f, 1, 1}, 2 * kByte);
    expectColorNear(canvas.pixel(3, 0), {1, 0.5f, 0.5f, 1}, 2 * kByte);

    // A zero width, an empty source and a NaN position must each leave the canvas exactly as it
    // was.
    const PixelImage before = canvas;
    canvas.draw(red, 0, 0, 0, 4);
    canvas.draw(PixelImage(), 0, 0, 4, 4);
    canvas.draw(red, std::nan(""), 0, 4, 4);
    EXPECT_EQ(canvas, before);
}

TEST(PixelImage, GenerateCallsTheKernelAtEveryPixelCentre) {
    // Large enough to be split over threads, one for each processor the program may use.
    const vantrel::testing::HeldProcessors processors(4);
    const int width = 301, height = 203;
    // Blue turns to 1 if either coordinate is a whole number. Pixel centres end in .5, so a blue
    // of 0 everywhere shows that the kernel was never called at a pixel's corner or edge. The
    // kernel may run on several threads at once and therefore only reads what it captures.
    const PixelImage image = PixelImage::generate(width, height, [&](double x, double y) {
        return PixelColor{static_cast<float>(x / width), static_cast<float>(y / height),
                          std::floor(x) == x || std::floor(y) == y ? 1.0f : 0.0f, 1};
    });
    ASSERT_EQ(image.width(), width);
    ASSERT_EQ(image.height(), height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const PixelColor p = image.pixel(x, y);
            // Half a step is the most that rounding to a byte can add; the extra 1e-6 covers float
            // arithmetic.
            ASSERT_NEAR(p.red, (x + 0.5) / width, kByte / 2 + 1e-6) << x << "," << y;
            ASSERT_NEAR(p.green, (y + 0.5) / height, kByte / 2 + 1e-6) << x << "," << y;
            ASSERT_EQ(p.blue, 0) << x << "," << y;
        }
    EXPECT_TRUE(PixelImage::generate(0, 10, [](double, double) { return PixelColor{}; }).isEmpty());
    // Rows from 250 up throw, as their centres start at 250.5, while earlier rows succeed. An
    // exception that escapes a std::thread ends the program, so a failure on a worker has to be
    // carried back to the caller.
    EXPECT_THROW(PixelImage::generate(300, 300,
                                      [](double, double y) -> PixelColor {
                                          if (y > 250) throw std::runtime_error("kernel failed");
                                          return {};
                                      }),
                 std::runtime_error);
}

}  // namespace
