/*
 * Checks the animated flip from one window to another against a clock the tests advance by hand. A
 * flip announces its start, hides the old window and turns a picture of it in a temporary mask
 * window. It then shows the new window centred on the old one, announces its end and runs the
 * action, and a moment later drops the mask. Listening gathers notifications and actions in one
 * journal, so their order can be compared as a list. A flip requested while another runs is queued
 * until the first mask is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ControlsTestSupport.h"
#include "Utilities/NXAction.h"
#include "controls/NXWindowTransition.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

using namespace platform;

namespace {

// Notes notifications and actions in one order.
struct Journal {
    std::vector<std::string> entries;
    void ended() { entries.push_back("action"); }
};

struct Listening {
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    ObserverToken willStart, didEnd;
    Listening() {
        // The callbacks hold their own share of the journal rather than a pointer to this object,
        // so the entries they write to exist as long as the observers do.
        auto j = journal;
        willStart = NotificationCenter::defaultCenter().addObserver(
            NXWindowTransilationAnimationWillStart, nullptr,
            [j](const Notification&) { j->entries.push_back("will start"); });
        didEnd = NotificationCenter::defaultCenter().addObserver(
            NXWindowTransilationAnimationDidEnded, nullptr,
            [j](const Notification&) { j->entries.push_back("did end"); });
    }
    // The notification centre is shared, so observers left behind would go on recording the flips
    // of later tests.
    ~Listening() {
        NotificationCenter::defaultCenter().removeObserver(willStart);
        NotificationCenter::defaultCenter().removeObserver(didEnd);
    }
};

std::shared_ptr<Window> coloured(const Rect& frame, Color color) {
    auto window = std::make_shared<Window>(frame, BorderlessWindowMask);
    window->setBackgroundColor(color);
    window->makeKeyAndOrderFront();
    kittest::pump();
    return window;
}

TEST(WindowFlip, ShowsTheNewWindowCentredOnTheOldOneAndEndsInOrder) {
    VirtualClock clock;
    Listening listening;
    auto animator = std::make_shared<NXWindowTransition>();
    auto from = coloured(Rect(100, 100, 400, 300), Color::redColor());
    // Never ordered front here, so its appearance below is the work of the flip.
    auto to = std::make_shared<Window>(Rect(0, 0, 600, 200), BorderlessWindowMask);

    animator->flipWindow(from, to, true, NXAction::actionWithTarget(listening.journal, &Journal::ended));
    EXPECT_EQ(listening.journal->entries, (std::vector<std::string>{"will start"}));
    EXPECT_FALSE(from->isVisible());
    ASSERT_NE(animator->maskWindow(), nullptr);
    EXPECT_TRUE(animator->maskWindow()->isVisible());
    // The union of both sizes around the old centre, grown by a fifth on every side.
    EXPECT_EQ(animator->maskWindow()->frame(), Rect(0 - 120, 100 - 60, 600 * 1.4, 300 * 1.4));
    EXPECT_EQ(animator->qcview()->factor(), 1);
    // The place the new window will take: the old centre is (300, 250), so a 600 by 200 window
    // starts at (300 - 300, 250 - 100) = (0, 150).
    EXPECT_EQ(animator->maskOrgin(), (Point{0, 150}));

    // The end comes between 0.68 and 0.69 seconds and the mask goes between 0.69 and 0.71. In the
    // gap the new window is already visible under a mask that is still up, so there is no moment
    // with neither on screen.
    clock.advance(0.68);
    EXPECT_FALSE(to->isVisible());
    clock.advance(0.01);
    EXPECT_TRUE(to->isVisible());
    EXPECT_EQ(to->frame().origin, (Point{0, 150}));
    EXPECT_EQ(to->alphaValue(), 1);
    EXPECT_EQ(listening.journal->entries, (std::vector<std::string>{"will start", "did end", "action"}));
    EXPECT_TRUE(animator->maskWindow()->isVisible());
    clock.advance(0.02);
    EXPECT_EQ(animator->maskWindow(), nullptr);
    EXPECT_FALSE(animator->isAnimating());

    // Back to the smaller window, backward: it is centred on the larger one; no action this time.
    animator->flipWindow(to, from, false, nullptr);
    EXPECT_EQ(animator->qcview()->factor(), -1);
    clock.advance(0.71);
    EXPECT_EQ(from->frame().origin, (Point{100, 100}));
    // Three entries from the first flip and two from this one. A leftover action would have made a
    // sixth.
    EXPECT_EQ(listening.journal->entries.size(), 5u);
    EXPECT_EQ(listening.journal->entries.back(), "did end");
}

// A window that goes to a tool window and comes back, again and again, stays where it was, also
// when the two sizes differ by an odd number of points (half a point to place each time).
TEST(WindowFlip, ARoundTripToAToolWindowLeavesTheWindowWhereItWas) {
    const struct {
        Rect main;
        Size tool;
    } cases[] = {
        {Rect(100, 100, 400, 300), Size(600, 200)},
        {Rect(100, 100, 401, 301), Size(600, 200)},
        {Rect(137, 251, 640, 557), Size(700, 480)},
        {Rect(80, 90, 300, 200), Size(451, 333)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.main.width() << " x " << c.main.height() << " and "
                                          << c.tool.width << " x " << c.tool.height);
        VirtualClock clock;
        auto animator = std::make_shared<NXWindowTransition>();
        auto main = coloured(c.main, Color::redColor());
        // Repeated because a rounding error of half a point per flip would add up. Sizes 401 and
        // 600 need an offset of 99.5, so the tool window may be half a point off centre, but the
        // main window must come back to its exact frame on each trip.
        for (int trip = 0; trip < 5; ++trip) {
            auto tool = std::make_shared<Window>(Rect({0, 0}, c.tool), BorderlessWindowMask);
            animator->flipWindow(main, tool, true, nullptr);
            clock.advance(0.71);
            const Rect shown = tool->frame();
            EXPECT_LE(std::abs(shown.midX() - c.main.midX()), 0.5);
            EXPECT_LE(std::abs(shown.midY() - c.main.midY()), 0.5);
            animator->flipWindow(tool, main, false, nullptr);
            clock.advance(0.71);
            const Rect back = main->frame();
            EXPECT_EQ(back, c.main) << "after trip " << trip + 1 << ": at " << back.minX() << ", " << back.minY();
        }
    }
}

TEST(WindowFlip, TurnsThePictureOfTheOldWindowIntoTheNewOne) {
    VirtualClock clock;
    auto animator = std::make_shared<NXWindowTransition>();
    auto from = coloured(Rect(100, 100, 300, 200), Color::redColor());
    auto to = coloured(Rect(500, 100, 300, 200), Color::blueColor());
    // Hidden again, so that the flip starts with only the old window on screen. The two windows
    // have equal sizes but different colours, so the colour in the middle tells which side faces
    // the viewer.
    to->orderOut();
    animator->flipWindow(from, to, true);
    auto view = animator->qcview();
    EXPECT_EQ(view->scale(), animator->screenScaleFactor());
    ASSERT_TRUE(view->imageFrom().isValid());
    EXPECT_EQ(view->imageFrom().size(), (Size{300, 200}));
    const Point middle = view->bounds().center();
    clock.advance(0.1);
    EXPECT_GT(view->progress(), 0);
    EXPECT_TRUE(view->imageOfView().colorAtPoint(middle).isClose(Color::redColor(), 0.05));
    clock.advance(0.45);
    EXPECT_TRUE(view->imageOfView().colorAtPoint(middle).isClose(Color::blueColor(), 0.05));
    // Half way the picture stands edge on: the middle of a side shows nothing.
    view->showProgress(0.5);
    // A side is 300 wide and reaches 150 points either way from the middle, so this point, 100 to
    // the left, would be covered if the picture faced the viewer.
    EXPECT_EQ(view->imageOfView().colorAtPoint({middle.x - 100, middle.y}).alpha, 0);
    clock.advance(0.2);
    EXPECT_FALSE(animator->isAnimating());
}

TEST(WindowFlip, AFlipAskedForDuringAnotherWaitsForItsEnd) {
    VirtualClock clock;
    Listening listening;
    auto animator = std::make_shared<NXWindowTransition>();
    auto main = coloured(Rect(100, 100, 400, 300), Color::redColor());
    auto tool = std::make_shared<Window>(Rect(0, 0, 200, 100), BorderlessWindowMask);

    animator->flipWindow(main, tool, true, NXAction::actionWithTarget(listening.journal, &Journal::ended));
    clock.advance(0.3);
    // Kept to compare against: the second request must neither replace the mask nor disturb the
    // flip in progress.
    auto firstMask = animator->maskWindow();
    // The tool closes at once, asking to flip back before the first flip has ended.
    animator->flipWindow(tool, main, false, nullptr);
    EXPECT_EQ(animator->pendingFlips(), 1u);
    EXPECT_EQ(animator->maskWindow(), firstMask);
    // 0.69 seconds in all: the first flip has ended and run its action, but its mask is still up,
    // so the journal holds no second start yet.
    clock.advance(0.39);
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(listening.journal->entries, (std::vector<std::string>{"will start", "did end", "action"}));
    // Passing 0.71 seconds removes the mask and starts the waiting flip within the same advance,
    // which is why the tool, visible a moment ago, is hidden again.
    clock.advance(0.02);
    // The first mask is gone and the second flip has begun with the tool in place.
    EXPECT_FALSE(firstMask->isVisible());
    EXPECT_NE(animator->maskWindow(), firstMask);
    EXPECT_FALSE(tool->isVisible());
    EXPECT_EQ(animator->pendingFlips(), 0u);
    clock.advance(0.71);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(tool->isVisible());
    EXPECT_EQ(main->frame().origin, (Point{100, 100}));
    EXPECT_EQ(animator->maskWindow(), nullptr);
    // The second flip was queued with a null action, and the first one's action is not run again
    // for it.
    EXPECT_EQ(listening.journal->entries,
              (std::vector<std::string>{"will start", "did end", "action", "will start", "did end"}));
}

TEST(WindowFlip, TheThreeArgumentFormKeepsTheActionAlreadyHeld) {
    VirtualClock clock;
    Listening listening;
    auto animator = std::make_shared<NXWindowTransition>();
    auto a = coloured(Rect(100, 100, 300, 200), Color::redColor());
    auto b = std::make_shared<Window>(Rect(0, 0, 300, 200), BorderlessWindowMask);
    animator->flipWindow(a, b, true, NXAction::actionWithTarget(listening.journal, &Journal::ended));
    clock.advance(1);
    // The action was used up when the first flip ended, so leaving out the argument finds nothing
    // to run here.
    animator->flipWindow(b, a, false);
    clock.advance(1);
    // Ran once, at the first flip; the second flip held none.
    EXPECT_EQ(std::count(listening.journal->entries.begin(), listening.journal->entries.end(), "action"), 1);
}

}  // namespace
