// Timing of real runs, measured at the receiver: frames at their rate, seeks to the right frame,
// and picture against sound through SDL's disk audio driver, down to the sound clock itself.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <thread>

#include "AudioOutput.h"
#include "PlayerTestSupport.h"

namespace qvplayer::testing {
namespace {

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

constexpr double kFrameSeconds = 0.04;  // the clip's 25 frames a second

// The seconds a frame of the run takes: the median of the steps between every two frames' arrival,
// each step divided by the frames between their numbers. A frame that a busy machine hands over
// late moves few of these steps, so the median keeps the player's own pace.
double secondsPerFrame(const std::vector<ReceivedFrame>& frames) {
    std::vector<double> steps;
    for (std::size_t i = 0; i < frames.size(); ++i)
        for (std::size_t j = i + 1; j < frames.size(); ++j)
            steps.push_back(secondsBetween(frames[i].time, frames[j].time) /
                            double(frameNumber(frames[j]) - frameNumber(frames[i])));
    std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() / 2), steps.end());
    return steps[steps.size() / 2];
}

// How late each frame reached the receiver, against the schedule that this run kept: a frame each
// 40 ms, counted from the least late frame. The player shows no frame before it is due, so the
// estimate errs only by that frame's own hand-over time.
std::vector<double> latenessOf(const std::vector<ReceivedFrame>& frames) {
    auto behind = [](const ReceivedFrame& frame) {
        return std::chrono::duration<double>(frame.time.time_since_epoch()).count() -
               frameNumber(frame) * kFrameSeconds;
    };
    double least = behind(frames.front());
    for (const ReceivedFrame& frame : frames) least = std::min(least, behind(frame));
    std::vector<double> lateness;
    for (const ReceivedFrame& frame : frames) lateness.push_back(behind(frame) - least);
    return lateness;
}

TEST(PlaybackTiming, EveryFrameArrivesAtItsRate) {
    PlayerRun run({media("numbered.mp4"), "-identify", "-slave", "-nosound"});
    ASSERT_TRUE(run.waitForFrames(76, 15));
    run.send("quit\n");
    EXPECT_EQ(run.waitForExit(), 0);
    const std::vector<ReceivedFrame> all = run.frames();
    const std::vector<ReceivedFrame> frames(all.begin(), all.begin() + 76);
    // In order and none twice, from the first. A busy machine may make the player late: it skips a
    // picture only when the one after it is two frames behind the clock, so the frame shown next
    // reached the receiver at least that late (less the estimate's error, a few milliseconds).
    const std::vector<double> lateness = latenessOf(frames);
    int previous = -1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int number = frameNumber(frames[i]);
        ASSERT_GT(number, previous) << i;
        if (number > previous + 1) {
            EXPECT_GT(lateness[i], 2 * kFrameSeconds - 0.01)
                << "frames " << previous + 1 << " to " << number - 1 << " skipped before frame " << number;
        }
        previous = number;
    }
    // 40 ms a frame, within a tenth (a player 10 % fast or slow is off by 0.3 s over these 3 s).
    EXPECT_NEAR(secondsPerFrame(frames), kFrameSeconds, 0.004);
}

struct SeekCase {
    const char* name;
    const char* command;
    bool relative;
    double seconds;
    const char* file = "numbered.mp4";
    // Frames played on from the place sought.
    int playsOn = 3;
};

class PlaybackSeeks : public ::testing::TestWithParam<SeekCase> {};

// Paused first, so that the position a relative seek counts from stands still.
TEST_P(PlaybackSeeks, FirstFrameShownIsTheTargetsWithinOneFrame) {
    const SeekCase& c = GetParam();
    PlayerRun run({media(c.file), "-identify", "-slave", "-ss", "4"});
    ASSERT_TRUE(run.waitForFrames(10));
    run.send("pause\n");
    ASSERT_TRUE(run.waitForLine([](const std::string& line) { return line == "ID_PAUSED"; }));
    const std::vector<ReceivedFrame> before = run.frames();
    const int shown = frameNumber(before.back());
    run.send(c.command);
    const int target = c.relative ? shown + int(std::lround(c.seconds * 25)) : int(std::lround(c.seconds * 25));
    // On from there in order: a frame at least as far on as the frames played on.
    bool playedOn = false;
    for (std::size_t count = before.size() + 1; !playedOn && run.waitForFrames(count, 5); ++count)
        playedOn = frameNumber(run.frames().back()) >= target + c.playsOn;
    run.send("quit\n");
    EXPECT_EQ(run.waitForExit(), 0);
    const std::vector<ReceivedFrame> all = run.frames();
    const std::vector<ReceivedFrame> after(all.begin() + std::ptrdiff_t(before.size()), all.end());
    ASSERT_FALSE(after.empty()) << "nothing shown after the seek";
    EXPECT_NEAR(frameNumber(after.front()), target, 1) << "shown before: " << shown;
    EXPECT_TRUE(playedOn) << "last frame shown: " << frameNumber(after.back());
    for (std::size_t i = 1; i < after.size(); ++i)
        EXPECT_GT(frameNumber(after[i]), frameNumber(after[i - 1])) << "frame " << i << " after the seek";
    // The position told, as the preview reads it, on the clock of the frames shown.
    double position = -1;
    int fill = 0;
    for (const OutputLine& line : run.lines())
        if (line.time > after.front().time && line.time < after.back().time)
            readStatusLine(line.text, position, fill);
    if (position >= 0) {
        EXPECT_NEAR(position, frameNumber(after.back()) * kFrameSeconds, 0.5);
    }
    // The start position itself: the first frame of the run.
    EXPECT_NEAR(frameNumber(before.front()), 100, 1);
}

