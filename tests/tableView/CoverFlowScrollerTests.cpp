// The cover flow's scroller: its parts' rectangles, the integer value for any item count, hit
// testing on the arrow shapes, drawing in the key and inactive colours, and arrows and knob worked
// by real pointer events.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ControlsTestSupport.h"
#include "CoverFlowTestSupport.h"
#include "KitTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Window.h"
#include "tableView/NXCoverFlowScroller.h"

using namespace platform;
using coverflowtest::expectRectNear;

namespace {

std::shared_ptr<NXCoverFlowScroller> scrollerOf(double width, double height, std::uint32_t increments,
                                                int value) {
    auto scroller = std::make_shared<NXCoverFlowScroller>(Rect(0, 0, width, height));
    scroller->setNumberOfIncrements(increments);
    scroller->setIntegerValue(value);
    return scroller;
}

// What the scroller's action saw each time it ran.
struct ActionLog {
    std::vector<std::pair<ScrollerPart, int>> calls;
    void scrolled(Control* sender) {
        auto* scroller = static_cast<NXCoverFlowScroller*>(sender);
        calls.emplace_back(scroller->hitPart(), scroller->integerValue());
    }
};

struct RedrawCountingScroller : NXCoverFlowScroller {
    using NXCoverFlowScroller::NXCoverFlowScroller;
    int redrawRequests = 0;
    void setNeedsDisplay(bool flag) override {
        redrawRequests += flag;
        NXCoverFlowScroller::setNeedsDisplay(flag);
    }
};

// The cover flow's black, behind the scroller in the saved pictures.
struct Backdrop : View {
    using View::View;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override {
        context.fillRect(dirtyRect, Color::black());
    }
};

// A scroller of 400 x 16 at (10, 10) in a shown key window, as the cover flow places it.
struct ShownScroller {
    std::shared_ptr<Window> window = kittest::showWindow({100, 100, 420, 36});
    std::shared_ptr<RedrawCountingScroller> scroller =
        std::make_shared<RedrawCountingScroller>(Rect(10, 10, 400, 16));
    std::shared_ptr<ActionLog> log = std::make_shared<ActionLog>();
    explicit ShownScroller(std::uint32_t increments = 4, int value = 0) {
        scroller->setNumberOfIncrements(increments);
        scroller->setIntegerValue(value);
        scroller->setTarget(log, &ActionLog::scrolled);
        window->contentView()->addSubview(std::make_shared<Backdrop>(Rect(0, 0, 420, 36)));
        window->contentView()->addSubview(scroller);
        kittest::pump();
    }
    ~ShownScroller() { window->close(); }
    // A point of the scroller (its own top-down coordinates) in the window.
    static Point inWindow(double x, double y) { return Point(10 + x, 10 + 16 - y); }
    Image picture() { return scroller->imageOfView(); }
    // On the black, three times larger, for a person to judge.
    bool savePicture(const std::string& name) {
        return window->contentView()->imageOfView(3).savePNG(kittest::picturesFolder() + "/" + name +
                                                             "@3x.png");
    }
};

// A pixel of a scroller picture, addressed in the scroller's top-down coordinates.
Color pixel(const Image& picture, double x, double y) {
    return picture.colorAtPoint(Point(x, picture.size().height - y));
}

}  // namespace

