// Timing of real runs, measured at the receiver: frames at their rate, seeks to the right frame,
// and picture against sound through SDL's disk audio driver.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "PlayerTestSupport.h"

namespace qvplayer::testing {
namespace {

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The seconds a frame of the run takes: the median of the steps between every two frames' arrival,
// each step divided by the frames between them. A frame that a busy machine hands over late moves
// few of these steps, so the median keeps the player's own pace.
double secondsPerFrame(const std::vector<ReceivedFrame>& frames) {
    std::vector<double> steps;
    for (std::size_t i = 0; i < frames.size(); ++i)
        for (std::size_t j = i + 1; j < frames.size(); ++j)
            steps.push_back(secondsBetween(frames[i].time, frames[j].time) / double(j - i));
    std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() / 2), steps.end());
    return steps[steps.size() / 2];
}

TEST(PlaybackTiming, EveryFrameArrivesAtItsRate) {
    PlayerRun run({media("numbered.mp4"), "-identify", "-slave", "-nosound"});
    ASSERT_TRUE(run.waitForFrames(76, 15));
    run.send("quit\n");
    EXPECT_EQ(run.waitForExit(), 0);
    const std::vector<ReceivedFrame> frames = run.frames();
    // None skipped, none twice, in order.
    for (std::size_t i = 0; i < 76; ++i) ASSERT_EQ(frameNumber(frames[i]), int(i)) << i;
    // 25 frames a second: 40 ms each, within a tenth (a player 10 % fast or slow is off by 0.3 s
    // over these 3 s).
    EXPECT_NEAR(secondsPerFrame({frames.begin(), frames.begin() + 76}), 0.04, 0.004);
}

struct SeekCase {
    const char* name;
    const char* command;
    bool relative;
    double seconds;
};

class PlaybackSeeks : public ::testing::TestWithParam<SeekCase> {};

// Paused first, so that the position a relative seek counts from stands still.
TEST_P(PlaybackSeeks, FirstFrameShownIsTheTargetsWithinOneFrame) {
    const SeekCase& c = GetParam();
    PlayerRun run({media("numbered.mp4"), "-identify", "-slave", "-ss", "4"});
    ASSERT_TRUE(run.waitForFrames(10));
    run.send("pause\n");
    ASSERT_TRUE(run.waitForLine([](const std::string& line) { return line == "ID_PAUSED"; }));
    const std::vector<ReceivedFrame> before = run.frames();
    const int shown = frameNumber(before.back());
    run.send(c.command);
    ASSERT_TRUE(run.waitForFrames(before.size() + 3));
    run.send("quit\n");
    EXPECT_EQ(run.waitForExit(), 0);
    const int target = c.relative ? shown + int(std::lround(c.seconds * 25)) : int(std::lround(c.seconds * 25));
    EXPECT_NEAR(frameNumber(run.frames()[before.size()]), target, 1) << "shown before: " << shown;
    // The start position itself: the first frame of the run.
    EXPECT_NEAR(frameNumber(before.front()), 100, 1);
}

INSTANTIATE_TEST_SUITE_P(Seeks, PlaybackSeeks,
                         ::testing::Values(SeekCase{"AbsoluteForward", "seek 7.5 2\n", false, 7.5},
                                           SeekCase{"AbsoluteBack", "seek 1.0 2\n", false, 1.0},
                                           SeekCase{"AbsoluteBetweenKeyFrames", "seek 2.6 2\n", false, 2.6},
                                           SeekCase{"RelativeForward", "seek 2.0 0\n", true, 2.0},
                                           SeekCase{"RelativeBack", "seek -3.0 0\n", true, -3.0}),
                         [](const ::testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.name); });

// Where each beep begins in the samples SDL's disk driver wrote (signed 16-bit stereo, 48 kHz).
std::vector<std::int64_t> beepStarts(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t pair[2];
    while (file.read(reinterpret_cast<char*>(pair), sizeof(pair))) samples.push_back(pair[0]);
    std::vector<std::int64_t> starts;
    std::int64_t quietSince = -100000;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 3000) {
            if (std::int64_t(i) - quietSince > 24000) starts.push_back(std::int64_t(i));
            quietSince = std::int64_t(i);
        }
    }
    return starts;
}

TEST(PlaybackTiming, FlashesAndBeepsTogether) {
    const std::string sound = std::string(std::getenv("TMPDIR")) + "/played.raw";
    std::vector<std::pair<int, std::int64_t>> flashes;  // frame index, bytes of sound written then
    PlayerRun::Settings settings;
    settings.keepFrames = false;
    settings.environment = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound}};
    std::mutex mutex;
    int index = 0;
    settings.onFrame = [&](const ReceivedFrame& frame) {
        struct stat status {};
        const std::int64_t written = ::stat(sound.c_str(), &status) == 0 ? status.st_size : -1;
        std::lock_guard lock(mutex);
        if (frame.meanLuma > 128) flashes.emplace_back(index, written);
        ++index;
    };
    PlayerRun run({media("flashes.mp4"), "-identify", "-slave"}, settings);
    EXPECT_EQ(run.waitForExit(), 0);
    const std::vector<std::int64_t> beeps = beepStarts(sound);
    ASSERT_EQ(flashes.size(), 4u);
    ASSERT_EQ(beeps.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // When the flash reached the receiver, the sound written up to then is where the beep
        // begins (the driver writes a buffer ahead of what it is playing, 21 ms).
        const double soundSeconds = double(flashes[i].second) / 4 / 48000;
        const double beepSeconds = double(beeps[i]) / 48000;
        EXPECT_NEAR(soundSeconds - beepSeconds, 0.0, 0.040) << "flash " << i;
        // The sound itself is continuous: a beep each second (SDL writes silence while the
        // device waits to start, so the first one is not at 0 in the file).
        EXPECT_NEAR(beepSeconds - double(beeps[0]) / 48000, double(i), 0.005);
    }
}

}  // namespace
}  // namespace qvplayer::testing
