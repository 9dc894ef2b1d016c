// The preview driver on the real player program: notifications in order and once each, the
// queue, the picture fitted into the view, volume rules, and failures told with a reason and no
// player left behind.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "model/DNFileNode.h"
#include "model/DNNodeSetting.h"
#include "model/DNTVideo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Event.h"
#include "platform/kit/KeyCodes.h"
#include "platform/kit/Screen.h"
#include "platform/kit/VideoView.h"
#include "platform/kit/Window.h"
#include "PlayerModelMedia.h"
#include "playerModel/NXQVPlayerProcessControl.h"

namespace {

// The node gets nothing but its path. A test that needs tracks or a setting adds them to the node
// before the start.
std::shared_ptr<DNFileNode> fileNode(const std::string& path) {
    auto node = std::make_shared<DNFileNode>();
    node->setPath(path);
    return node;
}

// The short names of the driver's notifications, in the order posted.
class Notifications {
public:
    // One observer is added per name, and only for the given sender, so two drivers alive in one
    // test would not mix. Build it before the call under test, since whatever was posted earlier
    // is not in the list. The observers keep a pointer to this object, so it must stay where it
    // was built.
    explicit Notifications(const void* sender) {
        const std::pair<const char*, const char*> names[] = {
            {NXQVPlayerControlPlaybackWillStart, "will-start"},
            {NXQVPlayerControlPlaybackDidStart, "did-start"},
            {NXQVPlayerControlPlaybackStatusChanged, "status"},
            {NXQVPlayerControlPlaybackDurationAvailable, "duration"},
            {NXQVPlayerControlDidVolumeChanged, "volume"},
            {NXQVPlayerControlPlaybackDidEnd, "end"},
            {NXQVPlayerControlWillExitFullScreenMode, "leave"},
        };
        for (const auto& [name, shortName] : names) {
            // The lambda needs a plain variable of its own to copy, because a structured binding
            // cannot be captured before C++20.
            std::string brief = shortName;
            tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, sender, [this, brief](const platform::Notification&) { seen.push_back(brief); }));
        }
    }
    // The observers write into this object, so they go before it does. The tests declare it after
    // the driver, so it is destroyed first, and whatever a dying driver might post is not
    // recorded.
    ~Notifications() {
        for (auto token : tokens_) platform::NotificationCenter::defaultCenter().removeObserver(token);
    }
    // Counts from construction on, as the list is never cleared. A test waiting for a second run
    // therefore asks for more than one, not for one.
    int count(const std::string& name) const { return int(std::count(seen.begin(), seen.end(), name)); }
    std::vector<std::string> seen;

private:
    std::vector<platform::ObserverToken> tokens_;
};

// Returns whether the condition came true before the time ran out. Callers assert the result, so a
// notification that never comes fails the test instead of hanging it.
bool runUntil(const std::function<bool()>& done, double seconds = 20) {
    return platform::RunLoop::main().runUntil(done, seconds);
}

// Signal 0 sends nothing and only asks whether the process exists. One that has exited but was not
// yet waited for still exists, so this also proves that it was reaped. Zero and negative values
// address process groups in kill, hence the test for a positive number first.
bool processGone(int pid) { return pid > 0 && ::kill(pid, 0) != 0; }

