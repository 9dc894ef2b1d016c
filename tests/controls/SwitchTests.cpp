/*
 * Drives two kinds of switch through windows, key events and recorded drawings, checking the state
 * they hold, when they tell their target and what they draw. NXSwitch, in a picture form and a
 * label form, reports to a SwitchWatcher that reads the state back from the sender.
 * NXOnOffSwitchControl is tested partly through its cell, where tracking is started and continued
 * by hand without a window, and partly through Hosted, which places it in a window so that presses
 * and keys travel through the window first. Setting a state from code is expected to tell no
 * target.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "controls/NXOnOffSwitchControl.h"
#include "controls/NXSwitch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/KeyCodes.h"

using namespace platform;
using controlstest::ActionCounter;

namespace {

struct SwitchWatcher {
    int count = 0;
    bool stateSeen = false;
    // Reads the state during the call itself, so a switch that told its target before flipping
    // would be caught still holding the old value.
    void flipped(NXSwitch* sender) {
        ++count;
        stateSeen = sender->isOn();
    }
};

TEST(ImageSwitch, StartsOffAndDisabledAndFlipsBeforeTellingItsTarget) {
    auto window = controlstest::showWindow({200, 100});
    auto sw = std::make_shared<NXSwitch>(Rect(20, 20, 48, 24));
    window->contentView()->addSubview(sw);
    auto watcher = std::make_shared<SwitchWatcher>();
    sw->setTarget(watcher, &SwitchWatcher::flipped);
    kittest::pump();

    EXPECT_FALSE(sw->isOn());
    EXPECT_FALSE(sw->enable());
    ASSERT_TRUE(sw->currentImage().isValid());
    EXPECT_EQ(sw->currentImage().name(), "NXSwitchDisabled.png");
    // The point lies inside the switch, which spans x 20 to 68 and y 20 to 44, so the click is
    // ignored because the switch is disabled and not because it misses.
    kittest::click(*window, {40, 30});
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(watcher->count, 0);
    // Code may change the state while the switch is disabled. The picture stays the disabled one,
    // and the new state shows as soon as the switch is enabled below.
    sw->setOn(true);
    EXPECT_EQ(sw->currentImage().name(), "NXSwitchDisabled.png");
    auto drawn = controlstest::record(*sw);
    ASSERT_EQ(drawn->records(DrawingRecord::Kind::Image).size(), 1u);
    EXPECT_EQ(drawn->records()[0].rect, Rect(0, 0, 48, 24));

    sw->setEnable(true);
    EXPECT_EQ(sw->currentImage().name(), "NXSwitchON.png");
    kittest::click(*window, {40, 30});
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(watcher->count, 1);
    // False is also the starting value, so this counts only together with the line before: the
    // watcher has run, and a switch that was on already read as off.
    EXPECT_FALSE(watcher->stateSeen);
    EXPECT_EQ(sw->currentImage().name(), "NXSwitchOFF.png");
    sw->setOn(true);  // from code: no action
    EXPECT_EQ(watcher->count, 1);
}

TEST(TextSwitch, ShowsItsStateAsALabelAndIgnoresClicksAndEnabling) {
    auto window = controlstest::showWindow({200, 100});
    // The second argument, 1, gives the form with a label; the picture test leaves it out.
    auto sw = std::make_shared<NXSwitch>(Rect(20, 20, 60, 30), 1);
    window->contentView()->addSubview(sw);
    auto watcher = std::make_shared<SwitchWatcher>();
    sw->setTarget(watcher, &SwitchWatcher::flipped);
    ASSERT_NE(sw->label(), nullptr);
    EXPECT_EQ(sw->viewWithTag(NXSwitch::kLabelTag), sw->label());
    EXPECT_EQ(sw->label()->stringValue(), "Off");
    // Half of the height 30 is 15. The tolerance leaves room for a label placed up to half a point
    // off centre.
    EXPECT_NEAR(sw->label()->frame().midY(), 15, 0.51);
    // Enabling has no effect on this form, so the click below lands inside the frame and still
    // changes nothing; setOn is what moves the state here.
    sw->setEnable(true);
    EXPECT_FALSE(sw->enable());
    kittest::click(*window, {40, 35});
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(watcher->count, 0);
    sw->setOn(true);
    EXPECT_EQ(sw->label()->stringValue(), "On");
    EXPECT_EQ(sw->label()->textColor(), Color::greenColor());
    sw->setOn(false);
    EXPECT_EQ(sw->label()->textColor(), Color::black());
}

// A switch that counts beeps instead of sounding them.
class QuietSwitch : public NXOnOffSwitchControl {
public:
    using NXOnOffSwitchControl::NXOnOffSwitchControl;
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};

// A fresh window for each use, with the switch added after the view that fills the window, so the
// switch lies on top and a press it lets through reaches the view below. The target's count starts
// at zero.
struct Hosted {
    std::shared_ptr<Window> window = controlstest::showWindow({300, 100});
    std::shared_ptr<View> below = std::make_shared<kittest::RecordingView>(Rect(0, 0, 300, 100));
    std::shared_ptr<QuietSwitch> sw = std::make_shared<QuietSwitch>(Rect(50, 30, 100, 26));
    std::shared_ptr<ActionCounter> target = std::make_shared<ActionCounter>();
    Hosted() {
        window->contentView()->addSubview(below);
        window->contentView()->addSubview(sw);
        sw->setTarget(target, &ActionCounter::fired);
        kittest::pump();
    }
};

TEST(OnOffSwitch, TheThumbSitsByStateAndFollowsThePress) {
    NXOnOffSwitchControl sw(Rect(0, 0, 102, 26));
    const Rect f(0, 0, 102, 26);
    struct Case {
        int state;
        double x;
    };
    // Inner width 100, thumb 45 wide.
    for (const Case c : {Case{OffState, 1}, Case{OnState, 56}, Case{MixedState, 28.5}}) {
        sw.setAllowsMixedState(c.state == MixedState);
        sw.setState(c.state);
        // Off rests 1 point from the left edge, on rests 1 point from the right at 102 - 1 - 45 =
        // 56, and mixed lies half way, (1 + 56) / 2 = 28.5.
        EXPECT_EQ(sw.cell().thumbRectInFrame(f), Rect(c.x, 1, 45, 24));
    }
    sw.setState(OffState);
    // The thumb moves by the distance dragged, not to the pointer: from x = 1 a drag of 30 brings
    // it to 31, and half its width, 22.5, gives the centre. The clamp below stops its left edge at
    // 102 - 45 = 57, one point beyond the place where the on state rests.
    sw.cell().startTrackingAt({10, 10}, sw);
    sw.cell().continueTracking({10, 10}, {40, 10}, sw);
    EXPECT_EQ(sw.cell().centerXForThumbWithFrame(f), 31 + 22.5);
    sw.cell().continueTracking({40, 10}, {400, 10}, sw);
    EXPECT_EQ(sw.cell().centerXForThumbWithFrame(f), 102 - 45 + 22.5);  // clamped to the end
}

TEST(OnOffSwitch, ClicksToggleAndDragsEndWhereTheThumbIs) {
    // Gives the test control of time, so that the time-out further down is passed by advancing the
    // clock and not by waiting.
    VirtualClock clock;
    Hosted h;
    // A quick press moving a little right and up is a click.
    controlstest::drag(*h.window, {70, 40}, {{74, 44}});
    EXPECT_EQ(h.sw->state(), OnState);
    EXPECT_EQ(h.target->count, 1);

    // A fast move far to the left is no click: the thumb was pulled to the off end.
    controlstest::drag(*h.window, {130, 40}, {{60, 40}});
    EXPECT_EQ(h.sw->state(), OffState);
    EXPECT_EQ(h.target->count, 2);
    controlstest::drag(*h.window, {70, 40}, {{40, 40}});  // and pulled left while off: stays off
    EXPECT_EQ(h.sw->state(), OffState);

    // Dragged past the middle it ends on; short of it, off.
    controlstest::drag(*h.window, {70, 40}, {{90, 40}, {110, 40}});
    EXPECT_EQ(h.sw->state(), OnState);
    // The distance decides. On the 102-point control above the thumb travels 55 points, so half is
    // 27.5, and this control is nearly as wide: 15 points back falls short of the middle, while
    // the 40 of the next drag passes it.
    controlstest::drag(*h.window, {130, 40}, {{120, 40}, {115, 40}});
    EXPECT_EQ(h.sw->state(), OnState);
    controlstest::drag(*h.window, {130, 40}, {{100, 40}, {90, 40}});
    EXPECT_EQ(h.sw->state(), OffState);

    // Held still for longer than the time-out: no click, the thumb where it rests decides.
    controlstest::pressAndMove(*h.window, {70, 40}, {{72, 40}});
    clock.advance(0.5);
    kittest::release(*h.window, {72, 40});
    EXPECT_EQ(h.sw->state(), OffState);
    // Seven gestures, seven actions: letting go of the mouse tells the target even when the state
    // ends as it began, as it did three times here.
    EXPECT_EQ(h.target->count, 7);
}

TEST(OnOffSwitch, TheClickTestUsesDistancesNotSignedDifferences) {
    NXOnOffSwitchControl sw(Rect(0, 0, 100, 26));
    struct Case {
        Point stop;
        bool click;
    };
    // Each axis may differ by up to 5 points from the start at (10, 10), with 5 included and 6 too
    // far. At x = -40 the signed difference is -50, which a plain "at most 5" comparison would
    // wrongly accept.
    const Case cases[] = {
        {{13, 13}, true},   {{15, 15}, true},   {{16, 10}, false}, {{10, 16}, false},
        {{-40, 10}, false}, {{10, -40}, false}, {{5, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.stop));
        sw.cell().startTrackingAt({10, 10}, sw);
        EXPECT_EQ(sw.cell().isClick(c.stop), c.click);
    }
}

TEST(OnOffSwitch, ArrowKeysMoveItBeepAtTheEndsAndTellTheOwner) {
    struct Case {
        bool mixed;
        int from;
        bool right;
        int to;
        int beeps;
    };
    // With the mixed state allowed a key moves one step along off, mixed, on; without it the key
    // goes straight from end to end. A beep comes only where there is no further step.
    const Case cases[] = {
        {false, OffState, true, OnState, 0},   {false, OnState, true, OnState, 1},
        {false, OnState, false, OffState, 0},  {false, OffState, false, OffState, 1},
        {true, OffState, true, MixedState, 0}, {true, MixedState, true, OnState, 0},
        {true, OnState, false, MixedState, 0}, {true, MixedState, false, OffState, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.right ? " right" : " left"));
        Hosted h;
        h.sw->setAllowsMixedState(c.mixed);
        h.sw->setState(c.from);
        ASSERT_TRUE(h.window->makeFirstResponder(h.sw.get()));
        kittest::keyClick(*h.window, c.right ? Qt::Key_Right : Qt::Key_Left);
        EXPECT_EQ(h.sw->state(), c.to);
        EXPECT_EQ(h.sw->beeps, c.beeps);
        // Unlike the mouse, a key that changes nothing sends no action. The zero for those cases
        // also shows that setState above told nobody.
        EXPECT_EQ(h.target->count, c.to != c.from ? 1 : 0);
    }
}

TEST(OnOffSwitch, FrozenItLetsPressesThroughWhileKeysStillWork) {
    Hosted h;
    h.sw->setFreeze(true);
    kittest::click(*h.window, {70, 40});
    EXPECT_EQ(h.sw->state(), OffState);
    auto* below = static_cast<kittest::RecordingView*>(h.below.get());
    ASSERT_FALSE(below->events.empty());
    EXPECT_EQ(below->events.front().type, EventType::LeftMouseDown);
    // Freezing affects the mouse alone, so the switch can still become first responder and take
    // the arrow key.
    ASSERT_TRUE(h.window->makeFirstResponder(h.sw.get()));
    kittest::keyClick(*h.window, Qt::Key_Right);
    EXPECT_EQ(h.sw->state(), OnState);
}

TEST(OnOffSwitch, DrawsTheTrackThumbAndLabelsAndWashesOutWhenDisabled) {
    Hosted h;
    h.sw->setState(OnState);
    auto drawn = controlstest::record(*h.sw);
    std::vector<std::string> texts;
    for (const auto& r : drawn->records(DrawingRecord::Kind::Text)) texts.push_back(r.text);
    // Both labels are drawn whichever state is set; here the switch is on.
    EXPECT_EQ(texts, (std::vector<std::string>{"ON", "OFF"}));
    EXPECT_EQ(drawn->records(DrawingRecord::Kind::BeginLayer).size(), 1u);

    const Image enabled = h.sw->imageOfView();
    h.sw->setEnabled(false);
    const Image disabled = h.sw->imageOfView();
    // The tinted on side grows lighter.
    const Color a = enabled.colorAtPoint({10, 13}), b = disabled.colorAtPoint({10, 13});
    // While the switch is on its thumb rests at the right, so x = 10 at mid height samples the
    // bare track. The three components are summed, so the wash must lighten them by more than 0.5
    // in total, not each by a fixed amount.
    EXPECT_GT(b.red + b.green + b.blue, a.red + a.green + a.blue + 0.5);
}

}  // namespace
