// The editor's preview player against a stand-in player program that keeps every command it is
// sent: with trimming on, playback past the trim window goes back to its start; and against one
// that breaks the picture hand-over, which it ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "VideoEditor/NXViewRenderControl.h"
#include "platform/foundation/RunLoop.h"
#include "support/TestEnvironment.h"

namespace {

class RecordingPlayer : public NXViewRenderControl {
public:
    explicit RecordingPlayer(std::string program) : program_(std::move(program)) {}
    std::string playerPath() const override { return program_; }

private:
    std::string program_;
};

// Both clocks get the same time, rounded to a tenth of a second: 29.9 becomes "A:   29.9 V:
// 29.9". The doubled percent signs come out single.
std::string statusLine(double seconds) {
    char line[96];
    std::snprintf(line, sizeof line, "A:%7.1f V:%7.1f A-V:  0.000 ct:  0.000   0/  0  0%%  0%%  0.0%% 0 0\n",
                  seconds, seconds);
    return line;
}

// What the stand-in received, once it has received `expected` (or after a generous wait).
std::string receivedOnce(const std::string& path, const std::string& expected) {
    // Only the length decides when to stop waiting, so an empty expectation returns after the
    // first read. Text that is wrong or still too short at the deadline is returned as it is, and
    // the caller's comparison then shows the difference.
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        said = vantrel::testing::readFile(path);
        if (said.size() >= expected.size()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return said;
}

}  // namespace

TEST(EditorPlayer, PlaybackStaysWithinTheTrimWindowWhileTrimmingIsOn) {
    const std::string folder = vantrel::testing::makeTempFolder("editor-player");
    const std::string said = folder + "/said";
    // The shell replaces itself with cat, so whatever the player object writes to the program's
    // input lands unchanged in the file. Nothing goes to its output; the test supplies the status
    // lines itself.
    const std::string program =
        vantrel::testing::writeFile(folder + "/player", "#!/bin/sh\nexec cat > '" + said + "'\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);

    auto player = std::make_shared<RecordingPlayer>(program);
    player->setDuration(40);
    player->setLimitedLeftTime_LimitedRight(5, 30);
    player->setEnableCropVideo(true);
    player->playVideoWidthParams({});
    ASSERT_TRUE(player->isRunning());

    // The steps share one player, so their order matters. Time 30 reaches the end and asks for
    // 5.0; 30.2 then sends nothing because that seek is still pending. 4.8 counts as arrived, so
    // 33 can trigger a second seek. After the start moves to 12, time 6 lies before it and is sent
    // there.
    const struct {
        const char* what;
        std::function<void()> before;
        double position;
        const char* sent;
    } steps[] = {
        {"inside the window", nullptr, 12, ""},
        {"just before its end", nullptr, 29.9, ""},
        {"at its end", nullptr, 30, "seek 5.0 2\n"},
        {"the old place until the seek is done", nullptr, 30.2, ""},
        {"back at the start, a frame short", nullptr, 4.8, ""},
        {"past the end again", nullptr, 33, "seek 5.0 2\n"},
        {"back inside", nullptr, 5, ""},
        {"before a start that moved on", [&] { player->setLimitedLeftTime(12); }, 6, "seek 12.0 2\n"},
        {"inside the moved window", nullptr, 12, ""},
        {"trimming off: the whole source plays", [&] { player->setEnableCropVideo(false); }, 35, ""},
    };
    std::string expected;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.before) step.before();
        player->readOutputC(statusLine(step.position));
        expected += step.sent;
        // The reported time follows the status line even when it lies outside the window and a
        // seek was just sent.
        EXPECT_FLOAT_EQ(player->currentPlaybackTime(), float(step.position));
    }
    // The commands are compared as one text at the end because the other process writes them in
    // its own time.
    EXPECT_EQ(receivedOnce(said, expected), expected);
    player->terminatePlayer();
}

namespace {

class StopListener : public NXViewRenderControlListener {
public:
    void videoWillStartAction(NXViewRenderControl*) override {}
    void videoStopped() override { ++stops; }
    int stops = 0;
};

}  // namespace

TEST(EditorPlayer, APlayerThatBreaksThePictureHandOverIsEnded) {
    for (const char* breach : {"one-byte-pixels", "shrinks"}) {
        SCOPED_TRACE(breach);
        auto player = std::make_shared<RecordingPlayer>(FAKE_HANDOVER_PLAYER);
        StopListener listener;
        player->setVideoControl(&listener);
        player->auto_detect_video_format_with_node(nullptr);
        // The kind of breach is passed as the player's only parameter.
        player->playVideoWidthParams({breach});
        ASSERT_TRUE(player->isRunning());
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return listener.stops > 0; }, 60));
        // Ending the player must be reported once, not again for the same stop.
        EXPECT_EQ(listener.stops, 1);
        EXPECT_FALSE(player->isRunning());
    }
}