TEST(NXQVPlayerProcessControl, PlaysAFileNodeAndTellsEachStepOnceInOrder) {
    auto driver = std::make_shared<NXQVPlayerProcessControl>();
    ASSERT_TRUE(driver->canPlay());
    driver->adjust(platform::Rect(0, 0, 320, 120));
    Notifications notifications(driver.get());
    auto node = fileNode(media("red.mp4"));
    driver->startPlaybackWithNode(node);
    EXPECT_TRUE(node->isPlaying());
    EXPECT_TRUE(driver->isPlayerBegin());
    // Read while the player runs, because it is needed after the end to see that this very process
    // has gone.
    const int pid = driver->playerProcessIdentifier();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(runUntil([&] { return notifications.count("end") > 0; }));
    // The loop runs on after the end, so that a second end or another late notification is in the
    // list before it is compared.
    platform::RunLoop::main().runFor(0.3);
    // The length comes 0.1 s after its line, which may be before or after the first frame.
    std::vector<std::string> run;
    for (const std::string& name : notifications.seen)
        if (name != "duration") run.push_back(name);
    // The comparison is exact, so a plain run that also posted a status or a volume change would
    // fail here.
    EXPECT_EQ(run, (std::vector<std::string>{"will-start", "did-start", "end"}));
    EXPECT_EQ(notifications.count("duration"), 1);
    EXPECT_FALSE(node->isPlaying());
    EXPECT_FALSE(driver->isPlayerBegin());
    EXPECT_EQ(driver->lastErrorMessage(), "");
    // The receiver may hear the player's stop before the process has exited.
    EXPECT_TRUE(runUntil([&] { return processGone(pid); }, 5));
}

TEST(NXQVPlayerProcessControl, StartRightAfterAnEndIsNotLost) {
    auto driver = std::make_shared<NXQVPlayerProcessControl>();
    Notifications notifications(driver.get());
    driver->startPlaybackWithParams({media("red.mp4"), "-identify", "-slave", "-nosound"});
    // At the end of the run, as the window does when the user presses play again at once.
    ASSERT_TRUE(runUntil([&] { return notifications.count("end") > 0; }));
    // The test gives the loop no further turn between the end and this start. Work the driver
    // still has to do for the first run may therefore come after the new start, and it must not
    // cancel it.
    driver->startPlaybackWithParams({media("red.mp4"), "-identify", "-slave", "-nosound"});
    ASSERT_TRUE(runUntil([&] { return notifications.count("did-start") > 1; }));
    driver->terminatePlayers();
}

// The smaller of the two scales decides, and the rest of the view is split evenly. For 64x48 in
// 320x120 the scales are 5 and 2.5, which gives 160x120 with (320 - 160) / 2 = 80 on the left. In
// 128x480 they are 2 and 10, which gives 128x96 with (480 - 96) / 2 = 192 below and above. The
// upright clip takes 3.125 and becomes 150x200 with 75 at each side.
TEST(NXQVPlayerProcessControl, PictureIsFittedIntoTheViewKeepingItsProportions) {
    struct Case {
        const char* clip;
        platform::Rect view;
        platform::Rect picture;
    };
    const Case cases[] = {
        {"red.mp4", platform::Rect(0, 0, 320, 120), platform::Rect(80, 0, 160, 120)},
        {"red.mp4", platform::Rect(0, 0, 128, 480), platform::Rect(0, 192, 128, 96)},
        // Turned upright: 48x64.
        {"upright.mp4", platform::Rect(0, 0, 300, 200), platform::Rect(75, 0, 150, 200)},
    };
    for (const Case& c : cases) {
        auto driver = std::make_shared<NXQVPlayerProcessControl>();
        driver->adjust(c.view);
        Notifications notifications(driver.get());
        driver->startPlaybackWithParams({media(c.clip), "-identify", "-slave", "-nosound"});
        ASSERT_TRUE(runUntil([&] { return notifications.count("did-start") > 0; }));
        EXPECT_EQ(driver->renderer()->curTextureFrame(), c.picture) << c.clip;
        // The display frame is the whole view counted from zero, whatever part of it the picture
        // fills.
        EXPECT_EQ(driver->renderer()->curDisplayFrame(), platform::Rect(0, 0, c.view.size.width, c.view.size.height));
        driver->stopPlay();
        // The end is awaited inside the loop, while this case's driver and observers still exist,
        // so the next case starts after this run is over.
        ASSERT_TRUE(runUntil([&] { return notifications.count("end") > 0; }));
    }
}

