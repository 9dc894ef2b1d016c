/*
 * Runs frame animations, fades and animator moves, mostly on a virtual clock, so that elapsed time
 * is exact and takes no real waiting. The clock is made before an animation starts, and advancing
 * it is what runs the steps; frames, alpha values and callbacks are read between advances. Several
 * advances go a little past a due step, 0.26 instead of 0.25, so that rounding cannot decide
 * whether it ran. One test uses the main run loop in real time, because it is about other queued
 * work getting its turn during a blocking start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "KitTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/AnimationContext.h"
#include "platform/kit/ViewAnimation.h"
#include "platform/kit/ViewAnimator.h"

using namespace platform;

namespace {

// Writes down every frame it is given.
class FrameLog : public View {
public:
    using View::View;
    // The x of each origin received, in order. Tests clear it after starting, so that index 0 is
    // the first timed step.
    std::vector<double> xs;
    void setFrameOrigin(Point origin) override {
        View::setFrameOrigin(origin);
        xs.push_back(origin.x);
    }
};

// No duration is set and the run lasts half a second: ten steps 0.05 apart, each moving the view
// 100 / 10 = 10 points.
TEST(KitAnimation, StepsTwentyTimesASecondOnTheVirtualClock) {
    VirtualClock clock;
    auto view = std::make_shared<FrameLog>(Rect(0, 0, 100, 20));
    // With no start frame given, the move begins at the view's current frame, here x 0.
    auto animation = std::make_shared<ViewAnimation>(std::vector<ViewAnimationEntry>{
        {view, std::nullopt, Rect(100, 0, 100, 20), ViewAnimationEffect::None}});
    animation->setAnimationCurve(AnimationCurve::Linear);
    int ended = 0;
    animation->didEnd = [&](Animation&) { ++ended; };
    std::vector<const Animation*> started;
    // The observer is shared by all animations and this one captures a local vector, so the
    // previous one is put back as soon as the start has been seen.
    auto previous = Animation::setStartObserver([&](const Animation& a) { started.push_back(&a); });
    animation->startAnimation();
    Animation::setStartObserver(previous);
    EXPECT_EQ(started, (std::vector<const Animation*>{animation.get()}));
    view->xs.clear();  // the start frame

    clock.advance(0.26);  // a little past the step due at 0.25, whatever the rounding
    EXPECT_TRUE(animation->isAnimating());
    EXPECT_EQ(view->frame().origin.x, 50);
    clock.advance(0.25);
    EXPECT_FALSE(animation->isAnimating());
    ASSERT_EQ(view->xs.size(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(view->xs[i], 10.0 * (i + 1), 1e-6) << i;
    EXPECT_EQ(ended, 1);
    clock.advance(1);
    EXPECT_EQ(view->xs.size(), 10u);
}

TEST(KitAnimation, EaseInOutIsSlowAtBothEnds) {
    VirtualClock clock;
    auto view = std::make_shared<FrameLog>(Rect(0, 0, 10, 10));
    auto animation = std::make_shared<ViewAnimation>(std::vector<ViewAnimationEntry>{
        {view, Rect(0, 0, 10, 10), Rect(100, 0, 10, 10), ViewAnimationEffect::None}});
    animation->startAnimation();
    view->xs.clear();
    clock.advance(0.5);
    ASSERT_EQ(view->xs.size(), 10u);
    // The curve is half a cosine wave: at progress 0.1 it gives 100 * (1 - 0.951) / 2, about 2.45,
    // where a linear curve would give 10.
    EXPECT_NEAR(view->xs[0], 100 * (1 - std::cos(std::numbers::pi * 0.1)) / 2, 1e-6);
    EXPECT_NEAR(view->xs[4], 50, 1e-6);
    EXPECT_NEAR(view->xs[9], 100, 1e-9);
    // Holds only for a value under 5, so the first step must be less than half a linear one.
    EXPECT_LT(view->xs[0], 10 - view->xs[0]);  // first step shorter than a linear one
}

TEST(KitAnimation, BlockingAnimationsReturnFinishedAndFadesShowAndHide) {
    VirtualClock clock;
    auto appearing = std::make_shared<View>(Rect(0, 0, 10, 10));
    appearing->setHidden(true);
    auto leaving = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto animation = std::make_shared<ViewAnimation>(
        std::vector<ViewAnimationEntry>{{appearing, std::nullopt, std::nullopt, ViewAnimationEffect::FadeIn},
                                        {leaving, std::nullopt, std::nullopt, ViewAnimationEffect::FadeOut}});
    animation->setAnimationBlockingMode(AnimationBlockingMode::Blocking);
    const double start = clock.now();
    animation->startAnimation();
    EXPECT_FALSE(animation->isAnimating());
    // Nothing here advances the clock; the blocking start itself moves virtual time through the
    // whole half second before it returns.
    EXPECT_NEAR(clock.now() - start, 0.5, 1e-9);
    EXPECT_FALSE(appearing->isHidden());
    EXPECT_EQ(appearing->alphaValue(), 1.0);
    EXPECT_TRUE(leaving->isHidden());
    EXPECT_EQ(leaving->alphaValue(), 1.0);  // ready to be shown again

    // Half way, the fades cross.
    appearing->setHidden(true);
    leaving->setHidden(false);
    animation->setAnimationBlockingMode(AnimationBlockingMode::Nonblocking);
    animation->setAnimationCurve(AnimationCurve::Linear);
    animation->startAnimation();
    // Starting again applies the first frame at once: the view that fades in is already at alpha 0
    // before any time passes.
    EXPECT_EQ(appearing->alphaValue(), 0.0);
    clock.advance(0.26);
    EXPECT_NEAR(appearing->alphaValue(), 0.5, 1e-6);
    EXPECT_NEAR(leaving->alphaValue(), 0.5, 1e-6);
    animation->stopAnimation();
    EXPECT_FALSE(leaving->isHidden());  // stopped, not finished
}

TEST(KitAnimation, ABlockingAnimationInRealTimeRunsWorkQueuedBeforeIt) {
    // Both steps are queued before the first runs; the second must not wait for its animation.
    bool animating = false;
    bool ranDuringAnimation = false;
    bool done = false;
    RunLoop::main().perform([&] {
        auto animation = std::make_shared<Animation>(3.0);
        animation->setAnimationBlockingMode(AnimationBlockingMode::Blocking);
        // Ends the animation once the second block has run, so a passing test does not last the
        // full 3 seconds. The timer holds the animation and refers to locals, so it is cancelled
        // before the block returns.
        const TimerId watch = RunLoop::main().scheduleRepeatingTimer(0.01, [&, animation] {
            if (ranDuringAnimation) animation->stopAnimation();
        });
        animating = true;
        animation->startAnimation();
        animating = false;
        RunLoop::main().cancel(watch);
        done = true;
    });
    // The flag is true only while startAnimation is on the stack, so this records true only if the
    // block ran inside that call. Run afterwards, it would read false.
    RunLoop::main().perform([&] { ranDuringAnimation = animating; });
    // The limit is longer than the animation, so a second block that is held back fails on the
    // flag below and not on the time limit.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 10));
    EXPECT_TRUE(ranDuringAnimation);
}

TEST(KitAnimation, TheAnimatorSetsTheModelAtOnceAndMovesOnlyWhatIsShown) {
    VirtualClock clock;
    auto window = kittest::showWindow(Rect(40, 40, 300, 200));
    auto row = std::make_shared<View>(Rect(0, 0, 100, 20));
    window->contentView()->addSubview(row);
    bool completed = false;
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(0.5);
            context.setCurve(AnimationCurve::Linear);
            row->animator().setFrame(Rect(0, 100, 100, 20));
        },
        [&] { completed = true; });
    // frame() is the model and takes the new value immediately; presentationFrame() is where the
    // view is drawn and follows with the clock.
    EXPECT_EQ(row->frame(), Rect(0, 100, 100, 20));
    EXPECT_EQ(row->presentationFrame(), Rect(0, 0, 100, 20));
    EXPECT_TRUE(row->animator().isAnimating());
    clock.advance(0.26);
    EXPECT_NEAR(row->presentationFrame().minY(), 50, 1e-6);
    EXPECT_FALSE(completed);
    clock.advance(0.25);
    EXPECT_EQ(row->presentationFrame(), row->frame());
    EXPECT_TRUE(completed);

    // A hidden view is set without animation; a group without animations completes at its end.
    row->setHidden(true);
    completed = false;
    AnimationContext::runAnimationGroup(
        [&](AnimationContext&) { row->animator().setFrame(Rect(0, 0, 100, 20)); }, [&] { completed = true; });
    EXPECT_FALSE(row->animator().isAnimating());
    EXPECT_EQ(row->presentationFrame(), Rect(0, 0, 100, 20));
    EXPECT_TRUE(completed);
}

TEST(KitAnimation, ARetargetedAnimatorStartsFromWhereTheViewIsDrawn) {
    VirtualClock clock;
    auto window = kittest::showWindow(Rect(40, 40, 300, 200));
    auto row = std::make_shared<View>(Rect(0, 0, 100, 20));
    window->contentView()->addSubview(row);
    // The group stays open while the clock advances, so both moves use the same duration and
    // linear curve. Each beginGrouping needs its endGrouping, or these settings would still be
    // current for later code.
    AnimationContext::beginGrouping();
    AnimationContext::currentContext().setDuration(0.5);
    AnimationContext::currentContext().setCurve(AnimationCurve::Linear);
    row->animator().setFrameOrigin({0, 100});
    clock.advance(0.26);
    // Half way to 100 the view is drawn at 50, and the new move starts there with a full 0.5 of
    // its own. After another 0.26 it has covered half of the 50 points back to 0, hence 25.
    // Starting from the model's 100 would make the view jump.
    row->animator().setFrameOrigin({0, 0});
    AnimationContext::endGrouping();
    EXPECT_NEAR(row->presentationFrame().minY(), 50, 1e-6);
    clock.advance(0.26);
    EXPECT_NEAR(row->presentationFrame().minY(), 25, 1e-6);
    row->setFrame(Rect(10, 10, 100, 20));  // a direct change ends the animation where the model is
    EXPECT_EQ(row->presentationFrame(), Rect(10, 10, 100, 20));
}

}  // namespace
