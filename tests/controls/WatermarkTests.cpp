/*
 * Checks how a watermark view places, draws and keeps its selection rectangle, for pictures given
 * directly and for pictures made from text. Drawings are recorded and their operations counted, so
 * the image, the handles and the outline can be told apart without comparing pixels. The rectangle
 * has a default place, can be set from code or dragged, and scales with the view; the text form
 * also sizes it once, from the first text.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "Utilities/AreaSelect/DNWatermarkView.h"
#include "platform/graphics/Image.h"

using namespace platform;

namespace {

Image solid(Size size, Color color) {
    return Image::drawn(size, [&](GraphicsContext& c) { c.fillRect(Rect({0, 0}, size), color); });
}

TEST(WatermarkView, ShowsNothingUntilAnImageComesThenFillsTheDefaultPlace) {
    DNImageWatermarkView view(Rect(0, 0, 400, 300));
    // The default place is 60 by 40 at the left edge, starting 60 below the view's height: 300 -
    // 60 = 240 here, and 240 - 60 = 180 for the smaller view further down.
    EXPECT_EQ(view.selectionArea(), Rect(0, 240, 60, 40));
    EXPECT_TRUE(controlstest::record(view)->records().empty());

    view.setImage(solid({20, 10}, Color::redColor()));
    auto drawn = controlstest::record(view);
    const auto images = drawn->records(DrawingRecord::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect, Rect(0, 240, 60, 40));  // stretched, its own proportions not kept
    EXPECT_EQ(images[0].fraction, 1.0);
    // The handles and the dashed outline come on top, with nothing shaded around them.
    EXPECT_EQ(drawn->records(DrawingRecord::Kind::Fill).size(), 8u);
    const auto strokes = drawn->records(DrawingRecord::Kind::Stroke);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].lineDash, (std::vector<double>{4, 2}));
}

TEST(WatermarkView, TransparencySetsTheOpacityAndKeepsTheOutline) {
    DNImageWatermarkView view(Rect(0, 0, 400, 300));
    view.setImage(solid({20, 10}, Color::redColor()));
    struct Case {
        float transparency;
        double fraction;
    };
    // The value is a percentage taken away from full opacity: 30 gives 1 - 30 / 100 = 0.7. At 100
    // the image is still drawn, with fraction 0, and the outline stays so that the place can be
    // seen.
    for (const Case c : {Case{30, 0.7}, Case{100, 0.0}, Case{0, 1.0}}) {
        view.setTransparency(c.transparency);
        auto drawn = controlstest::record(view);
        EXPECT_NEAR(drawn->records(DrawingRecord::Kind::Image).at(0).fraction, c.fraction, 1e-6);
        EXPECT_EQ(drawn->records(DrawingRecord::Kind::Stroke).size(), 1u);
    }
    view.setEditabled(false);
    auto drawn = controlstest::record(view);
    EXPECT_EQ(drawn->records(DrawingRecord::Kind::Image).size(), 1u);
    EXPECT_TRUE(drawn->records(DrawingRecord::Kind::Stroke).empty());
}

TEST(WatermarkView, AFrameChangeKeepsTheUsersPlaceScaledWithTheView) {
    DNImageWatermarkView view(Rect(0, 0, 400, 300));
    view.setSelectionArea(Rect(100, 60, 80, 40));
    // Each axis scales by itself: the width doubles, so x 100 becomes 200 and 80 becomes 160,
    // while the height halves, so y 60 becomes 30 and 40 becomes 20.
    view.setFrame(Rect(20, 20, 800, 150));
    EXPECT_EQ(view.selectionArea(), Rect(200, 30, 160, 20));
    view.setFrame(Rect(0, 0, 800, 150));  // a move alone changes nothing
    EXPECT_EQ(view.selectionArea(), Rect(200, 30, 160, 20));
    EXPECT_EQ(view.controlCells()[8]->frame(), Rect(200, 30, 160, 20));
    // Through an empty size and back, the place is the same part of the view.
    view.setFrameSize({0, 0});
    view.setFrameSize({400, 300});
    EXPECT_EQ(view.selectionArea(), Rect(100, 60, 80, 40));

    // A view made without area takes the default place once it has one.
    DNImageWatermarkView late{Rect()};
    late.setFrame(Rect(0, 0, 320, 240));
    EXPECT_EQ(late.selectionArea(), Rect(0, 180, 60, 40));
}

TEST(WatermarkView, TheFirstTextSizesTheRectangleAndLaterOnesKeepIt) {
    DNWatermarkView view(Rect(0, 0, 400, 300));
    EXPECT_FALSE(view.image().isValid());
    EXPECT_EQ(view.textFont().pointSize(), 144);
    EXPECT_TRUE(view.textFont().isBold());

    view.setText(std::string("Vantrel"));
    const Rect sized = view.selectionArea();
    EXPECT_EQ(sized.origin, (Point{0, 240}));
    EXPECT_GT(sized.width(), sized.height());
    EXPECT_LE(sized.maxY(), 300);  // clipped to the view
    ASSERT_TRUE(view.image().isValid());
    EXPECT_GT(view.image().size().height, 100);  // rendered at 144 points

    view.setSelectionArea(Rect(50, 50, 120, 30));
    view.setText(std::string("A much longer watermark text"));
    EXPECT_EQ(view.selectionArea(), Rect(50, 50, 120, 30));

    // Only the family is taken from the given font; its 12 points give way to the fixed 144. The
    // size on screen comes from the rectangle the rendered picture is stretched into.
    view.setTextFont(Font("DejaVu Sans", 12));
    EXPECT_EQ(view.textFont().pointSize(), 144);
    EXPECT_EQ(view.textFont().family(), "DejaVu Sans");
    view.setTextFont(std::nullopt);
    EXPECT_EQ(view.textFont(), Font::boldSystemFont(144));

    view.setTextColor(Color::redColor());
    const Image red = view.image();
    ASSERT_TRUE(red.isValid());
    bool anyRed = false;
    // Walks along the middle row in steps of 2 points until it meets a red stroke, since where the
    // glyphs fall depends on the font.
    for (double x = 0; x < red.size().width && !anyRed; x += 2)
        anyRed = red.colorAtPoint({x, red.size().height / 2}).isClose(Color::redColor(), 0.05);
    EXPECT_TRUE(anyRed);

    view.setText(std::nullopt);
    EXPECT_FALSE(view.image().isValid());
    EXPECT_TRUE(controlstest::record(view)->records().empty());
}

TEST(WatermarkView, APressMovesTheRectangleEvenWithoutAnImage) {
    auto window = controlstest::showWindow({400, 300});
    auto view = std::make_shared<DNImageWatermarkView>(Rect(0, 0, 400, 300));
    window->contentView()->addSubview(view);
    view->setSelectionArea(Rect(100, 100, 60, 40));
    // The press at (130, 120) lies inside the rectangle, so the whole of it moves by the drag's
    // (20, -10) and keeps its size.
    controlstest::drag(*window, {130, 120}, {{150, 110}});
    EXPECT_EQ(view->selectionArea(), Rect(120, 90, 60, 40));
}

}  // namespace