// 48 * 16 / 9 is 85.33, and 576 / 48 gives a scale of 12, so the picture is 1024 wide. With the
// clip's own 4:3 it would be 768. The tolerance of 0.5 also catches a width cut to 85, which would
// give 1020.
TEST(NXQVPlayerProcessControl, DvdTitleAspectDecidesThePictureWidth) {
    auto driver = std::make_shared<NXQVPlayerProcessControl>();
    driver->adjust(platform::Rect(0, 0, 1024, 576));
    Notifications notifications(driver.get());
    // A 64x48 picture shown as 16:9: 85.3 wide for 48 high, so it fills the 16:9 view.
    driver->setVideoAspect(16, 9);
    driver->startPlaybackWithParams({media("red.mp4"), "-identify", "-slave", "-nosound"});
    // Waiting only for will-start requires the picture to be fitted by then, ahead of did-start.
    ASSERT_TRUE(runUntil([&] { return notifications.count("will-start") > 0; }));
    const platform::Rect picture = driver->renderer()->curTextureFrame();
    EXPECT_NEAR(picture.size.width, 1024, 0.5);
    EXPECT_NEAR(picture.size.height, 576, 0.5);
    driver->terminatePlayers();
}

TEST(NXQVPlayerProcessControl, QueuedNodePlaysWhenTheRunningOneStops) {
    auto driver = std::make_shared<NXQVPlayerProcessControl>();
    Notifications notifications(driver.get());
    // The longer clip goes first, about ten seconds, so that it is the stop and not its own end
    // that hands over to the queued node.
    auto first = fileNode(media("numbered.mp4"));
    auto second = fileNode(media("red.mp4"));
    driver->startPlaybackWithNode(first);
    ASSERT_TRUE(runUntil([&] { return notifications.count("did-start") > 0; }));
    const int firstPid = driver->playerProcessIdentifier();
    driver->appendPlaybackItem(second);
    // Stops the running node only. The queue survives it, and the second node starts without
    // another call from the test.
    driver->stopPlay();
    ASSERT_TRUE(runUntil([&] { return notifications.count("did-start") > 1; }));
    // Checked without waiting: by the time the second player has started, the first process must
    // already have been reaped.
    EXPECT_TRUE(processGone(firstPid));
    EXPECT_FALSE(first->isPlaying());
    EXPECT_TRUE(second->isPlaying());
    ASSERT_TRUE(runUntil([&] { return notifications.count("end") > 1; }));
    // Each node has its own end, one from the stop and one from the second clip running out.
    EXPECT_EQ(notifications.count("end"), 2);
    EXPECT_FALSE(second->isPlaying());
}

// The status count is a running tally: the pause makes it 1, the seek 2, the volume change 3 and
// the continue 4. The waits ask for the exact number, so a step that posted twice would make a
// later wait or check fail.
TEST(NXQVPlayerProcessControl, PauseSeekAndVolumeFollowThePlayer) {
    auto driver = std::make_shared<NXQVPlayerProcessControl>();
    Notifications notifications(driver.get());
    driver->startPlaybackWithParams({media("numbered.mp4"), "-identify", "-slave", "-nosound"});
    ASSERT_TRUE(runUntil([&] { return driver->isPlayerStartedPlaying() && driver->currentPlaybackTime() > 0.2; }));
    driver->pauseOrContinue();
    ASSERT_TRUE(runUntil([&] { return driver->isPlayerPuased(); }));
    // Status 2 goes with a paused player, and 0, checked at the end, with none running.
    EXPECT_EQ(driver->status(), 2u);
    // Paused, a seek stays paused at the place sought.
    driver->seekToDuration(6);
    // The sought time is reported at once, before the loop has turned and the player could answer.
    // The same check after the status notification shows that the answer does not move it.
    EXPECT_EQ(driver->currentPlaybackTime(), 6);
    ASSERT_TRUE(runUntil([&] { return notifications.count("status") == 2; }));
    EXPECT_TRUE(driver->isPlayerPuased());
    EXPECT_EQ(driver->currentPlaybackTime(), 6);
    // And so does a change of the volume.
    driver->setVideoVolume(50);
    ASSERT_TRUE(runUntil([&] { return notifications.count("status") == 3; }));
    EXPECT_TRUE(driver->isPlayerPuased());
    EXPECT_EQ(driver->currentPlaybackTime(), 6);
    driver->pauseOrContinue();
    // Passing 6 after the continue shows that playing went on from the place sought and not from
    // where the pause fell.
    ASSERT_TRUE(runUntil([&] { return !driver->isPlayerPuased() && driver->currentPlaybackTime() > 6; }));
    EXPECT_EQ(notifications.count("status"), 4);
    EXPECT_NEAR(driver->videoDuration(), 10, 0.05);
    driver->terminatePlayers();
    ASSERT_TRUE(runUntil([&] { return notifications.count("end") > 0; }));
    EXPECT_EQ(driver->status(), 0u);
}

