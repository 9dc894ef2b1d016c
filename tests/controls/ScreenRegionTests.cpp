/*
 * Exercises the window for choosing a part of the screen and the view that holds its rectangle.
 * Some tests put the view alone in a host window and drag it with simulated mouse events; others
 * go through the area-select window with its button, Escape key and delegate. The y axis points
 * up, so a top edge has the larger y. Work put off to the run loop needs a pump before it can be
 * checked.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "Utilities/AreaSelect/DNAreaSelectWindow.h"
#include "platform/foundation/RunLoop.h"

using namespace platform;

namespace {

// Presses land on the centre of a pixel, half a point from the whole coordinates asked for.
void expectNear(const Rect& actual, const Rect& expected) {
    // The half-point shift affects both ends of a drag alike, so it moves the origin but cancels
    // out of the size.
    EXPECT_NEAR(actual.minX(), expected.minX(), 0.51) << toString(actual);
    EXPECT_NEAR(actual.minY(), expected.minY(), 0.51) << toString(actual);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << toString(actual);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << toString(actual);
}

// Notes the area and the visibility at the moment of the call, as the window may hide soon after.
struct Recorder : DNAreaSelectWindowDelegate {
    std::vector<Rect> finished;
    std::vector<bool> visibleWhenTold;
    void onAreaSelectDidFinished(DNAreaSelectWindow* window) override {
        finished.push_back(window->selectionArea());
        visibleWhenTold.push_back(window->isVisible());
    }
};

TEST(ScreenRegion, TheFirstRectangleIsCentredWithTheStartButtonInItsMiddle) {
    DNAreaSelectWindow window(Rect(0, 0, 1440, 900));
    DNWindowSelectView* view = window.selectView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(window.selectionArea(), Rect(320, 150, 800, 600));
    EXPECT_EQ(view->lowerLimitSize(), (Size{100, 80}));
    EXPECT_EQ(window.styleMask(), 0u);
    EXPECT_FALSE(window.isOpaque());
    EXPECT_TRUE(window.canBecomeKeyWindow());
    // Handles sit on the corners and the middles of the edges.
    EXPECT_EQ(view->controlCells()[0]->frame(), Rect(314, 744, 12, 12));
    // The bottom-right corner is (1120, 150); less half of 12 on each axis gives (1114, 144).
    EXPECT_EQ(view->controlCells()[7]->frame(), Rect(1114, 144, 12, 12));

    EXPECT_EQ(view->done(), nullptr);  // made on the next pass of the run loop
    kittest::pump();
    ASSERT_NE(view->done(), nullptr);
    // 130 by 38 about the centre (720, 450) starts at 720 - 65 = 655 and 450 - 19 = 431.
    EXPECT_EQ(view->done()->frame(), Rect(655, 431, 130, 38));
    EXPECT_EQ(view->done()->title(), "Start Recording");
    view->setSelectionArea(Rect(0, 0, 200, 100));
    EXPECT_EQ(view->done()->frame().origin, (Point{35, 31}));
}

TEST(ScreenRegion, DraggingOutsideDrawsANewRectangleInAnyDirection) {
    auto window = controlstest::showWindow({600, 400});
    auto view = std::make_shared<DNWindowSelectView>(Rect(0, 0, 600, 400));
    view->setLowerLimitSize({100, 80});
    view->setSelectionArea(Rect(250, 150, 100, 100));
    view->refresh();
    window->contentView()->addSubview(view);
    struct Case {
        Point from, to;
        Rect expected;
    };
    const Case cases[] = {
        {{20, 20}, {220, 120}, {20, 20, 200, 100}},
        {{220, 120}, {20, 20}, {20, 20, 200, 100}},
        {{580, 20}, {400, 300}, {400, 20, 180, 280}},
        {{400, 380}, {580, 300}, {400, 300, 180, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.from));
        // Without this reset the second case would press on the top-right corner left by the
        // first, and resize instead of drawing anew.
        view->setSelectionArea(Rect(250, 150, 100, 100));
        view->refresh();
        controlstest::drag(*window, c.from, {{(c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2}, c.to});
        expectNear(view->selectionArea(), c.expected);
        EXPECT_EQ(view->controlCells()[8]->frame(), view->selectionArea());
    }
    // A thin new rectangle is widened to the limit and centred across the screen; y and height stay.
    view->setSelectionArea(Rect(250, 150, 100, 100));
    view->refresh();
    // 40 wide is under the limit of 100, so x becomes (600 - 100) / 2 = 250. It comes from the
    // view's width, not the pointer, so minX can be checked exactly.
    controlstest::drag(*window, {20, 30}, {{60, 330}});
    expectNear(view->selectionArea(), Rect(250, 30, 100, 300));
    EXPECT_EQ(view->selectionArea().minX(), 250);
    // A bare click outside leaves the rectangle as it was.
    const Rect before = view->selectionArea();
    controlstest::drag(*window, {580, 390}, {});
    EXPECT_EQ(view->selectionArea(), before);
}

TEST(ScreenRegion, HandlesResizeNoSmallerThanTheLimitAndCatchPressesJustOutside) {
    auto window = controlstest::showWindow({600, 400});
    auto view = std::make_shared<DNWindowSelectView>(Rect(0, 0, 600, 400));
    view->setLowerLimitSize({100, 80});
    view->setSelectionArea(Rect(200, 100, 200, 150));
    view->refresh();
    window->contentView()->addSubview(view);
    // 5 points beyond the top-right corner still takes that corner.
    controlstest::drag(*window, {405, 255}, {{445, 275}});
    // The corner moves by the pointer's travel, 40 and 20, so the 5 points of overshoot drop out.
    EXPECT_EQ(view->selectionArea(), Rect(200, 100, 240, 170));
    // The bottom-left corner pulled far inward stops at the last size allowed.
    controlstest::drag(*window, {200, 100}, {{300, 160}, {380, 220}});
    // The right and top edges stay at 440 and 270. Going on to (380, 220) would leave 60 by 50,
    // too small both ways, so that step has no effect.
    EXPECT_EQ(view->selectionArea(), Rect(300, 160, 140, 110));
    // Exactly the limit is allowed; a step below it is refused on its own axis only.
    controlstest::drag(*window, {300, 160}, {{340, 190}});
    EXPECT_EQ(view->selectionArea(), Rect(340, 190, 100, 80));
    controlstest::drag(*window, {340, 190}, {{350, 170}});
    // x = 350 would leave a width of 90 and is refused; y = 170 leaves a height of 100 and is
    // taken.
    EXPECT_EQ(view->selectionArea(), Rect(340, 170, 100, 100));
}

TEST(ScreenRegion, EscapeHidesQuietlyAndTheButtonTellsTheDelegateFirst) {
    VirtualClock clock;
    auto recorder = std::make_shared<Recorder>();
    auto window = std::make_shared<DNAreaSelectWindow>(Rect(0, 0, 800, 600));
    window->setTitle("screen region");
    window->setDelegate(recorder);
    window->makeKeyAndOrderFront();
    clock.advance(0);
    kittest::pump();
    ASSERT_TRUE(window->isVisible());

    kittest::keyClick(*window, Qt::Key_A);
    EXPECT_TRUE(window->isVisible());
    kittest::keyClick(*window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(recorder->finished.empty());

    window->makeKeyAndOrderFront();
    ASSERT_NE(window->selectView()->done(), nullptr);
    window->selectView()->done()->performClick();
    ASSERT_EQ(recorder->finished.size(), 1u);
    // The 800 by 600 starting rectangle fills this window, so its origin is (0, 0).
    EXPECT_EQ(recorder->finished[0], Rect(0, 0, 800, 600));
    EXPECT_TRUE(recorder->visibleWhenTold[0]);
    // The window hides about a tenth of a second after the click: still there at 0.09, gone by
    // 0.11.
    clock.advance(0.09);
    EXPECT_TRUE(window->isVisible());
    clock.advance(0.02);
    EXPECT_FALSE(window->isVisible());
}

TEST(ScreenRegion, TheLabelGivesTheSizeInWholePoints) {
    DNWindowSelectView view(Rect(0, 0, 1440, 900));
    view.setSelectionArea(Rect(320, 150, 800.7, 600.2));
    view.refresh();
    auto* centre = dynamic_cast<DNWindowCenterCell*>(view.controlCells()[8].get());
    ASSERT_NE(centre, nullptr);
    // Fractions are dropped, not rounded: 800.7 reads as 800.
    EXPECT_EQ(centre->sizeLabel(), "800\n600");
    auto drawn = controlstest::record(view);
    const auto texts = drawn->records(DrawingRecord::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].color, Color::redColor());
    EXPECT_NEAR(texts[0].rect.minX(), 320 + 800.7 + 5, 1e-9);
    // The rectangle and its shading are drawn first, the eight round handles on top.
    const auto& records = drawn->records();
    EXPECT_EQ(records.front().kind, DrawingRecord::Kind::Stroke);
    EXPECT_EQ(records.back().kind, DrawingRecord::Kind::Stroke);
}

}  // namespace
