/*
 * Draws into off-screen bitmaps through a GraphicsContext and compares single pixels, or counts of
 * inked ones, with what the drawing calls should leave. Each test makes its own bitmap, draws
 * through the reference that context() returns and takes image() after the last drawing step, so
 * no graphics state passes from one test to another. Pixels are read with the lower-left origin
 * whatever the orientation of the context, so the tests with a flipped context convert their
 * expected positions. Text measuring is checked by itself and against the ink that was drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Image.h"

using platform::AttributedString;
using platform::BezierPath;
using platform::BitmapContext;
using platform::Color;
using platform::CompositeOperation;
using platform::GraphicsContext;
using platform::Image;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

::testing::AssertionResult colorNear(const Image& image, Point p, Color expected, double scale = 1.0,
                                     double tolerance = 2.0 / 255) {
    // The default tolerance of 2/255 is two steps of an 8-bit channel: room for rounding in
    // blending, too little to hide a wrong colour.
    const Color actual = image.colorAtPoint(p, scale);
    if (actual.isClose(expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << platform::toString(p) << ": " << actual.toString()
                                         << ", expected " << expected.toString();
}

// Red on top, blue below, as seen on screen.
Image topRedBottomBlue() {
    // The block draws with y upwards, so the rectangle from y 5 to 10 is the upper half. Two
    // unlike halves make an upside-down drawing visible.
    return Image::drawn({10, 10}, [](GraphicsContext& c) {
        c.fillRect({0, 5, 10, 5}, Color::redColor());
        c.fillRect({0, 0, 10, 5}, Color::blueColor());
    });
}

TEST(BitmapContext, UnflippedAndFlippedContextsPlaceShapesAndKeepImagesUpright) {
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "unflipped");
        BitmapContext bitmap({100, 50}, 1.0, flipped);
        GraphicsContext& c = bitmap.context();
        EXPECT_EQ(c.isFlipped(), flipped);
        c.fillRect({0, 0, 10, 10}, Color::redColor());
        // The picture covers y 0 to 20 of the context. Read from the lower left that is 0 to 20
        // when unflipped, with red in 10 to 20, and 30 to 50 when flipped, with red in 40 to 50.
        // The probes sit in the middle of each half.
        c.drawImage(topRedBottomBlue(), {50, 0, 20, 20});
        const Image result = bitmap.image();
        // colorAtPoint reads with the lower-left origin: y 0 is the bottom row.
        const double nearY = flipped ? 45 : 5;
        EXPECT_TRUE(colorNear(result, {5, nearY}, Color::redColor()));
        // The mirrored spot must be empty, so a shape drawn at both ends, or at the wrong one,
        // fails.
        EXPECT_TRUE(colorNear(result, {5, 50 - nearY}, Color::clear()));
        // The picture's red half is on top on screen in both orientations.
        const double imageTop = flipped ? 45 : 15;
        const double imageBottom = flipped ? 35 : 5;
        EXPECT_TRUE(colorNear(result, {60, imageTop}, Color::redColor()));
        EXPECT_TRUE(colorNear(result, {60, imageBottom}, Color::blueColor()));
    }
}

TEST(BitmapContext, ScaleGivesMorePixelsForTheSamePoints) {
    BitmapContext bitmap({20, 10}, 2.0);
    bitmap.context().fillRect({0, 0, 10, 10}, Color::greenColor());
    const Image result = bitmap.image();
    EXPECT_EQ(result.size(), (Size{20, 10}));
    EXPECT_EQ(result.pixelsWide(2.0), 40);
    // At scale 2 a pixel is half a point wide. 9.75 is the centre of the last pixel inside the
    // rectangle (9.5 to 10) and 10.25 that of the first one outside, so an edge wrong by one pixel
    // shows.
    EXPECT_TRUE(colorNear(result, {9.75, 9.75}, Color::greenColor(), 2.0));
    EXPECT_TRUE(colorNear(result, {10.25, 5}, Color::clear(), 2.0));
}

TEST(BitmapContext, FillRulesClipsAndCompositing) {
    BitmapContext bitmap({100, 100});
    GraphicsContext& c = bitmap.context();
    // Even-odd counts the outlines around a point: one at (5, 5), so it is filled, two at (20,
    // 20), so it is a hole. Under the non-zero rule, two outlines wound the same way would fill
    // the middle too.
    BezierPath ring = BezierPath::rect({0, 0, 40, 40});
    ring.appendRect({10, 10, 20, 20});
    ring.setWindingRule(platform::WindingRule::EvenOdd);
    c.setFillColor(Color::black());
    c.fillPath(ring);

    // A clip confines drawing until the state is restored.
    c.saveGraphicsState();
    c.clipToRect({50, 0, 10, 10});
    // The fill reaches y 50 but the clip ends at y 10, hence blue at (55, 5) and nothing at (55,
    // 15). The red square drawn after the restore lies outside the clip and shows that it was
    // lifted.
    c.fillRect({50, 0, 50, 50}, Color::blueColor());
    c.restoreGraphicsState();
    c.fillRect({90, 90, 10, 10}, Color::redColor());

    // Destination-out erases where it paints; copy replaces, alpha included.
    c.fillRect({60, 60, 20, 20}, Color::greenColor());
    c.setCompositeOperation(CompositeOperation::DestinationOut);
    // Destination-out keeps the destination times (1 - source alpha). Opaque black therefore
    // leaves nothing for x 60 to 70, its colour plays no part, and the green from 70 to 80 stays.
    c.fillRect({60, 60, 10, 20}, Color::black());
    c.setCompositeOperation(CompositeOperation::Copy);
    c.fillRect({0, 60, 20, 20}, Color::redColor());
    // Source-over would mix this with the red beneath into an opaque purple. Copy must leave
    // half-transparent blue, with no trace of the red.
    c.fillRect({0, 60, 10, 20}, Color::blueColor().withAlpha(0.5));

    const Image result = bitmap.image();
    EXPECT_TRUE(colorNear(result, {5, 5}, Color::black()));
    EXPECT_TRUE(colorNear(result, {20, 20}, Color::clear()));  // the even-odd hole
    EXPECT_TRUE(colorNear(result, {55, 5}, Color::blueColor()));
    EXPECT_TRUE(colorNear(result, {55, 15}, Color::clear()));
    EXPECT_TRUE(colorNear(result, {95, 95}, Color::redColor()));
    EXPECT_TRUE(colorNear(result, {65, 70}, Color::clear()));
    EXPECT_TRUE(colorNear(result, {75, 70}, Color::greenColor()));
    EXPECT_TRUE(colorNear(result, {5, 70}, Color::blueColor().withAlpha(0.5)));
    EXPECT_TRUE(colorNear(result, {15, 70}, Color::redColor()));
}

TEST(BitmapContext, TransparencyLayerAppliesAlphaOnceToOverlappingShapes) {
    BitmapContext bitmap({40, 20});
    GraphicsContext& c = bitmap.context();
    // Set before the layer begins, so that it applies to the finished group. The shapes overlap
    // for x 10 to 30: (5, 10) is covered once, (20, 10) twice, and both must come out equal.
    c.setAlpha(0.5);
    c.beginTransparencyLayer();
    c.fillRect({0, 0, 30, 20}, Color::redColor());
    c.fillRect({10, 0, 30, 20}, Color::redColor());
    c.endTransparencyLayer();
    const Image result = bitmap.image();
    // Without the layer the overlap would be 75 % opaque.
    EXPECT_TRUE(colorNear(result, {5, 10}, Color::redColor().withAlpha(0.5)));
    EXPECT_TRUE(colorNear(result, {20, 10}, Color::redColor().withAlpha(0.5)));
}

TEST(BitmapContext, ShadowFallsByItsOffset) {
    BitmapContext bitmap({60, 60});
    GraphicsContext& c = bitmap.context();
    // The shadow of the square at 20 to 40 lies at x 25 to 45 and y 15 to 35. (42, 17) is in the
    // shadow but not in the square; (18, 42) would be covered if both offsets had the opposite
    // sign.
    c.setShadow(platform::Shadow{{5, -5}, 0, Color::black()});
    c.fillRect({20, 20, 20, 20}, Color::whiteColor());
    const Image result = bitmap.image();
    EXPECT_TRUE(colorNear(result, {30, 30}, Color::whiteColor()));
    // Right of and below the shape (a negative height is down): the shadow shows.
    EXPECT_TRUE(colorNear(result, {42, 17}, Color::black()));
    EXPECT_TRUE(colorNear(result, {18, 42}, Color::clear()));
}

TEST(BitmapContext, ImagesFromASourceRectangleAndGradients) {
    BitmapContext bitmap({40, 20});
    GraphicsContext& c = bitmap.context();
    // Only the picture's lower half (blue), stretched over the whole destination.
    c.drawImage(topRedBottomBlue(), {0, 0, 20, 20}, {0, 0, 10, 5});
    platform::Gradient(Color::black(), Color::whiteColor()).drawInRect(c, {20, 0, 20, 20}, 0);
    const Image result = bitmap.image();
    EXPECT_TRUE(colorNear(result, {10, 18}, Color::blueColor()));
    EXPECT_TRUE(colorNear(result, {10, 2}, Color::blueColor()));
    const Color leftEnd = result.colorAtPoint({20.5, 10});
    const Color rightEnd = result.colorAtPoint({39.5, 10});
    EXPECT_LT(leftEnd.red, 0.1);
    EXPECT_GT(rightEnd.red, 0.9);
    // The ramp runs from x 20 to 40, a change of 1/20 per pixel, so the pixel at x 30 may be up to
    // one such step from mid-grey. That is why the tolerance is 0.05 here.
    EXPECT_TRUE(colorNear(result, {30, 10}, Color::white(0.5), 1.0, 0.05));
}

TEST(BitmapContext, TextIsDrawnWithinItsRectangleAndMeasuresConsistently) {
    const AttributedString text("Vantrel", {platform::Font::boldSystemFont(14), Color::black()});
    const Size size = text.size();
    // Loose lower bounds, since exact metrics depend on the fonts installed.
    EXPECT_GT(size.width, 20);
    EXPECT_GT(size.height, 10);

    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "unflipped");
        BitmapContext bitmap({200, 100}, 1.0, flipped);
        const Rect box{10, 10, 180, 30};
        bitmap.context().drawText(text, box);
        const Image result = bitmap.image();
        // Ink only inside the box, near its top (text is laid out from the top).
        int inside = 0, outside = 0;
        // Read from the lower left, the flipped box starts at 100 - 10 - 30 = 60 and so covers y
        // 60 to 90.
        const Rect onScreen = flipped ? platform::flipRect(box, 100) : box;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                // Adding 0.5 reads at pixel centres. Faint antialiased edges are left out of both
                // counts.
                if (result.colorAtPoint({x + 0.5, y + 0.5}).alpha < 0.3) continue;
                (onScreen.containsPoint({x + 0.5, y + 0.5}) ? inside : outside)++;
            }
        EXPECT_GT(inside, 20);
        EXPECT_EQ(outside, 0);
    }

    // What is drawn is as wide as what was measured: one point is one pixel in both.
    BitmapContext bitmap({200, 40});
    bitmap.context().drawTextAtPoint(text, {0, 5});
    const Image result = bitmap.image();
    // Start values beyond both ends let the first inked pixel set both. With no ink the width
    // below becomes -1 + 1 - 200 = -200, which fails.
    int leftmost = 200, rightmost = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (result.colorAtPoint({x + 0.5, y + 0.5}).alpha > 0.3) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    // The + 1 turns two pixel indices into a width: ink from 2 to 51 is 50 wide. The margin of 4
    // allows for the blank space that glyphs have at their sides.
    EXPECT_NEAR(rightmost + 1 - leftmost, size.width, 4.0);

    // Wrapping makes it taller; truncation keeps it on one line within the width.
    AttributedString longText("one two three four five six seven eight nine ten",
                              {platform::Font::systemFont(12)});
    // Measured without a width limit, so the text stays on one line and gives the height to
    // compare with.
    const double oneLine = longText.size().height;
    EXPECT_GT(longText.boundingSizeForWidth(60).height, oneLine * 2);
    longText.setLineBreakMode(platform::LineBreakMode::TruncateTail);
    const Size cut = longText.boundingSizeForWidth(60);
    EXPECT_LE(cut.width, 60);
    EXPECT_EQ(cut.height, oneLine);
}

}  // namespace