TEST(CoverFlowScroller, PartRectangles) {
    struct Case {
        double width, height;
        std::uint32_t increments;
        int value;
        ScrollerPart part;
        Rect expected;
    };
    const Case cases[] = {
        // Five items: a fifth of the 358-point travel, 71.6 a step.
        {400, 16, 4, 0, ScrollerPart::Knob, {21, 0, 71.6, 16}},
        {400, 16, 4, 2, ScrollerPart::Knob, {164.2, 0, 71.6, 16}},
        {400, 16, 4, 4, ScrollerPart::Knob, {307.4, 0, 71.6, 16}},
        // Two items in a narrow scroller: half of 58 is raised to 30.
        {100, 16, 1, 0, ScrollerPart::Knob, {21, 0, 30, 16}},
        {100, 16, 1, 1, ScrollerPart::Knob, {49, 0, 30, 16}},
        // Many items: the shortest knob, and every step lands where it should.
        {400, 16, 150, 120, ScrollerPart::Knob, {21 + 120 * 328.0 / 150, 0, 30, 16}},
        {400, 16, 150, 150, ScrollerPart::Knob, {349, 0, 30, 16}},
        // No increments: the knob fills the travel.
        {400, 16, 0, 0, ScrollerPart::Knob, {21, 0, 358, 16}},
        {400, 16, 4, 2, ScrollerPart::KnobSlot, {15, 0, 370, 16}},
        {400, 16, 4, 2, ScrollerPart::DecrementLine, {0, 0, 30, 16}},
        {400, 16, 4, 2, ScrollerPart::IncrementLine, {370, 0, 30, 16}},
        // A taller scroller keeps its bar 16 high along the far edge.
        {400, 20, 4, 2, ScrollerPart::KnobSlot, {15, 4, 370, 16}},
        {400, 20, 4, 2, ScrollerPart::Knob, {164.2, 4, 71.6, 16}},
        {400, 16, 4, 2, ScrollerPart::NoPart, {}},
        {400, 16, 4, 2, ScrollerPart::DecrementPage, {}},
        {400, 16, 4, 2, ScrollerPart::IncrementPage, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " n=" << c.increments
                                        << " v=" << c.value << " part " << static_cast<int>(c.part));
        expectRectNear(scrollerOf(c.width, c.height, c.increments, c.value)->rectForPart(c.part), c.expected);
    }
}

TEST(CoverFlowScroller, KnobProportionFollowsTheNumberOfIncrements) {
    const std::pair<std::uint32_t, double> cases[] = {{0, 1.0}, {1, 0.5}, {4, 0.2}, {150, 1.0 / 151}};
    for (const auto& [increments, proportion] : cases) {
        SCOPED_TRACE(increments);
        EXPECT_DOUBLE_EQ(scrollerOf(400, 16, increments, 0)->knobProportion(), proportion);
    }
}

TEST(CoverFlowScroller, IntegerValueRoundTripsForAnyCount) {
    for (std::uint32_t increments : {0u, 1u, 4u, 99u, 100u, 101u, 150u, 199u, 200u, 1000u, 65535u}) {
        SCOPED_TRACE(increments);
        auto scroller = scrollerOf(400, 16, increments, 0);
        for (std::uint32_t value = 0; value <= increments; ++value) {
            scroller->setIntegerValue(static_cast<int>(value));
            ASSERT_EQ(scroller->integerValue(), static_cast<int>(value));
            ASSERT_TRUE(std::isfinite(scroller->doubleValue()));
        }
    }
    // Without increments there is one place, and nothing divides by zero.
    auto single = scrollerOf(400, 16, 0, 0);
    EXPECT_EQ(single->doubleValue(), 0.0);
    EXPECT_EQ(single->intValue(), 0);
    // Half a step in: 3 of 4 sits at 0.875.
    EXPECT_DOUBLE_EQ(scrollerOf(400, 16, 4, 3)->doubleValue(), 0.875);
}

TEST(CoverFlowScroller, OutOfRangeValuesLandOnTheNearerEnd) {
    struct Case {
        std::uint32_t increments;
        int value, expected;
    };
    for (const Case& c : {Case{4, -3, 0}, Case{4, 9, 4}, Case{0, 5, 0}, Case{150, 151, 150}}) {
        SCOPED_TRACE(testing::Message() << "n=" << c.increments << " v=" << c.value);
        EXPECT_EQ(scrollerOf(400, 16, c.increments, c.value)->integerValue(), c.expected);
    }
}