INSTANTIATE_TEST_SUITE_P(Seeks, PlaybackSeeks,
                         ::testing::Values(SeekCase{"AbsoluteForward", "seek 7.5 2\n", false, 7.5},
                                           SeekCase{"AbsoluteBack", "seek 1.0 2\n", false, 1.0},
                                           SeekCase{"AbsoluteBetweenKeyFrames", "seek 2.6 2\n", false, 2.6},
                                           SeekCase{"RelativeForward", "seek 2.0 0\n", true, 2.0},
                                           SeekCase{"RelativeBack", "seek -3.0 0\n", true, -3.0},
                                           // Key frames at 0 and 8.4 s only: sought by its
                                           // timestamps, a transport stream lands between them.
                                           SeekCase{"TransportStreamBetweenFarKeyFrames", "seek 6.0 2\n", false,
                                                    6.0, "numbered-sparse.ts"},
                                           // With B-frames the first key picture is decoded before
                                           // the first timestamp.
                                           SeekCase{"TransportStreamWithBFramesToItsStart", "seek 0.0 2\n", false,
                                                    0.0, "numbered-bframes.ts"},
                                           // A raw stream has no times: its pictures are counted.
                                           SeekCase{"RawStreamForward", "seek 7.5 2\n", false, 7.5, "numbered.h264"},
                                           SeekCase{"RawStreamBackBetweenKeyFrames", "seek 2.6 2\n", false, 2.6,
                                                    "numbered.h264"},
                                           // Two recordings joined, the clock going back to its
                                           // start at the join, 5 s in: played and sought on the
                                           // clock that runs on through it.
                                           SeekCase{"JoinedProgramStreamPastTheJoin", "seek 7.5 2\n", false, 7.5,
                                                    "numbered-joined.mpg"},
                                           SeekCase{"JoinedProgramStreamThroughTheJoin", "seek 4.6 2\n", false,
                                                    4.6, "numbered-joined.mpg", 20},
                                           // A lost signal: the clock jumps 25 s forward 5 s in.
                                           SeekCase{"SignalLostTransportStreamPastTheJump", "seek 7.5 2\n", false,
                                                    7.5, "numbered-signal-lost.ts"},
                                           SeekCase{"SignalLostTransportStreamThroughTheJump", "seek 4.6 2\n",
                                                    false, 4.6, "numbered-signal-lost.ts", 20}),
                         [](const ::testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.name); });

// Where each beep begins in the samples SDL's disk driver wrote (signed 16-bit stereo, 48 kHz),
// and how long it sounds.
struct Beep {
    std::int64_t start = 0, length = 0;
};

std::vector<Beep> beepsIn(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t pair[2];
    while (file.read(reinterpret_cast<char*>(pair), sizeof(pair))) samples.push_back(pair[0]);
    std::vector<Beep> beeps;
    std::int64_t quietSince = -100000;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 3000) {
            if (std::int64_t(i) - quietSince > 24000) beeps.push_back({std::int64_t(i), 0});
            beeps.back().length = std::int64_t(i) + 1 - beeps.back().start;
            quietSince = std::int64_t(i);
        }
    }
    return beeps;
}

