// The cover flow as drawn: a strip of five with the middle one chosen, checked pixel by pixel and
// left under the build tree for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "CoverFlowViewTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Layer.h"
#include "platform/kit/ScrollLayer.h"

using namespace platform;
using namespace coverflowtest;

namespace {

// Two-coloured pictures with a grey band along the bottom edge, so that what shows just below a
// picture tells a mirror image (the band first) from a plain copy (the top colour first).
std::vector<NXCoverFlowView::Item> bandedItems(std::size_t count) {
    std::vector<NXCoverFlowView::Item> made;
    for (std::size_t i = 0; i < count; ++i) {
        const Color top = itemColour(i);
        made.push_back({std::string(1, static_cast<char>('a' + i)),
                        Image::drawn(Size(160, 120),
                                     [&](GraphicsContext& g) {
                                         g.fillRect(Rect(0, 60, 160, 60), top);
                                         g.fillRect(Rect(0, 6, 160, 54), Color::whiteColor());
                                         g.fillRect(Rect(0, 0, 160, 6), Color::gray());
                                     }),
                        {},
                        {}});
    }
    return made;
}

bool isColour(const Image& picture, Point p, Color colour) {
    return picture.colorAtPoint(p).isClose(colour, 0.08);
}

// The highest and lowest points of a column where the colour shows; NaN when it does not.
std::pair<double, double> extentOfColour(const Image& picture, double x, Color colour) {
    double low = NAN, high = NAN;
    for (double y = 0.25; y < picture.size().height; y += 0.5) {
        if (!isColour(picture, Point(x, y), colour)) continue;
        if (std::isnan(low)) low = y;
        high = y;
    }
    return {low, high};
}

double heightOfColour(const Image& picture, double x, Color colour) {
    const auto [low, high] = extentOfColour(picture, x, colour);
    return high - low;
}

TEST(CoverFlowViewPictures, AStripOfFiveWithTheMiddleChosen) {
    VirtualClock clock;
    ShownCoverFlow shown(0);
    NXCoverFlowView& view = *shown.view;
    view.setContent(bandedItems(5));
    view.setSelectionIndex(2);
    clock.advance(1);
    const Image shot = view.imageOfView(3);
    ASSERT_TRUE(shot.savePNG(kittest::picturesFolder() + "/cover-flow-five-middle-chosen@3x.png", 3));

    const Color blue = itemColour(2), green = itemColour(1), yellow = itemColour(3);
    const Rect front = view.rectForItemAtIndex(2);
    // The front picture: upright (its top colour above its white half) and larger than an item,
    // lifted towards the eye; its top reaches above the strip.
    EXPECT_TRUE(isColour(shot, Point(front.midX(), front.maxY() - 6), blue));
    EXPECT_TRUE(isColour(shot, Point(front.midX(), front.minY() + 10), Color::whiteColor()));
    const double frontHeight = heightOfColour(shot, front.midX(), blue) * 2;
    EXPECT_GT(frontHeight, 51 * 1.2);
    EXPECT_GT(front.width(), 71 * 1.2);
    EXPECT_NEAR(extentOfColour(shot, front.midX(), blue).second, front.maxY(), 1);

    // The side pictures are foreshortened: narrower than an item, and their outer edges, nearer the
    // eye, are taller than their inner ones, on both sides.
    const Rect left = view.rectForItemAtIndex(1), right = view.rectForItemAtIndex(3);
    EXPECT_LT(left.width(), 71 * 0.8);
    const double leftOuter = heightOfColour(shot, left.minX() + 1, green);
    const double leftInner = heightOfColour(shot, front.minX() - 1, green);
    const double rightOuter = heightOfColour(shot, right.maxX() - 1, yellow);
    const double rightInner = heightOfColour(shot, front.maxX() + 1, yellow);
    EXPECT_GT(leftOuter, leftInner + 1);
    EXPECT_GT(rightOuter, rightInner + 1);
    EXPECT_LT(leftOuter, frontHeight / 2);

    // Just below the front picture its reflection shows the grey band along its bottom edge first:
    // mirrored, not a plain copy (which would show the top colour there).
    const Point belowEdge(front.midX(), front.minY() - 1.2);
    EXPECT_TRUE(isColour(shot, belowEdge, Color::gray()));
    EXPECT_FALSE(isColour(shot, belowEdge, blue));
    EXPECT_TRUE(isColour(shot, Point(front.midX(), 0.4), Color::whiteColor()));
    // Around the items, the black of the view.
    EXPECT_TRUE(isColour(shot, Point(3, 74), Color::black()));
}

TEST(CoverFlowViewPictures, TheScrollerDimsWhenTheWindowIsNotKey) {
    VirtualClock clock;
    ShownCoverFlow shown(5, Size(560, 120));
    NXCoverFlowView& view = *shown.view;
    view.setShowsScrollbar(true);
    clock.advance(1);
    ASSERT_TRUE(shown.window->isKeyWindow());
    const Image key = view.imageOfView(3);
    const auto other = kittest::showWindow({100, 400, 200, 100});
    ASSERT_FALSE(shown.window->isKeyWindow());
    const Image inactive = view.imageOfView(3);
    ASSERT_TRUE(inactive.savePNG(kittest::picturesFolder() + "/cover-flow-with-scroller-inactive@3x.png", 3));
    // The slot between the knob and the items' reflections, over the view's black: white at 0.3,
    // and at 0.2 inactive.
    const Point slot(80 + 130, 8);
    ASSERT_LT(slot.x, view.rectForItemAtIndex(0).minX());
    EXPECT_NEAR(key.colorAtPoint(slot).red, 0.3, 0.03);
    EXPECT_NEAR(inactive.colorAtPoint(slot).red, 0.2, 0.03);
    other->close();
}

}  // namespace