TEST(CoverFlowScroller, HitTestingFollowsTheArrowShapes) {
    struct Case {
        int value;
        Point point;
        ScrollerPart expected;
    };
    // Five items; with value 0 the knob covers 21 to 92.6, with value 4 it covers 307.4 to 379.
    const Case cases[] = {
        {0, {3, 8}, ScrollerPart::DecrementLine},     // the left arrow's round end
        {0, {15, 2}, ScrollerPart::DecrementLine},    // its body
        {0, {0.5, 0.5}, ScrollerPart::NoPart},        // outside the round end, inside the rectangle
        {0, {25, 8}, ScrollerPart::Knob},             // the left arrow's notch, where the knob's end sits
        {0, {60, 8}, ScrollerPart::Knob},             //
        {0, {200, 8}, ScrollerPart::NoPart},          // the slot is never hit
        {0, {397, 8}, ScrollerPart::IncrementLine},   // the right arrow's round end
        {0, {385, 14}, ScrollerPart::IncrementLine},  // its body
        {0, {399.5, 15.5}, ScrollerPart::NoPart},     //
        {0, {375, 8}, ScrollerPart::NoPart},          // the right arrow's notch with no knob in it
        {4, {375, 8}, ScrollerPart::Knob},            // ... and with the knob's end in it
        {4, {25, 8}, ScrollerPart::NoPart},           //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v=" << c.value << " at " << c.point.x << "," << c.point.y);
        EXPECT_EQ(scrollerOf(400, 16, 4, c.value)->testPart(c.point), c.expected);
    }
}

TEST(CoverFlowScroller, DrawsNothingWithoutIncrements) {
    ShownScroller shown(0, 0);
    const Image picture = shown.picture();
    ASSERT_TRUE(picture.isValid());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 400; ++x) ASSERT_EQ(pixel(picture, x + 0.5, y + 0.5).alpha, 0.0) << x << "," << y;
}

TEST(CoverFlowScroller, DrawsInTheKeyAndInactiveColours) {
    ShownScroller shown(4, 2);
    ASSERT_TRUE(shown.window->isKeyWindow());
    const Image key = shown.picture();
    ASSERT_TRUE(shown.savePicture("cover-flow-scroller-key"));

    // Another window takes the keyboard; the scroller is asked to redraw and turns dimmer.
    shown.scroller->redrawRequests = 0;
    const auto other = kittest::showWindow({100, 300, 200, 100});
    ASSERT_FALSE(shown.window->isKeyWindow());
    EXPECT_GE(shown.scroller->redrawRequests, 1);
    const Image inactive = shown.picture();
    ASSERT_TRUE(shown.savePicture("cover-flow-scroller-inactive"));

    // The slot (away from the knob at 164.2 to 235.8): white at 0.3, and 0.2 inactive.
    EXPECT_NEAR(pixel(key, 300.5, 8.5).alpha, 0.3, 0.02);
    EXPECT_NEAR(pixel(inactive, 300.5, 8.5).alpha, 0.2, 0.02);
    EXPECT_GT(pixel(key, 300.5, 8.5).red, 0.95);
    // The left arrowhead (tip at x 9, base at x 15): the outline colour over the dark body.
    EXPECT_NEAR(pixel(key, 13.5, 8.5).red, 0.5, 0.06);
    EXPECT_NEAR(pixel(inactive, 13.5, 8.5).red, 0.3, 0.06);
    // The knob: opaque and dark, its upper half glossier than its lower half.
    for (const Image* picture : {&key, &inactive}) {
        const Color upper = pixel(*picture, 200.5, 4.5), lower = pixel(*picture, 200.5, 12.5);
        EXPECT_EQ(upper.alpha, 1.0);
        EXPECT_EQ(lower.alpha, 1.0);
        EXPECT_LT(lower.red, 0.08);
        EXPECT_GT(upper.red, lower.red + 0.1);
    }
    other->close();
}

