// The full-screen view's keys and control bar: keys act through the driver and never bring the
// bar; movement brings it, keeps it and brings it back from fading; six still seconds fade it and
// the seventh removes it and hides the pointer; Escape and the bar's own control remove it at once
// with the pointer shown.
#include <gtest/gtest.h>

#include "controls/DNButton.h"
#include "controls/NXSlider.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Cursor.h"
#include "platform/kit/Event.h"
#include "platform/kit/KeyCodes.h"
#include "playerModel/NXQVPlayerControlBar.h"
#include "playerModel/NXQVPlayerView.h"

namespace {

// Stands in for the real driver and writes each request down as text, so one list shows both the
// calls and their order. The three answers differ, so a slider filled from the wrong one is
// noticed.
class Driver : public NXQVPlayerViewDelegate {
public:
    double fullScreenModeRequestVideoDuration() override { return 42; }
    double fullScreenModeRequestVideoVolume() override { return 80; }
    double fullScreenModeRequestVideoCurrentPlaybackTime() override { return 7; }
    void fullScreenModeRequestPauseOrContinue(NXQVPlayerView*) override { calls.push_back("pause"); }
    void fullScreenModeRequestSeek(NXQVPlayerView*, double seconds) override {
        // The cast drops the fraction, as to_string would turn 12.0 into 12.000000.
        calls.push_back("seek " + std::to_string(int(seconds)));
    }
    void fullScreenModeRequestLouderVolume(NXQVPlayerView*) override { calls.push_back("louder"); }
    void fullScreenModeRequestLowerVolume(NXQVPlayerView*) override { calls.push_back("lower"); }
    void fullScreenModeRequestSetVolume(NXQVPlayerView*, float volume) override {
        calls.push_back("volume " + std::to_string(int(volume)));
    }
    void fullScreenModeRequestExite(NXQVPlayerView*) override { calls.push_back("exit"); }
    void fullScreenModeWillShowControlBar() override { calls.push_back("bar up"); }
    void fullScreenModeDidHiddenControlBar() override { calls.push_back("bar gone"); }
    std::vector<std::string> calls;
};

platform::Event key(std::uint16_t code) { return platform::Event::keyEvent(platform::EventType::KeyDown, code, ""); }

// At a height of 100 the pointer is well above the bar, which covers only the lowest 15.
const platform::Event moved = platform::Event::mouseEvent(platform::EventType::MouseMoved, {100, 100}, 0, 0, nullptr, 0);

// Members are destroyed in reverse, so the clock outlives the view and its timers. The view's
// pointer to the driver is cleared first, while the driver still exists.
struct Fixture {
    Fixture() {
        view->setDelegate(&driver);
    }
    ~Fixture() { view->setDelegate(nullptr); }
    platform::VirtualClock clock;
    Driver driver;
    std::shared_ptr<NXQVPlayerView> view = std::make_shared<NXQVPlayerView>(platform::Rect(0, 0, 400, 300));
};

TEST(NXQVPlayerView, KeysActThroughTheDriverAndNeverBringTheBar) {
    Fixture f;
    const std::pair<std::uint16_t, const char*> keys[] = {
        {platform::KeyCode::Space, "pause"},     {platform::KeyCode::LeftArrow, "lower"},
        {platform::KeyCode::RightArrow, "louder"}, {platform::KeyCode::Escape, "exit"},
        {platform::KeyCode::Return, nullptr},
    };
    for (const auto& [code, call] : keys) {
        f.driver.calls.clear();
        f.view->keyDown(key(code));
        // A null call stands for a key that must do nothing, so the list expected is empty. Return
        // is that case.
        EXPECT_EQ(f.driver.calls, call ? std::vector<std::string>{call} : std::vector<std::string>{}) << code;
        EXPECT_EQ(f.view->controlBar(), nullptr);
    }
}

TEST(NXQVPlayerView, BarComesWithMovementFadesAfterSixSecondsAndGoesWithThePointer) {
    Fixture f;
    // Hidden beforehand, so that finding the pointer shown afterwards is the movement's doing.
    f.view->hideCursor();
    f.view->mouseMoved(moved);
    // A plain pointer, used here only while the view still has this bar.
    NXQVPlayerControlBar* bar = f.view->controlBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(platform::Cursor::isHidden());
    EXPECT_EQ(f.driver.calls, std::vector<std::string>{"bar up"});
    EXPECT_EQ(bar->frame(), platform::Rect(0, 0, 400, 15));
    EXPECT_DOUBLE_EQ(bar->durationSlider()->maxValue(), 42);
    EXPECT_DOUBLE_EQ(bar->durationSlider()->value(), 7);
    EXPECT_DOUBLE_EQ(bar->volumeSlider()->value(), 80);
    EXPECT_FLOAT_EQ(f.view->timeMark(), 6);

    // The bar's controls.
    bar->durationSlider()->setValue(12);
    // The handlers are called by hand with the slider already moved, and the driver must receive
    // that slider's value.
    f.view->onDurationValueChange(bar->durationSlider());
    bar->volumeSlider()->setValue(30);
    f.view->onVolumeValueChange(bar->volumeSlider());
    f.view->onPauseAndPlayChange(bar->pauseButton());
    EXPECT_EQ(f.driver.calls, (std::vector<std::string>{"bar up", "seek 12", "volume 30", "pause"}));

    // Movements: one tick more each, at most back to six.
    const std::pair<float, float> marks[] = {{6.5f, 6}, {5, 6}, {6, 7}};
    for (const auto& [before, after] : marks) {
        f.view->setTimeMark(before);
        f.view->mouseMoved(moved);
        EXPECT_FLOAT_EQ(f.view->timeMark(), after) << before;
    }
    // The loop above left the mark at 7, which would make the fade one tick late.
    f.view->setTimeMark(6);
    // Five ticks take the mark from 6 to 1 and the bar stays opaque. One more second brings the
    // sixth tick, the mark reaches 0 and the bar fades.
    f.clock.advance(5.5);
    EXPECT_DOUBLE_EQ(bar->alphaValue(), 1);
    f.clock.advance(1);  // the sixth tick
    EXPECT_DOUBLE_EQ(bar->alphaValue(), 0);
    // A movement while it fades brings it back.
    f.view->mouseMoved(moved);
    EXPECT_DOUBLE_EQ(bar->alphaValue(), 1);
    EXPECT_FLOAT_EQ(f.view->timeMark(), 1);
    // The movement raised the mark from 0 to 1, so two ticks are needed: the first takes it back
    // to 0 and the second removes the bar.
    f.clock.advance(2);
    EXPECT_EQ(f.view->controlBar(), nullptr);
    EXPECT_EQ(f.driver.calls.back(), "bar gone");
    EXPECT_FLOAT_EQ(f.view->timeMark(), 0);
    EXPECT_TRUE(platform::Cursor::isHidden());

    // Escape removes a bar at once and shows the pointer.
    f.view->mouseMoved(moved);
    f.view->hideCursor();
    f.driver.calls.clear();
    f.view->keyDown(key(platform::KeyCode::Escape));
    EXPECT_EQ(f.view->controlBar(), nullptr);
    EXPECT_FALSE(platform::Cursor::isHidden());
    // The bar goes before the exit is asked for, so the driver hears of its removal while still in
    // full screen.
    EXPECT_EQ(f.driver.calls, (std::vector<std::string>{"bar gone", "exit"}));
    // The ticking must stop with the bar, or a timer would go on calling a view that has nothing
    // left to fade.
    EXPECT_EQ(f.clock.pendingTimers(), 0u);
}

}  // namespace
