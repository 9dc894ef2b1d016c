// The online preview driver on the real player program, fed by a web server on 127.0.0.1: the
// delegate hears of start, pauses, the cache running dry and filling, and the end, in order; a
// replaced player goes without a word; failures are told with a reason and leave no player. Its
// reading of the player's lines and the preload slider's bar as tables.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include "PlayerModelMedia.h"
#include "bench/LoopbackServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/kit/VideoView.h"
#include "playerModel/NXOVPlayerControl.h"
#include "playerModel/NXPreloadSlider.h"

namespace {

class Journal : public NXOVPlayerControlDelegate {
public:
    void playbackDidStarted(NXOVPlayerControl*) override { seen.push_back("started"); }
    void playbackDidEnded(NXOVPlayerControl*) override { seen.push_back("ended"); }
    void playbackDidPaused(NXOVPlayerControl*) override { seen.push_back("paused"); }
    void playbackDidContinued(NXOVPlayerControl*) override { seen.push_back("continued"); }
    void playbackCacheUnavilabled(NXOVPlayerControl*) override { seen.push_back("dry"); }
    void playbackCacheAvilabled(NXOVPlayerControl*) override { seen.push_back("filled"); }
    int count(const std::string& name) const { return int(std::count(seen.begin(), seen.end(), name)); }
    // What was told besides the first frame, which comes by another way than the player's lines
    // and so may come before or after the cache's first news.
    std::vector<std::string> withoutStart() const {
        std::vector<std::string> rest;
        std::copy_if(seen.begin(), seen.end(), std::back_inserter(rest),
                     [](const std::string& s) { return s != "started"; });
        return rest;
    }
    std::vector<std::string> seen;
};

bool runUntil(const std::function<bool()>& done, double seconds = 20) {
    return platform::RunLoop::main().runUntil(done, seconds);
}

bool processGone(int pid) {
    return pid > 0 && ::kill(pid, 0) != 0;
}

std::vector<std::string> commandLineNow(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    const std::string all{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> words;
    for (std::size_t from = 0; from < all.size();) {
        const std::size_t end = all.find('\0', from);
        words.push_back(all.substr(from, end - from));
        from = end == std::string::npos ? all.size() : end + 1;
    }
    return words;
}

// The player's command line. Until the started process has replaced itself with the player, it
// still shows the command line of the program that started it, so this waits (without turning the
// main loop) for the player's own, up to five seconds.
std::vector<std::string> commandLine(int pid) {
    std::vector<std::string> words;
    for (int tries = 0; tries < 500; ++tries) {
        words = commandLineNow(pid);
        if (!words.empty() && words.front().find("QVPlayer") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return words;
}

// Serves one clip at every address; with a pause of `stallSeconds` once `stallAfter` bytes are out.
class ClipServer {
public:
    explicit ClipServer(const std::string& clip, std::size_t stallAfter = 0, double stallSeconds = 0)
        : server_([this](int client, const std::string& head) { answer(client, head); }) {
        std::ifstream file(media(clip), std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        stallAfter_ = stallAfter ? stallAfter : bytes_.size();
        stallSeconds_ = stallSeconds;
    }
    std::string url(const std::string& path) const { return server_.url(path); }
    std::size_t size() const { return bytes_.size(); }

private:
    void answer(int client, const std::string& head) {
        if (head.rfind("GET /missing", 0) == 0) {
            const std::string reply =
                "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            bench::writeAll(client, reply.data(), reply.size());
            return;
        }
        const std::string reply =
            "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: " + std::to_string(bytes_.size()) +
            "\r\nConnection: close\r\n\r\n";
        if (!bench::writeAll(client, reply.data(), reply.size())) return;
        if (!bench::writeAll(client, bytes_.data(), stallAfter_)) return;
        std::this_thread::sleep_for(std::chrono::duration<double>(stallSeconds_));
        bench::writeAll(client, bytes_.data() + stallAfter_, bytes_.size() - stallAfter_);
    }

    std::string bytes_;
    std::size_t stallAfter_ = 0;
    double stallSeconds_ = 0;
    bench::LoopbackServer server_;
};

TEST(NXOVPlayerControl, PlaysAnAddressAndTellsWhenItsCacheRunsDryAndFills) {
    // 10 s of clip (80 KB); the server stops sending for 3 s half way, so that the cache empties
    // while the player plays on from what it has read.
    ClipServer server("numbered-web.mp4", 40000, 3.0);
    auto driver = std::make_shared<NXOVPlayerControl>();
    driver->openglView()->setFrameSize({128, 96});
    Journal journal;
    driver->setDelegate(&journal);
    driver->setCacheBufferSizeInMB(0.01f);
    driver->setVideoSizeInMB(float(server.size()) / (1024 * 1024));
    driver->playOnlineVideoWidthAddress(server.url("/clip.mp4"));
    const int pid = driver->playerProcessIdentifier();
    ASSERT_GT(pid, 0);
    // 10.24 KB, rounded up.
    const std::vector<std::string> words = commandLine(pid);
    const auto cache = std::find(words.begin(), words.end(), "-cache");
    ASSERT_NE(cache, words.end());
    EXPECT_EQ(*(cache + 1), "11");
    EXPECT_EQ(words.back(), server.url("/clip.mp4"));
    EXPECT_EQ(driver->status(), NXOVPlayerControl::WaitingForCache);
    // Nothing is known of the length yet.
    EXPECT_EQ(driver->currentPlaybackPercent(), 0);
    EXPECT_EQ(driver->currentLoadingPercent(), 0);

    ASSERT_TRUE(
        runUntil([&] { return journal.count("started") > 0 && driver->currentPlaybackTime() > 0.5; }));
    EXPECT_NEAR(driver->duration(), 10, 0.1);
    EXPECT_EQ(driver->openglView()->pictureRect(), platform::Rect(0, 0, 128, 96));
    EXPECT_GT(driver->currentLoadingPercent(), driver->currentPlaybackPercent() / 100);
    EXPECT_LE(driver->currentLoadingPercent(), 1);
    ASSERT_TRUE(runUntil([&] { return journal.count("ended") > 0; }, 30));
    EXPECT_EQ(journal.withoutStart(), (std::vector<std::string>{"dry", "filled", "dry", "filled", "ended"}));
    EXPECT_EQ(journal.count("started"), 1);
    EXPECT_EQ(driver->status(), NXOVPlayerControl::Idle);
    EXPECT_EQ(driver->lastErrorMessage(), "");
    EXPECT_TRUE(runUntil([&] { return processGone(pid); }, 5));
}

TEST(NXOVPlayerControl, PausesContinuesAndSeeks) {
    ClipServer server("numbered-web.mp4");
    auto driver = std::make_shared<NXOVPlayerControl>();
    Journal journal;
    driver->setDelegate(&journal);
    driver->startPlaybackWithParams({"-nosound", server.url("/clip.mp4")});
    ASSERT_TRUE(runUntil([&] { return driver->status() == NXOVPlayerControl::Playing; }));
    driver->pauseOrContinue();
    EXPECT_EQ(driver->status(), NXOVPlayerControl::Paused);
    // A volume change keeps it paused: no status lines come.
    driver->setPlayerVolume(40);
    platform::RunLoop::main().runFor(0.4);
    const float pausedAt = driver->currentPlaybackTime();
    platform::RunLoop::main().runFor(0.4);
    EXPECT_EQ(driver->currentPlaybackTime(), pausedAt);
    // A seek continues it.
    driver->seekToDurationInPercent(60);
    EXPECT_EQ(driver->status(), NXOVPlayerControl::Playing);
    ASSERT_TRUE(runUntil([&] { return driver->currentPlaybackTime() >= 6; }));
    driver->pauseOrContinue();
    driver->pauseOrContinue();
    driver->stopPlay();
    ASSERT_TRUE(runUntil([&] { return journal.count("ended") > 0; }));
    EXPECT_EQ(journal.withoutStart(), (std::vector<std::string>{"dry", "filled", "paused", "continued",
                                                                "paused", "continued", "ended"}));
    EXPECT_EQ(journal.count("started"), 1);
}

TEST(NXOVPlayerControl, NewAddressReplacesThePlayingOneWithoutItsEnd) {
    ClipServer server("numbered-web.mp4");
    auto driver = std::make_shared<NXOVPlayerControl>();
    Journal journal;
    driver->setDelegate(&journal);
    driver->startPlaybackWithParams({"-nosound", server.url("/first.mp4")});
    ASSERT_TRUE(runUntil([&] { return journal.count("started") > 0; }));
    const int first = driver->playerProcessIdentifier();
    const std::string firstName = driver->renderer()->connectionName();
    driver->startPlaybackWithParams({"-nosound", server.url("/second.mp4")});
    EXPECT_TRUE(processGone(first));
    EXPECT_NE(driver->renderer()->connectionName(), firstName);
    ASSERT_TRUE(runUntil([&] { return journal.count("started") > 1; }));
    driver->terminatePlayers();
    ASSERT_TRUE(runUntil([&] { return journal.count("ended") > 0; }));
    platform::RunLoop::main().runFor(0.2);
    EXPECT_EQ(journal.count("ended"), 1);
    EXPECT_EQ(driver->status(), NXOVPlayerControl::Idle);
}

class MissingPlayer : public NXOVPlayerControl {
public:
    std::string playerPath() const override { return std::string(std::getenv("TMPDIR")) + "/no/QVPlayer"; }
};

TEST(NXOVPlayerControl, FailuresAreToldWithTheirReasonAndLeaveNoPlayer) {
    ClipServer server("numbered-web.mp4");
    const std::string missing = server.url("/missing.mp4");
    struct Case {
        std::shared_ptr<NXOVPlayerControl> driver;
        std::string reason;
    };
    const Case cases[] = {
        {std::make_shared<NXOVPlayerControl>(),
         "Cannot open " + missing + ": Server returned 404 Not Found."},
        {std::make_shared<MissingPlayer>(), "The player program is missing or cannot be started."},
    };
    for (const Case& c : cases) {
        Journal journal;
        c.driver->setDelegate(&journal);
        c.driver->playOnlineVideoWidthAddress(missing);
        const int pid = c.driver->playerProcessIdentifier();
        ASSERT_TRUE(runUntil([&] { return journal.count("ended") > 0; }));
        EXPECT_EQ(c.driver->lastErrorMessage(), c.reason);
        EXPECT_EQ(journal.seen, (std::vector<std::string>{"dry", "ended"}));
        EXPECT_EQ(c.driver->status(), NXOVPlayerControl::Idle);
        EXPECT_TRUE(pid == 0 || runUntil([&] { return processGone(pid); }, 5));
        c.driver->setDelegate(nullptr);
    }
}

std::string statusLine(int fill) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "A:%7.1f V:%7.1f A-V:%7.3f ct:%7.3f %4d/%4d %2d%% %2d%% %4.1f%% %d %d %d%%", 2.5, 2.5, 0.0,
                  0.0, 60, 60, 0, 0, 0.0, 0, 0, fill);
    return line;
}

TEST(NXOVPlayerControl, ReadsPositionCacheAndLengthFromAnyLineOfAChunk) {
    auto driver = std::make_shared<NXOVPlayerControl>();
    Journal journal;
    driver->setDelegate(&journal);
    struct Step {
        std::string chunk;
        std::vector<std::string> told;
    };
    const Step steps[] = {
        {statusLine(1), {"dry"}},
        {statusLine(2), {"filled"}},
        // The length after a status line in the same chunk.
        {statusLine(50) + "\nID_LENGTH=12.00\n", {}},
        {statusLine(0), {"dry"}},
        {statusLine(1), {}},
        {"ID_VIDEO_WIDTH=64\n" + statusLine(100), {"filled"}},
        // Not a status line: its fill is not read.
        {" " + statusLine(0), {}},
    };
    for (const Step& step : steps) {
        journal.seen.clear();
        driver->readOutputC(step.chunk);
        EXPECT_EQ(journal.seen, step.told) << step.chunk;
    }
    EXPECT_FLOAT_EQ(driver->duration(), 12);
    EXPECT_FLOAT_EQ(driver->currentPlaybackTime(), 2.5);
    // 2.5 s of 12 s played.
    EXPECT_NEAR(driver->currentPlaybackPercent(), 20.833, 0.001);
    EXPECT_NEAR(driver->currentLoadingPercent(), 0.20833, 0.00001);  // no video size known
    // A full 2 MB cache of a 10 MB video holds a fifth more.
    driver->setCacheBufferSizeInMB(2);
    driver->setVideoSizeInMB(10);
    EXPECT_NEAR(driver->currentLoadingPercent(), 0.40833, 0.00001);
    driver->setVideoSizeInMB(1);
    EXPECT_FLOAT_EQ(driver->currentLoadingPercent(), 1);
}

TEST(NXPreloadSlider, DrawsTheLoadedPartBeyondTheKnob) {
    const platform::Color loaded = platform::Color::rgb(72 / 255.0, 86 / 255.0, 108 / 255.0);
    struct Case {
        double value, preload;
        double x;  // where the track is looked at
        bool showsLoaded;
    };
    const Case cases[] = {
        {50, 80, 140, true},  {50, 80, 175, false},  // the bar ends at 80 of 100: 160 points
        {50, 150, 190, true},                        // more than the whole: the whole track
        {50, 30, 140, false}, {90, 95, 140, false},
    };
    for (const Case& c : cases) {
        auto slider = std::make_shared<NXPreloadSlider>(platform::Rect(0, 0, 200, 15));
        slider->setValue(c.value, c.preload);
        const platform::Image picture = slider->imageOfView();
        const platform::Color seen = picture.colorAtPoint({c.x, 7});
        EXPECT_EQ(seen.isClose(loaded, 0.02), c.showsLoaded) << c.value << " " << c.preload << " at " << c.x;
    }
}

}  // namespace