TEST(CoverFlowScroller, AHeldArrowLooksPressedAndRepeatsOnTheVirtualClock) {
    VirtualClock clock;
    ShownScroller shown(4, 2);
    const Point arrow = ShownScroller::inWindow(385, 8);
    kittest::press(*shown.window, arrow);
    ASSERT_EQ(shown.log->calls.size(), 1u);
    EXPECT_EQ(shown.log->calls[0].first, ScrollerPart::IncrementLine);
    // Pressed: a bright body, a white arrowhead; the other arrow stays dark.
    const Image pressed = shown.picture();
    ASSERT_TRUE(shown.savePicture("cover-flow-scroller-pressed"));
    EXPECT_GT(pixel(pressed, 380.5, 12.5).red, 0.4);
    EXPECT_GT(pixel(pressed, 386.5, 8.5).red, 0.95);
    EXPECT_LT(pixel(pressed, 20.5, 12.5).red, 0.1);

    clock.advance(0.45);
    EXPECT_EQ(shown.log->calls.size(), 1u);
    clock.advance(0.1);  // the first repeat at 0.5 s
    EXPECT_EQ(shown.log->calls.size(), 2u);
    clock.advance(0.32);  // then every 0.1 s
    EXPECT_EQ(shown.log->calls.size(), 5u);

    // Off the arrow it neither repeats nor looks pressed; back on it, it goes on.
    controlstest::moveHeld(*shown.window, ShownScroller::inWindow(200, 8));
    clock.advance(0.5);
    EXPECT_EQ(shown.log->calls.size(), 5u);
    EXPECT_LT(pixel(shown.picture(), 380.5, 12.5).red, 0.1);
    controlstest::moveHeld(*shown.window, arrow);
    clock.advance(0.1);
    EXPECT_EQ(shown.log->calls.size(), 6u);

    kittest::release(*shown.window, arrow);
    clock.advance(1.0);
    EXPECT_EQ(shown.log->calls.size(), 6u);
    EXPECT_LT(pixel(shown.picture(), 380.5, 12.5).red, 0.1);
    for (const auto& [part, value] : shown.log->calls) EXPECT_EQ(part, ScrollerPart::IncrementLine);
}

TEST(CoverFlowScroller, ClicksReportTheirPart) {
    struct Case {
        Point point;  // scroller coordinates
        std::optional<ScrollerPart> action;
    };
    const Case cases[] = {
        {{5, 8}, ScrollerPart::DecrementLine},
        {{395, 8}, ScrollerPart::IncrementLine},
        {{25, 8}, std::nullopt},  // the knob's end in the notch: a knob press moves nothing
        {{250, 8}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x);
        ShownScroller shown(4, 0);
        kittest::click(*shown.window, ShownScroller::inWindow(c.point.x, c.point.y));
        if (!c.action) {
            EXPECT_TRUE(shown.log->calls.empty());
            continue;
        }
        ASSERT_EQ(shown.log->calls.size(), 1u);
        EXPECT_EQ(shown.log->calls[0], std::make_pair(*c.action, 0));
    }
}

TEST(CoverFlowScroller, DraggingTheKnobMovesItInWholeSteps) {
    ShownScroller shown(4, 0);
    // The knob covers 21 to 92.6; each step is 71.6 points.
    const double grab = 56.8;
    kittest::press(*shown.window, ShownScroller::inWindow(grab, 8));
    EXPECT_TRUE(shown.log->calls.empty());
    for (double dx : {30.0, 71.6, 143.2, 1000.0, -1000.0})
        controlstest::moveHeld(*shown.window, ShownScroller::inWindow(grab + dx, 8));
    kittest::release(*shown.window, ShownScroller::inWindow(grab - 1000, 8));

    // A third of a step snaps back; each new step acts once; past the ends it stops at them.
    const std::vector<std::pair<ScrollerPart, int>> expected = {
        {ScrollerPart::Knob, 1}, {ScrollerPart::Knob, 2}, {ScrollerPart::Knob, 4}, {ScrollerPart::Knob, 0}};
    EXPECT_EQ(shown.log->calls, expected);
    EXPECT_EQ(shown.scroller->integerValue(), 0);
    EXPECT_NEAR(shown.scroller->rectForPart(ScrollerPart::Knob).minX(), 21, 1e-9);
}