TEST(NXQVPlayerProcessControl, LengthTheOwnerKnowsIsKept) {
    auto driver = std::make_shared<NXQVPlayerProcessControl>();
    Notifications notifications(driver.get());
    // Set before the start. The clip's own length is about 10, so 42 at the end shows that the
    // player's finding did not replace it. The duration notification is posted all the same.
    driver->setVideoDuration(42);
    driver->startPlaybackWithParams({media("numbered.mp4"), "-identify", "-slave", "-nosound"});
    ASSERT_TRUE(runUntil([&] { return notifications.count("duration") > 0; }));
    EXPECT_DOUBLE_EQ(driver->videoDuration(), 42);
    driver->terminatePlayers();
}

// A file whose container records no length: the player finds none, and plays it with the length
// its row shows, measured from its packets.
TEST(NXQVPlayerProcessControl, AFilePlaysWithTheLengthItsRowShows) {
    auto driver = std::make_shared<NXQVPlayerProcessControl>();
    Notifications notifications(driver.get());
    auto node = fileNode(media("red-live.webm"));
    auto picture = std::make_shared<DNTVideo>();
    // The only place in this test where the length of 1 is given, so the driver must have taken it
    // from the node's picture track.
    picture->setDuration(1);
    node->setVideoTracks({picture});
    node->setSetting(std::make_shared<DNNodeSetting>());
    driver->startPlaybackWithNode(node);
    ASSERT_TRUE(runUntil([&] { return notifications.count("duration") > 0; }));
    EXPECT_DOUBLE_EQ(driver->videoDuration(), 1);
    driver->terminatePlayers();
}

// The steps share one driver, so each begins at the volume the last one left, and their order
// matters. Setting stops at 0 below but lets 150 stand. Louder and lower move by 5 within 0 and
// 100: 98 + 5 is held at 100, then 95 follows, and 3 - 5 is held at 0.
TEST(NXQVPlayerProcessControl, VolumeRules) {
    auto driver = std::make_shared<NXQVPlayerProcessControl>();
    Notifications notifications(driver.get());
    const std::pair<std::function<void()>, double> steps[] = {
        {[&] { driver->setVideoVolume(-3); }, 0},   {[&] { driver->setVideoVolume(150); }, 150},
        {[&] { driver->setVideoVolume(98); }, 98},  {[&] { driver->louderSpeaker(); }, 100},
        {[&] { driver->lowerSpeaker(); }, 95},      {[&] { driver->setVideoVolume(3); }, 3},
        {[&] { driver->lowerSpeaker(); }, 0},
    };
    for (const auto& [step, expected] : steps) {
        step();
        EXPECT_DOUBLE_EQ(driver->currentQVPlayerVolume(), expected);
    }
    driver->setMute(true);
    EXPECT_TRUE(driver->isMute());
    // Posted with no player running too.
    EXPECT_EQ(notifications.count("volume"), 8);
}