TEST(PlaybackTiming, FlashesAndBeepsTogether) {
    const std::string sound = std::string(std::getenv("TMPDIR")) + "/played.raw";
    struct Arrival {
        Clock::time_point time;
        double soundWritten;  // seconds of sound in the file then
        bool flash;
    };
    std::vector<Arrival> arrivals;
    PlayerRun::Settings settings;
    settings.keepFrames = false;
    settings.environment = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound}};
    std::mutex mutex;
    settings.onFrame = [&](const ReceivedFrame& frame) {
        struct stat status {};
        const double written = ::stat(sound.c_str(), &status) == 0 ? double(status.st_size) / 4 / 48000 : -1;
        std::lock_guard lock(mutex);
        arrivals.push_back({frame.time, written, frame.meanLuma > 128});
    };
    PlayerRun run({media("flashes.mp4"), "-identify", "-slave"}, settings);
    EXPECT_EQ(run.waitForExit(), 0);
    const std::vector<Beep> beeps = beepsIn(sound);
    std::vector<std::size_t> flashes;
    for (std::size_t i = 0; i < arrivals.size(); ++i)
        if (arrivals[i].flash) flashes.push_back(i);
    ASSERT_EQ(flashes.size(), 4u);
    ASSERT_EQ(beeps.size(), 4u);
    // What this run measured of the machine's pace around each frame (half a second either side).
    // A frame may reach the receiver late, never early: its lateness counts from the least late
    // frame, at 25 a second. The sound written may lag behind the clock: its lag counts from the
    // moment it lagged least, which also takes out how far the driver was into writing its next
    // buffer (21 ms).
    auto seconds = [](Clock::time_point time) {
        return std::chrono::duration<double>(time.time_since_epoch()).count();
    };
    auto around = [&](std::size_t index, const std::function<double(std::size_t)>& measure) {
        double most = -1e18;
        for (std::size_t k = index > 12 ? index - 12 : 0; k < std::min(arrivals.size(), index + 13); ++k)
            if (arrivals[k].soundWritten >= 0) most = std::max(most, measure(k));
        return most;
    };
    auto frameLateness = [&](std::size_t index) {
        const double lateness = seconds(arrivals[index].time) - double(index) * 0.04;
        return lateness +
               around(index, [&](std::size_t k) { return double(k) * 0.04 - seconds(arrivals[k].time); });
    };
    auto soundLag = [&](std::size_t index) {
        const double lead = arrivals[index].soundWritten - seconds(arrivals[index].time);
        return around(index,
                      [&](std::size_t k) { return arrivals[k].soundWritten - seconds(arrivals[k].time); }) -
               lead;
    };
    std::int64_t longest = 0;
    for (const Beep& beep : beeps) longest = std::max(longest, beep.length);
    for (std::size_t i = 0; i < 4; ++i) {
        const Arrival& flash = arrivals[flashes[i]];
        // When the flash was due, the sound written up to then is where the beep begins (the
        // driver writes a buffer ahead of what it is playing, 21 ms).
        const double soundThen = flash.soundWritten - frameLateness(flashes[i]) + soundLag(flashes[i]);
        const double beepSeconds = double(beeps[i].start) / 48000;
        EXPECT_NEAR(soundThen - beepSeconds, 0.0, 0.040) << "flash " << i;
        // The sound itself is continuous: a beep each second (SDL writes silence while the device
        // waits to start, so the first one is not at 0 in the file). Sound that came too late for
        // the device is cut, and with it the start of a beep, by as much as that beep is short.
        const double cut = double(2 * longest - beeps[i].length - beeps[0].length) / 48000;
        EXPECT_NEAR(beepSeconds - double(beeps[0].start) / 48000, double(i), 0.005 + cut) << "beep " << i;
    }
}

// The clock the pictures are shown by, against the sound SDL's disk driver took from it. The device
// takes a buffer of sound and plays it for as long as it lasts, so the clock is a sample of the
// buffer taken last: never behind it, as the file written from it may be (the C library writes
// the file in blocks of its own), and never going back. Each look at the clock lies between two
// looks at the file that found it the same size; the first sample of the sound marks in the file
// where the clock's zero is.
TEST(PlaybackTiming, TheSoundClockIsASampleOfTheBufferTheDeviceTookLast) {
    const std::string played = std::string(std::getenv("TMPDIR")) + "/clock.raw";
    auto framesWritten = [&] {
        struct stat status {};
        return ::stat(played.c_str(), &status) == 0 ? std::int64_t(status.st_size) / 4 : std::int64_t(-1);
    };
    struct Look {
        std::int64_t written;
        double position;
    };
    std::vector<Look> looks;
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    {
        AudioOutput sound;
        const bool opened = sound.open();
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
        ASSERT_TRUE(opened);
        sound.reset(0);
        const int frames = 2 * AudioOutput::kSampleRate;
        const std::vector<std::int16_t> steady(std::size_t(frames) * AudioOutput::kChannels, 1000);
        sound.push(steady.data(), frames, 0);
        sound.setPaused(false);
        for (const Clock::time_point until = Clock::now() + std::chrono::seconds(1); Clock::now() < until;) {
            const std::int64_t before = framesWritten();
            const double position = sound.position();
            if (framesWritten() == before) looks.push_back({before, position});
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    std::ifstream file(played, std::ios::binary);
    std::int64_t zero = 0;
    for (std::int16_t pair[2]; file.read(reinterpret_cast<char*>(pair), sizeof(pair)) && pair[0] == 0;) ++zero;
    int counted = 0;
    double mostBehind = -1e9, mostBack = 0;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        if (i > 0) mostBack = std::max(mostBack, looks[i - 1].position - looks[i].position);
        if (looks[i].written <= zero) continue;
        ++counted;
        mostBehind = std::max(mostBehind, double(looks[i].written - zero) - looks[i].position * AudioOutput::kSampleRate);
    }
    ASSERT_GT(counted, 20);
    EXPECT_LE(mostBehind, AudioOutput::kBufferFrames + 1.0)
        << "frames the clock was behind the sound written, " << AudioOutput::kBufferFrames << " a buffer";
    EXPECT_EQ(mostBack, 0.0) << "seconds the clock went back";
}

}  // namespace
}  // namespace qvplayer::testing
