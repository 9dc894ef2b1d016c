/*
 * Draws into a context that keeps a list of records instead of pixels, then compares those records
 * with positions worked out by hand. Records hold final coordinates, with the transform already
 * applied, along with the colour, alpha and operation in force at the time. The tests cover saved
 * state, transparency layers, gradients, three-part images and text, including unbalanced calls
 * and an invalid image. Order matters: records() lists the drawing in the order it was made, and
 * records(kind) picks out one kind of it.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Gradient.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingGraphicsContext.h"

using platform::AttributedString;
using platform::BezierPath;
using platform::Color;
using platform::CompositeOperation;
using platform::DrawingRecord;
using platform::Gradient;
using platform::Image;
using platform::Point;
using platform::RecordingGraphicsContext;
using platform::Rect;
using platform::Size;
using Kind = DrawingRecord::Kind;

namespace {

// Makes an image with a size and a name but nothing drawn in it. The context records the name as
// the record's text, which lets a test tell which image landed where.
Image namedImage(const char* name, Size size) {
    Image image(size);
    image.setName(name);
    return image;
}

TEST(RecordingContext, RecordsWhereShapesLandAndRestoresState) {
    RecordingGraphicsContext context;
    context.setFillColor(Color::redColor());
    context.saveGraphicsState();
    context.translate(10, 20);
    // Scaling after translating acts inside the moved coordinates, so the offset is not doubled: x
    // becomes 10 + 2 × 1 = 12, y becomes 20 + 2 × 1 = 22, and the side 2 × 5 = 10. The other order
    // would put x at 22.
    context.scale(2, 2);
    context.setFillColor(Color::blueColor());
    context.setAlpha(0.5);
    context.fillRect({1, 1, 5, 5});
    context.restoreGraphicsState();
    context.restoreGraphicsState();  // unbalanced: ignored
    context.fillRect({0, 0, 3, 3});

    ASSERT_EQ(context.records().size(), 2u);
    const DrawingRecord& moved = context.records()[0];
    EXPECT_EQ(moved.kind, Kind::Fill);
    EXPECT_TRUE(moved.isRectangle);
    EXPECT_EQ(moved.rect, (Rect{12, 22, 10, 10}));
    EXPECT_EQ(moved.color, Color::blueColor());
    EXPECT_EQ(moved.alpha, 0.5);
    // After the restore the earlier colour, alpha and transform are back.
    const DrawingRecord& plain = context.records()[1];
    EXPECT_EQ(plain.rect, (Rect{0, 0, 3, 3}));
    EXPECT_EQ(plain.color, Color::redColor());
    EXPECT_EQ(plain.alpha, 1.0);
    // Alpha is written only where it differs from 1, so the second line ends at its colour.
    EXPECT_EQ(context.transcript(),
              "fill rect {{12, 22}, {10, 10}} rgba(0, 0, 1, 1) alpha 0.5\n"
              "fill rect {{0, 0}, {3, 3}} rgba(1, 0, 0, 1)\n");

    // fillRect with a colour leaves the context's fill colour alone.
    context.fillRect({0, 0, 1, 1}, Color::greenColor());
    EXPECT_EQ(context.fillColor(), Color::redColor());
}

TEST(RecordingContext, LayersCarryTheirStyleAndCloseTheirOwnState) {
    RecordingGraphicsContext context;
    context.setAlpha(0.4);
    context.setCompositeOperation(CompositeOperation::DestinationIn);
    context.beginTransparencyLayer();
    // Inside, alpha and operation start from their defaults.
    EXPECT_EQ(context.alpha(), 1.0);
    EXPECT_EQ(context.compositeOperation(), CompositeOperation::SourceOver);
    context.saveGraphicsState();  // left open on purpose
    context.translate(5, 5);
    context.fillRect({0, 0, 1, 1});
    context.restoreGraphicsState();
    // The first restore undoes the translation by 5. This one finds no save made inside the layer
    // and must not bring back the state from before it.
    context.restoreGraphicsState();  // cannot reach past the layer's start
    EXPECT_EQ(context.currentTransform(), platform::AffineTransform());
    context.saveGraphicsState();
    context.translate(7, 7);
    // Ending the layer also drops the save and the translation by 7 still open inside it, so the
    // outer alpha of 0.4 and the untouched transform return.
    context.endTransparencyLayer();
    context.endTransparencyLayer();  // no layer open: nothing happens

    EXPECT_EQ(context.alpha(), 0.4);
    EXPECT_EQ(context.currentTransform(), platform::AffineTransform());
    // Only the layer's begin, the fill and the layer's end are recorded; state changes and the
    // surplus end leave no record.
    ASSERT_EQ(context.records().size(), 3u);
    EXPECT_EQ(context.records()[0].kind, Kind::BeginLayer);
    EXPECT_EQ(context.records()[0].alpha, 0.4);
    EXPECT_EQ(context.records()[0].operation, CompositeOperation::DestinationIn);
    EXPECT_EQ(context.records()[1].rect, (Rect{5, 5, 1, 1}));
    EXPECT_EQ(context.records()[1].alpha, 1.0);
    EXPECT_EQ(context.records()[2].kind, Kind::EndLayer);
}

TEST(RecordingContext, GradientsSpanTheirAreaAlongTheAngle) {
    RecordingGraphicsContext context;
    const Gradient gradient(Color::black(), Color::whiteColor());
    // At 90 degrees the gradient runs upwards through the middle of the rectangle, from (50, 0) to
    // (50, 20); at 0 degrees it runs from the left edge to the right.
    gradient.drawInRect(context, {0, 0, 100, 20}, 90);
    gradient.drawInRect(context, {0, 0, 100, 20}, 0);
    ASSERT_EQ(context.records(Kind::LinearGradient).size(), 2u);
    // Copied, so the record does not depend on how long the filtered list lives.
    const DrawingRecord up = context.records(Kind::LinearGradient)[0];
    EXPECT_NEAR(up.start.x, 50, 1e-9);
    EXPECT_NEAR(up.start.y, 0, 1e-9);
    EXPECT_NEAR(up.end.y, 20, 1e-9);
    const DrawingRecord across = context.records(Kind::LinearGradient)[1];
    EXPECT_NEAR(across.start.x, 0, 1e-9);
    EXPECT_NEAR(across.end.x, 100, 1e-9);
    // Each is clipped to its rectangle.
    ASSERT_EQ(context.records(Kind::Clip).size(), 2u);
    EXPECT_EQ(context.records(Kind::Clip)[0].rect, (Rect{0, 0, 100, 20}));

    const Gradient three({{Color::redColor(), 1.0}, {Color::blueColor(), 0.0}, {Color::greenColor(), 0.5}});
    EXPECT_EQ(three.stops().front().color, Color::blueColor());  // sorted by location
    // In sorted order blue sits at 0 and green at 0.5, so 0.25 is halfway between them and mixes
    // equal parts of both.
    EXPECT_TRUE(three.interpolatedColorAtLocation(0.25).isClose({0, 0.5, 0.5, 1}));
}

// The ends are scaled by the frame's height over their own. At height 20 the factor is 2, so
// widths 4 and 6 become 8 and 12, and the middle gets the remaining 100 - 20 = 80, starting at 10
// + 8 = 18.
TEST(RecordingContext, ThreePartImagesKeepTheirEndsAndStretchTheMiddle) {
    const Image left = namedImage("left", {4, 10});
    const Image middle = namedImage("middle", {1, 10});
    const Image right = namedImage("right", {6, 10});
    struct Case {
        Rect frame;
        Rect left, middle, right;
    } cases[] = {
        {{0, 0, 100, 10}, {0, 0, 4, 10}, {4, 0, 90, 10}, {94, 0, 6, 10}},
        // A frame twice as high scales the ends to keep their proportions.
        {{10, 5, 100, 20}, {10, 5, 8, 20}, {18, 5, 80, 20}, {98, 5, 12, 20}},
    };
    for (const Case& c : cases) {
        // A new context for each case, so the count of three covers this frame alone.
        RecordingGraphicsContext context;
        context.drawThreePartImage(left, middle, right, c.frame);
        const auto images = context.records(Kind::Image);
        ASSERT_EQ(images.size(), 3u);
        EXPECT_EQ(images[0].text, "left");
        EXPECT_EQ(images[0].rect, c.left);
        EXPECT_EQ(images[1].rect, c.middle);
        EXPECT_EQ(images[2].rect, c.right);
    }
    // Narrower than both ends: they share the room and the middle is left out.
    RecordingGraphicsContext narrow;
    // The ends want 4 + 6 = 10 but have 5, so both shrink by half to 2 and 3. Their height still
    // fills the frame.
    narrow.drawThreePartImage(left, middle, right, {0, 0, 5, 10});
    const auto images = narrow.records(Kind::Image);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].rect, (Rect{0, 0, 2, 10}));
    EXPECT_EQ(images[1].rect, (Rect{2, 0, 3, 10}));

    // Vertical: the start segment is the top one, which is at maxY unless the context is flipped.
    for (bool flipped : {false, true}) {
        RecordingGraphicsContext context(flipped);
        const Image top = namedImage("top", {10, 3});
        const Image bottom = namedImage("bottom", {10, 5});
        // The ends keep heights 3 and 5, leaving 50 - 8 = 42 for the middle. Unflipped, the top
        // one starts at 50 - 3 = 47; flipped, it starts at 0 and the bottom one at 45. The records
        // stay in the order top, middle, bottom either way.
        context.drawThreePartImage(top, middle, bottom, {0, 0, 10, 50}, true);
        const auto segments = context.records(Kind::Image);
        ASSERT_EQ(segments.size(), 3u);
        EXPECT_EQ(segments[0].rect, flipped ? Rect(0, 0, 10, 3) : Rect(0, 47, 10, 3)) << flipped;
        EXPECT_EQ(segments[2].rect, flipped ? Rect(0, 45, 10, 5) : Rect(0, 0, 10, 5)) << flipped;
        EXPECT_EQ(segments[1].rect.height(), 42);
    }

    // An invalid image draws nothing.
    RecordingGraphicsContext context;
    context.drawImage(Image(), {0, 0, 5, 5});
    EXPECT_TRUE(context.records().empty());
}

TEST(RecordingContext, TextLandsWithItsMeasuredSize) {
    RecordingGraphicsContext context;
    context.translate(3, 4);
    AttributedString text("Hello", {platform::Font::systemFont(12), Color::redColor()});
    context.drawTextAtPoint(text, {10, 20});
    const auto texts = context.records(Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Hello");
    EXPECT_EQ(texts[0].color, Color::redColor());
    // The translation is added to the given point: 10 + 3 and 20 + 4.
    EXPECT_EQ(texts[0].rect.origin, (Point{13, 24}));
    // The recorded width may exceed the measured one, but must not fall short of it; the height
    // has to match exactly.
    EXPECT_GE(texts[0].rect.width(), text.size().width);
    EXPECT_EQ(texts[0].rect.height(), text.size().height);
}

}  // namespace