TEST(NXQVPlayerProcessControl, UnplayableSourcesAreToldWithTheirReasonAndLeaveNoPlayer) {
    // TMPDIR must be set for these tests, since a std::string cannot be made from a null pointer.
    // Nothing here creates this first file.
    const std::string gone = std::string(std::getenv("TMPDIR")) + "/gone.mp4";
    const std::string garbage = std::string(std::getenv("TMPDIR")) + "/garbage.mp4";
    // The stream is a temporary and closes at the end of this statement, so all 5000 bytes are in
    // the file before a player opens it.
    std::ofstream(garbage) << std::string(5000, 'x');
    const std::pair<std::string, std::string> cases[] = {
        {gone, "Cannot open " + gone + ": No such file or directory."},
        {garbage, "Cannot open " + garbage + ": Invalid data found when processing input."},
    };
    for (const auto& [path, reason] : cases) {
        auto driver = std::make_shared<NXQVPlayerProcessControl>();
        Notifications notifications(driver.get());
        auto node = fileNode(path);
        driver->startPlaybackWithNode(node);
        const int pid = driver->playerProcessIdentifier();
        ASSERT_TRUE(runUntil([&] { return notifications.count("end") > 0; }));
        platform::RunLoop::main().runFor(0.2);
        EXPECT_EQ(driver->lastErrorMessage(), reason);
        // No will-start either: a source that cannot be opened gives its end and nothing before
        // it.
        EXPECT_EQ(notifications.seen, (std::vector<std::string>{"end"}));
        EXPECT_FALSE(node->isPlaying());
        // Both ways are accepted: no process was ever started, or one was started and has been
        // reaped.
        EXPECT_TRUE(pid == 0 || processGone(pid));
    }
}

TEST(NXQVPlayerProcessControl, FullScreenAndBackWhilePlaying) {
    auto window = std::make_shared<platform::Window>(platform::Rect(50, 50, 400, 300));
    auto driver = std::make_shared<NXQVPlayerProcessControl>();
    // The view needs a window of its own before full screen, as this is the one it must come back
    // to.
    window->contentView()->addSubview(driver->playbackView());
    driver->adjust(platform::Rect(10, 10, 320, 120));
    Notifications notifications(driver.get());
    driver->startPlaybackWithParams({media("numbered.mp4"), "-identify", "-slave", "-nosound"});
    ASSERT_TRUE(runUntil([&] { return driver->isPlayerStartedPlaying(); }));

    driver->playbackVideoInFullScreenMode();
    const platform::Rect screen = platform::Screen::mainScreen().frame();
    EXPECT_EQ(driver->playbackMode(), 1);
    ASSERT_NE(driver->playbackView()->window(), window.get());
    EXPECT_EQ(driver->playbackView()->window()->frame(), screen);
    const double width = screen.size.width, height = screen.size.height;
    // 64x48 as large as the screen allows.
    const double wide = std::min(width, height * 4 / 3);
    EXPECT_EQ(driver->renderer()->curTextureFrame().size, platform::Size(wide, wide * 3 / 4));
    // The bar comes with the mouse, and the picture moves up above it.
    driver->qvplayerView()->mouseMoved(
        platform::Event::mouseEvent(platform::EventType::MouseMoved, {5, 5}, 0, 0, nullptr, 0));
    ASSERT_NE(driver->qvplayerView()->controlBar(), nullptr);
    // The origin is at the bottom: the bar takes the lowest 15 and the video view begins above it.
    // The picture is then fitted again into the lower height.
    EXPECT_EQ(driver->videoView()->frame(), platform::Rect(0, 15, width, height - 15));
    EXPECT_LE(driver->renderer()->curTextureFrame().maxY(), height - 15);

    // Taken before leaving, to show further down that the way back neither pauses nor restarts the
    // player.
    const double before = driver->currentPlaybackTime();
    driver->qvplayerView()->keyDown(platform::Event::keyEvent(platform::EventType::KeyDown, platform::KeyCode::Escape, ""));
    EXPECT_EQ(driver->playbackMode(), 0);
    EXPECT_EQ(driver->qvplayerView()->controlBar(), nullptr);
    EXPECT_EQ(driver->playbackView()->window(), window.get());
    EXPECT_EQ(driver->playbackView()->frame(), platform::Rect(10, 10, 320, 120));
    // The same fit as before full screen: 64x48 in 320x120 is 160x120, 80 from the left.
    EXPECT_EQ(driver->renderer()->curTextureFrame(), platform::Rect(80, 0, 160, 120));
    EXPECT_EQ(notifications.count("leave"), 1);
    // Playing on.
    ASSERT_TRUE(runUntil([&] { return driver->currentPlaybackTime() > before + 0.5; }));

    // The end of the run leaves full screen.
    driver->playbackVideoInFullScreenMode();
    // Nothing asks to leave full screen this time. The driver does it itself as the run ends, and
    // posts the second leave.
    driver->stopPlay();
    ASSERT_TRUE(runUntil([&] { return notifications.count("end") > 0; }));
    EXPECT_EQ(driver->playbackMode(), 0);
    EXPECT_EQ(driver->playbackView()->window(), window.get());
    EXPECT_EQ(notifications.count("leave"), 2);
}

