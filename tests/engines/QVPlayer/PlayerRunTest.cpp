// Real runs of the built player: what it prints, what frames reach the receiver, and how it
// follows commands and signals.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "PlayerTestSupport.h"
#include "shared/frameHandover/FrameHandover.h"

namespace qvplayer::testing {
namespace {

bool isIdentityLine(const std::string& line) { return line.rfind("ID_", 0) == 0 && line != "ID_PAUSED"; }

// What every run that plays to its end shows: ID lines first, "Starting playback..." once and after
// them, every other line a status line of the drivers' pattern with a full cache, one run at the
// receiver that ended once, the memory removed and exit status 0.
void expectCleanRun(PlayerRun& run) {
    EXPECT_EQ(run.waitForExit(), 0);
    const std::vector<OutputLine> lines = run.lines();
    int starting = 0;
    bool identityAfterStart = false;
    for (const OutputLine& line : lines) {
        if (line.text == "Starting playback...") {
            ++starting;
            continue;
        }
        if (isIdentityLine(line.text)) {
            identityAfterStart |= starting > 0;
            continue;
        }
        if (line.text.rfind("*** screenshot", 0) == 0 || line.text == "ID_PAUSED") continue;
        double position = 0;
        int cache = 0;
        EXPECT_TRUE(readStatusLine(line.text, position, cache)) << line.text;
        EXPECT_EQ(cache, 100) << line.text;
    }
    EXPECT_EQ(starting, 1);
    EXPECT_FALSE(identityAfterStart);
    EXPECT_EQ(run.starts(), 1);
    EXPECT_EQ(run.ends(), 1);
    EXPECT_EQ(run.brokenEnds(), 0);
    EXPECT_FALSE(memoryExists(run.name()));
}

std::string identity(const PlayerRun& run, const std::string& key) {
    for (const OutputLine& line : run.lines())
        if (line.text.rfind(key + "=", 0) == 0) return line.text.substr(key.size() + 1);
    return "<none>";
}

struct PictureCase {
    const char* name;
    const char* clip;
    std::vector<std::string> extra;
    std::uint32_t receiverFormat;
    int width, height;
    // The pixel looked at and its Y'CbCr (limited range), each within 6, in BT.709 or BT.601.
    int x, y;
    Pixel expected;
    bool bt709 = false;
};

// Red in BT.601 limited range.
constexpr Pixel kRed{81, 90, 240};

class PlayerPictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PlayerPictures, FramesReachTheReceiverUprightInSquarePixelsAndTrueColours) {
    const PictureCase& c = GetParam();
    std::vector<std::string> arguments{media(c.clip), "-identify", "-slave", "-nosound"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    PlayerRun::Settings settings;
    settings.pixelFormat = c.receiverFormat;
    PlayerRun run(arguments, settings);
    expectCleanRun(run);
    const std::vector<ReceivedFrame> frames = run.frames();
    ASSERT_GE(frames.size(), 20u);  // 1 s at 25 frames a second
    const ReceivedFrame& frame = frames[frames.size() / 2];
    EXPECT_EQ(frame.facts.width, c.width);
    EXPECT_EQ(frame.facts.height, c.height);
    EXPECT_EQ(frame.facts.bytesPerPixel, 2);
    EXPECT_EQ(frame.facts.pixelFormat, c.receiverFormat ? c.receiverFormat : handover::kPixelFormatYUVS);
    EXPECT_EQ(frame.facts.colourMatrix == handover::ColourMatrix::BT709, c.bt709);
    const Pixel pixel = pixelAt(frame, c.x, c.y);
    EXPECT_NEAR(pixel.y, c.expected.y, 6);
    EXPECT_NEAR(pixel.cb, c.expected.cb, 6);
    EXPECT_NEAR(pixel.cr, c.expected.cr, 6);
    // The ID lines give the stored size, before turning or scaling.
    EXPECT_EQ(identity(run, "ID_VIDEO_WIDTH"), "64");
    EXPECT_EQ(identity(run, "ID_VIDEO_HEIGHT"), "48");
    EXPECT_NEAR(std::atof(identity(run, "ID_LENGTH").c_str()), 1.0, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, PlayerPictures,
    ::testing::Values(
        PictureCase{"Red", "red.mp4", {}, 0, 64, 48, 10, 10, kRed},
        // The receiver asks for the other byte order in its answer to the start call.
        PictureCase{"RedAsked2vuy", "red.mp4", {}, handover::kPixelFormat2VUY, 64, 48, 11, 10, kRed},
        PictureCase{"Red10Bit422", "red-10bit-422.mov", {}, 0, 64, 48, 10, 10, kRed},
        // HD video's own matrix, which the receiver is told of.
        PictureCase{"RedBT709", "red-709.mp4", {}, 0, 64, 48, 10, 10, Pixel{63, 102, 240}, true},
        PictureCase{"Red2vuySource", "red-2vuy.mov", {}, handover::kPixelFormat2VUY, 64, 48, 10, 10, kRed},
        // A phone clip stored on its side plays upright: its white band at the top.
        PictureCase{"UprightTop", "upright.mp4", {}, 0, 48, 64, 24, 2, Pixel{235, 128, 128}},
        PictureCase{"UprightBottom", "upright.mp4", {}, 0, 48, 64, 24, 60, Pixel{16, 128, 128}},
        // Pixels twice as wide as high: twice the width.
        PictureCase{"Anamorphic", "anamorphic.mp4", {}, 0, 128, 48, 12, 24, Pixel{235, 128, 128}},
        // The editor's scale, its odd width made even.
        PictureCase{"Scaled", "red.mp4", {"-vf", "scale=375:301"}, 0, 376, 301, 200, 150, kRed}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// A command script: each step waits for something or does something.
struct Step {
    enum Kind { Frames, Line, Send, Quiet, Terminate } kind;
    std::string text;  // the line's beginning, or the command
    int count = 0;     // frames to wait for, or milliseconds of quiet
};

struct ScriptCase {
    const char* name;
    std::vector<Step> steps;
    // The first frame number shown after the last seek, or -1.
    int frameAfterSeek = -1;
    bool screenshot = false;
    const char* clip = "numbered.mp4";
    // The frame number the screenshot shows, or -1.
    int screenshotFrame = -1;
};

class PlayerCommands : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(PlayerCommands, FollowsTheScript) {
    const ScriptCase& c = GetParam();
    const std::string folder = std::string(std::getenv("TMPDIR")) + "/shots-" + c.name;
    ::mkdir(folder.c_str(), 0700);
    PlayerRun::Settings settings;
    settings.workingFolder = folder;
    PlayerRun run({media(c.clip), "-identify", "-slave", "-nosound"}, settings);
    std::size_t framesBeforeSeek = 0;
    for (const Step& step : c.steps) {
        switch (step.kind) {
        case Step::Frames:
            ASSERT_TRUE(run.waitForFrames(run.frames().size() + std::size_t(step.count))) << step.count;
            break;
        case Step::Line:
            ASSERT_TRUE(run.waitForLine([&](const std::string& line) { return line.rfind(step.text, 0) == 0; }))
                << step.text;
            break;
        case Step::Send:
            if (step.text.find("seek") != std::string::npos) framesBeforeSeek = run.frames().size();
            run.send(step.text);
            break;
        case Step::Quiet: {
            // Paused: neither frames nor status lines.
            const std::size_t frames = run.frames().size(), lines = run.lines().size();
            std::this_thread::sleep_for(std::chrono::milliseconds(step.count));
            EXPECT_EQ(run.frames().size(), frames);
            EXPECT_EQ(run.lines().size(), lines);
            break;
        }
        case Step::Terminate:
            run.terminate();
            break;
        }
    }
    EXPECT_EQ(run.waitForExit(), 0);
    EXPECT_EQ(run.starts(), 1);
    EXPECT_EQ(run.ends(), 1);
    EXPECT_EQ(run.brokenEnds(), 0);
    EXPECT_FALSE(memoryExists(run.name()));
    if (c.frameAfterSeek >= 0) {
        const std::vector<ReceivedFrame> frames = run.frames();
        ASSERT_GT(frames.size(), framesBeforeSeek);
        EXPECT_NEAR(frameNumber(frames[framesBeforeSeek]), c.frameAfterSeek, 1);
    }
    if (c.screenshot) {
        std::ifstream shot(folder + "/shot0001.png", std::ios::binary);
        ASSERT_TRUE(shot.good());
        char header[24] = {};
        shot.read(header, sizeof(header));
        EXPECT_EQ(std::string(header + 1, 3), "PNG");
        // Width and height of the picture shown, big-endian in the header chunk.
        EXPECT_EQ(std::uint8_t(header[19]), 64);
        EXPECT_EQ(std::uint8_t(header[23]), 48);
        if (c.screenshotFrame >= 0) {
            EXPECT_NEAR(screenshotFrameNumber(folder + "/shot0001.png"), c.screenshotFrame, 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PlayerCommands,
    ::testing::Values(
        ScriptCase{"PauseAndResumeWithLeadingBlank",
                   {{Step::Frames, "", 5}, {Step::Send, "pause\n"}, {Step::Line, "ID_PAUSED"}, {Step::Quiet, "", 400},
                    {Step::Send, " pause\n"}, {Step::Frames, "", 3}, {Step::Line, "A:"}, {Step::Send, "quit\n"}}},
        ScriptCase{"SeekResumesPausedPlayer",
                   {{Step::Frames, "", 3}, {Step::Send, "pause\n"}, {Step::Line, "ID_PAUSED"},
                    {Step::Send, "seek 6.0 2\n"}, {Step::Frames, "", 3}, {Step::Send, "quit\n"}},
                   150},
        // Paused, a seek between far-apart key frames shows the picture sought, once, and stays
        // paused there: a screenshot then is of that picture.
        ScriptCase{"SeekWithPauseAppendedShowsThePlaceSoughtAndStaysPaused",
                   {{Step::Frames, "", 3}, {Step::Send, "pause\n"}, {Step::Line, "ID_PAUSED"},
                    {Step::Send, "seek 4.9 2\n pause\n"}, {Step::Frames, "", 1}, {Step::Quiet, "", 300},
                    {Step::Send, "screenshot 0\n"}, {Step::Line, "*** screenshot 'shot0001.png'"},
                    {Step::Quiet, "", 300}, {Step::Send, "quit\n"}},
                   122, true, "numbered-sparse.mp4", 122},
        ScriptCase{"VolumeResumesPausedPlayer",
                   {{Step::Frames, "", 3}, {Step::Send, "pause\n"}, {Step::Line, "ID_PAUSED"},
                    {Step::Send, "set_property mute 1\nset_property volume 20.00\n"}, {Step::Frames, "", 3},
                    {Step::Send, "quit\n"}}},
        ScriptCase{"ScreenshotInWorkingFolder",
                   {{Step::Frames, "", 5}, {Step::Send, "screenshot 0\n"}, {Step::Line, "*** screenshot 'shot0001.png'"},
                    {Step::Send, "quit\n"}},
                   -1, true},
        ScriptCase{"TerminateStopsAndRemovesMemory", {{Step::Frames, "", 5}, {Step::Terminate, "", 0}}}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST(PlayerRun, DvdTitlePlaysAtItsSize) {
    PlayerRun::Settings settings;
    settings.keepFrames = false;
    PlayerRun run({"dvdnav://3", "-dvd-device", dvdFolder(), "-identify", "-slave", "-nosub", "-vf", "yadif=0"},
                  settings);
    expectCleanRun(run);
    // Title 3: 352x288 at 4:3, 2 s at 25 frames a second.
    EXPECT_EQ(identity(run, "ID_VIDEO_WIDTH"), "352");
    EXPECT_EQ(identity(run, "ID_VIDEO_HEIGHT"), "288");
    EXPECT_NEAR(std::atof(identity(run, "ID_LENGTH").c_str()), 2.0, 0.2);
    // The whole title went through the player: 50 pictures, less the few that its last status line
    // may not count yet. A busy machine may make it skip some of them as late, but every picture
    // it counts as shown reached the receiver.
    int shown = 0, decoded = 0;
    for (const OutputLine& line : run.lines())
        std::sscanf(line.text.c_str(), "A:%*f V:%*f A-V:%*f ct:%*f %d/%d", &shown, &decoded);
    EXPECT_GE(decoded, 45);
    const std::vector<ReceivedFrame> frames = run.frames();
    ASSERT_GE(frames.size(), std::size_t(std::max(shown, 1)));
    EXPECT_EQ(frames[0].facts.height, 288);
    EXPECT_NEAR(double(frames[0].facts.width) / frames[0].facts.height, 4.0 / 3.0, 0.02);
}

TEST(PlayerRun, KilledPlayersMemoryIsRemovedByTheReceiver) {
    PlayerRun run({media("numbered.mp4"), "-identify", "-slave", "-nosound"});
    ASSERT_TRUE(run.waitForFrames(3));
    run.kill();
    EXPECT_EQ(run.waitForExit(), -1);
    for (int i = 0; i < 100 && run.brokenEnds() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(run.ends(), 0);
    EXPECT_EQ(run.brokenEnds(), 1);
    EXPECT_FALSE(memoryExists(run.name()));
}

TEST(PlayerRun, SoundAloneWithoutADevicePlaysOnTheClock) {
    PlayerRun::Settings settings;
    settings.environment = {{"SDL_AUDIODRIVER", "none-here"}};
    PlayerRun run({media("tone.m4a"), "-identify", "-slave"}, settings);
    EXPECT_EQ(run.waitForExit(), 0);
    EXPECT_EQ(run.starts(), 0);  // no picture, no hand-over
    std::vector<std::pair<Clock::time_point, double>> positions;
    for (const OutputLine& line : run.lines()) {
        double position = 0;
        int fill = 0;
        if (readStatusLine(line.text, position, fill)) positions.emplace_back(line.time, position);
    }
    ASSERT_GE(positions.size(), 5u);
    // The position runs to the end of the sound and never ahead of the clock (0.1 s is the
    // position's rounding). A line may come late on a busy machine, never early: the clock is
    // counted from the line of the first half that came least late.
    auto lateness = [](const std::pair<Clock::time_point, double>& line) {
        return std::chrono::duration<double>(line.first.time_since_epoch()).count() - line.second;
    };
    const auto anchor =
        std::min_element(positions.begin(), positions.begin() + std::ptrdiff_t(positions.size() / 2),
                         [&](const auto& a, const auto& b) { return lateness(a) < lateness(b); });
    for (auto line = anchor; line != positions.end(); ++line) {
        const double elapsed = std::chrono::duration<double>(line->first - anchor->first).count();
        EXPECT_LE(line->second - anchor->second, elapsed + 0.1) << "at " << line->second;
    }
    EXPECT_NEAR(positions.back().second, 1.0, 0.15);
}

// A server on 127.0.0.1 for the clips' folder, sending each answer in pieces of 4 KB 20 ms apart so
// that a reader gets ahead of it; its port.
class LoopbackServer {
public:
    LoopbackServer() {
        task_.setLaunchPath("python3");
        task_.setSearchesPath(true);
        task_.setArguments({"-u", "-c", kServer, PLAYER_FIXTURE_DIR});
        task_.setOutputLineHandler([this](const std::string& line, bool) {
            std::lock_guard lock(mutex_);
            if (const auto at = line.find(" port "); at != std::string::npos && port_ == 0)
                port_ = std::atoi(line.c_str() + at + 6);
            ready_.notify_all();
        });
        if (!task_.launch()) throw std::runtime_error(task_.launchError());
        std::unique_lock lock(mutex_);
        ready_.wait_for(lock, std::chrono::seconds(30), [&] { return port_ != 0; });
    }
    ~LoopbackServer() {
        task_.terminate();
        task_.waitUntilExit();
    }
    std::string address(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
    }

private:
    static constexpr const char* kServer = R"(
import functools, http.server, sys, time
class Slow(http.server.SimpleHTTPRequestHandler):
    def copyfile(self, source, destination):
        while piece := source.read(4096):
            destination.write(piece)
            destination.flush()
            time.sleep(0.02)
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Slow, directory=sys.argv[1]))
print("serving on port", server.server_address[1], flush=True)
server.serve_forever()
)";
    platform::Task task_;
    std::mutex mutex_;
    std::condition_variable ready_;
    int port_ = 0;
};

TEST(PlayerRun, AddressPlaysThroughItsCacheAndTellsItsFill) {
    media("numbered-web.mp4");
    LoopbackServer server;
    for (const bool cached : {true, false}) {
        std::vector<std::string> arguments{"-identify", "-slave", "-nosound", server.address("numbered-web.mp4")};
        if (cached) arguments.insert(arguments.end(), {"-cache", "64"});
        PlayerRun run(arguments);
        ASSERT_TRUE(run.waitForFrames(50)) << (cached ? "cached" : "uncached");
        run.send("quit\n");
        EXPECT_EQ(run.waitForExit(), 0);
        EXPECT_NEAR(std::atof(identity(run, "ID_LENGTH").c_str()), 10, 0.1);
        std::vector<int> fills;
        for (const OutputLine& line : run.lines()) {
            double position = 0;
            int fill = 0;
            if (readStatusLine(line.text, position, fill)) fills.push_back(fill);
        }
        ASSERT_FALSE(fills.empty());
        if (cached) {
            // A 64 KB buffer over an 80 KB clip that comes in slowly: partly full while the
            // player plays ahead of the server, never beyond 100, and 100 once all is read.
            EXPECT_LT(*std::min_element(fills.begin(), fills.end()), 100);
            EXPECT_LE(*std::max_element(fills.begin(), fills.end()), 100);
            EXPECT_EQ(fills.back(), 100);
        } else {
            EXPECT_EQ(std::set<int>(fills.begin(), fills.end()), std::set<int>{100});
        }
        // The clip's pictures in order from its first, none twice. On a busy machine the player
        // skips a picture that falls far behind the clock, so a gap is not a fault of the cache.
        const std::vector<ReceivedFrame> frames = run.frames();
        ASSERT_EQ(frameNumber(frames[0]), 0);
        for (std::size_t i = 1; i < 50; ++i) ASSERT_GT(frameNumber(frames[i]), frameNumber(frames[i - 1])) << i;
    }
}

struct BadInputCase {
    const char* name;
    std::string (*make)();
};

std::string deletedFile() {
    const std::string path = std::string(std::getenv("TMPDIR")) + "/gone.mp4";
    std::ofstream(path) << "x";
    std::remove(path.c_str());
    return path;
}

std::string garbageFile() {
    const std::string path = std::string(std::getenv("TMPDIR")) + "/garbage.mp4";
    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < 20000; ++i) file.put(char((i * 7919) % 251));
    return path;
}

std::string missingDvd() { return "dvdnav://1 " + std::string(std::getenv("TMPDIR")) + "/no-disc"; }

class PlayerBadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(PlayerBadInput, SaysWhyAndLeavesNothing) {
    std::string input = GetParam().make();
    std::vector<std::string> arguments;
    if (input.rfind("dvdnav://", 0) == 0) {
        arguments = {"dvdnav://1", "-dvd-device", input.substr(input.find(' ') + 1)};
    } else {
        arguments = {input};
    }
    arguments.insert(arguments.end(), {"-identify", "-slave"});
    PlayerRun run(arguments);
    EXPECT_EQ(run.waitForExit(), 1);
    const std::vector<OutputLine> lines = run.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text.rfind("QVPlayer: ", 0), 0u) << lines.back().text;
    EXPECT_EQ(run.starts(), 0);
    EXPECT_FALSE(memoryExists(run.name()));
}

INSTANTIATE_TEST_SUITE_P(Inputs, PlayerBadInput,
                         ::testing::Values(BadInputCase{"DeletedFile", deletedFile},
                                           BadInputCase{"Garbage", garbageFile},
                                           BadInputCase{"MissingDvd", missingDvd}),
                         [](const ::testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvplayer::testing