// Points the driver at a path where no program is expected. The failure still arrives as an end
// with a message, so an owner waiting for the end is not left waiting.
class MissingPlayer : public NXQVPlayerProcessControl {
public:
    std::string playerPath() const override { return std::string(std::getenv("TMPDIR")) + "/no/QVPlayer"; }
};

TEST(NXQVPlayerProcessControl, MissingPlayerIsToldAndNothingPlays) {
    auto driver = std::make_shared<MissingPlayer>();
    EXPECT_FALSE(driver->canPlay());
    Notifications notifications(driver.get());
    auto node = fileNode(media("red.mp4"));
    driver->startPlaybackWithNode(node);
    ASSERT_TRUE(runUntil([&] { return notifications.count("end") > 0; }));
    EXPECT_EQ(driver->lastErrorMessage(), "The player program is missing or cannot be started.");
    EXPECT_FALSE(driver->isPlayerBegin());
    EXPECT_FALSE(node->isPlaying());
}

// A player that breaks the picture hand-over: the receiver turns it away, and its playback, not
// the program, ends with the receiver's reason.
class BreakingPlayer : public NXQVPlayerProcessControl {
public:
    std::string playerPath() const override { return FAKE_HANDOVER_PLAYER; }
};

TEST(NXQVPlayerProcessControl, PlayerBreakingThePictureHandOverEndsOnlyItsOwnPlayback) {
    struct Case {
        const char* mode;
        const char* reason;
        std::vector<std::string> notifications;
    };
    // Only the last case gets as far as will-start: its picture was accepted first and its memory
    // became too small later. A 64x48 frame at 2 bytes a pixel needs 6144 bytes. The others are
    // refused at the announcement, so their end stands alone.
    const Case cases[] = {
        {"one-byte-pixels", "1 bytes a pixel; only 2 can be shown", {"end"}},
        {"four-byte-pixels", "4 bytes a pixel; only 2 can be shown", {"end"}},
        {"odd-width", "63x48 pixels; their width must be even", {"end"}},
        {"no-picture", "0x48 pixels at 2 bytes each, which is no picture", {"end"}},
        {"small-memory", "smaller than the frame it announced", {"end"}},
        {"shrinks", "no longer holds its 64x48 frame", {"will-start", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto driver = std::make_shared<BreakingPlayer>();
        driver->adjust(platform::Rect(0, 0, 320, 240));
        Notifications notifications(driver.get());
        driver->startPlaybackWithParams({c.mode});
        const int pid = driver->playerProcessIdentifier();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(runUntil([&] { return notifications.count("end") > 0; }));
        platform::RunLoop::main().runFor(0.2);
        // The reason is searched for as a part of the message, so the wording around it may
        // change. The list of notifications below must match exactly.
        EXPECT_NE(driver->lastErrorMessage().find(c.reason), std::string::npos) << driver->lastErrorMessage();
        EXPECT_EQ(notifications.seen, c.notifications);
        EXPECT_FALSE(driver->isPlayerBegin());
        EXPECT_FALSE(driver->videoView()->hasFrame());
        // Playback has ended by now, but the process may take longer to go, so it gets up to 30
        // seconds.
        EXPECT_TRUE(runUntil([&] { return processGone(pid); }, 30));
    }
}

}  // namespace
