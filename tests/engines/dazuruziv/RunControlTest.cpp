// Progress, stop, log lines and failures of engine runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "EngineTestSupport.h"
#include "engines/StopDeadline.h"
#include "support/TestEnvironment.h"

namespace dazuruziv::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using vantrel::testing::makeTempFolder;
using vantrel::testing::writeFile;

// A conversion that runs in real time, so that it is still busy when the test acts on it.
std::vector<std::string> realTimeVector(const std::string& programSlot, int seconds, const std::string& out) {
    // The "-re" makes ffmpeg read its input at the speed it plays, so a source of 60 seconds keeps
    // the converter busy for about a minute unless it is stopped. The rate of 25 is what the frame
    // counts are checked against. The first slot is a parameter because a stop treats an "encoder"
    // run and an "AVED" run differently.
    return {
        programSlot, "-d",      "-y",      "-re",
        "-f",        "lavfi",   "-i",      "testsrc=size=160x120:rate=25:duration=" + std::to_string(seconds),
        "-c:v",      "libx264", "-preset", "ultrafast",
        "-f",        "mp4",     out};
}

// The status is a plain struct that the engine updates while another thread runs the conversion;
// the atomic load lets the test poll a field without locking.
int32_t secondsDone() {
    return std::atomic_ref<int32_t>(engine().status()->secondsDone).load();
}
float rate() {
    return std::atomic_ref<float>(engine().status()->rate).load();
}
int32_t framesDone() {
    return std::atomic_ref<int32_t>(engine().status()->framesDone).load();
}

// Polls on the calling thread. The condition is looked at before the clock, so one that already
// holds costs no wait, and it gets another look after each sleep before the wait is given up.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit) {
    auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Without "-re" this runs as fast as the machine allows. It takes only the folder, so that it can
// also serve as the vector of a FailureCase.
std::vector<std::string> convertClipInto(const std::string& folder) {
    return vectorOf({words("encoder -d -y -i"), {media("clip.mp4"), folder + "/o.mp4"}});
}

class DazuruzivRunTest : public ::testing::Test {
protected:
    // Zombies are counted too, so this fails both for a converter still running and for one that
    // ended without being reaped. GoogleTest calls it even after a failed ASSERT has left the
    // test's body.
    void TearDown() override { EXPECT_TRUE(childProcesses().empty()) << "a child process was left behind"; }
};

TEST_F(DazuruzivRunTest, StatusRisesAndStopEndsTheRunPromptlyWithAClosedFile) {
    std::string out = makeTempFolder("stop") + "/long.mp4";
    LogRecorder log;
    const auto launched = Clock::now();
    // Written by the running thread and read only after get() has returned, which orders the two
    // without a lock. It must be declared before the future: when an ASSERT leaves early, the
    // future's destructor waits for the run, which still uses this, the path and the recorder.
    Clock::time_point ended;
    auto running = std::async(std::launch::async, [&] {
        const int32_t result = runVector(realTimeVector("encoder", 60, out));
        ended = Clock::now();
        return result;
    });
    ASSERT_TRUE(waitFor([&] { return log.contains("Output #0, mp4"); }, 15s))
        << "the converter did not start";
    // How long this machine took to get a converter going; it widens the limit for the stop below,
    // as the longest stall does.
    const auto startup = Clock::now() - launched;

    ASSERT_TRUE(waitFor([] { return secondsDone() >= 1; }, 15s)) << "no progress reported";
    int32_t early = secondsDone();
    const int32_t earlyFrames = framesDone();
    ASSERT_TRUE(waitFor([&] { return secondsDone() > early; }, 5s)) << "progress did not rise";
    EXPECT_GT(rate(), 0.0f);
    // The frames written so far: 25 for each second of the picture, and rising with it.
    EXPECT_GT(framesDone(), earlyFrames);
    // The seconds are whole numbers, so the bounds are loose. With 1 second seen early there must
    // be at least 25 frames by now; with 2 seconds showing, up to 25 * (2 + 2) = 100 are accepted,
    // for the part of a second not shown and for updates between the two reads.
    EXPECT_GE(framesDone(), 25 * early);
    EXPECT_LE(framesDone(), 25 * (secondsDone() + 2));

    // Started before the stop, so that a stall anywhere in the measured time is noticed.
    enginetest::StallWatch stalls;
    auto stopped = Clock::now();
    engine().stop();
    ASSERT_EQ(running.wait_for(30s), std::future_status::ready) << "the run outlived the stop";
    EXPECT_EQ(running.get(), DNDAZuruzivRunStopped);
    const auto longestStall = stalls.stop();
    EXPECT_LE(ended - stopped, enginetest::longestStop(longestStall, startup))
        << "starting the converter took " << std::chrono::duration<double>(startup).count()
        << " s, the longest stall " << std::chrono::duration<double>(longestStall).count() << " s";

    // ffmpeg's own lines arrive whole: the stream report and its carriage-return status lines.
    EXPECT_TRUE(log.contains("Output #0, mp4"));
    bool statusLine = false;
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        // True only when the line begins with "frame=", the start of ffmpeg's status lines.
        if (line.rfind("frame=", 0) == 0) statusLine = true;
    }
    EXPECT_TRUE(statusLine);

    // An MP4 is only readable once its index was written when the file was closed.
    Probe result = probe(out);
    ASSERT_TRUE(result.readable);
    // At least one second was reported before the stop, and a length far below the source's 60
    // seconds shows that the stop cut it short.
    EXPECT_GE(result.duration, 1.0);
    EXPECT_LT(result.duration, 30.0);
}

// The same options as in the stop test but with "AVED" in the first slot: the stop must change
// nothing, so the run answers 0 and the file holds its whole second.
TEST_F(DazuruzivRunTest, StopLeavesOneShotJobsRunning) {
    std::string out = makeTempFolder("merge") + "/job.mp4";
    LogRecorder log;
    auto running = std::async(std::launch::async, [&] { return runVector(realTimeVector("AVED", 1, out)); });
    ASSERT_TRUE(waitFor([&] { return log.contains("Output #0"); }, 10s));
    engine().stop();
    EXPECT_EQ(running.get(), 0);
    EXPECT_NEAR(probe(out).duration, 1.0, 0.15);
}

TEST_F(DazuruzivRunTest, StopBeforeTheRunEndsItAtOnceButNotTheNextOne) {
    std::string folder = makeTempFolder("early");
    auto copyTo = [&](const std::string& name) {
        return std::vector<std::string>{"encoder",         "-d", "-y",   "-i",
                                        media("clip.mp4"), "-c", "copy", folder + "/" + name};
    };
    const DNDAZuruzivInterface& table = engine();
    // The steps that runVector takes in one go are made by hand here, because the stop has to fall
    // between begin and run.
    table.begin();
    table.stop();
    std::vector<std::string> texts = copyTo("a.mp4");
    // These pointers lead into the strings of texts, which must stay unchanged until the run has
    // returned.
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    EXPECT_EQ(table.run(static_cast<int>(argv.size()), argv.data()), DNDAZuruzivRunStopped);
    table.end();
    EXPECT_NE(access((folder + "/a.mp4").c_str(), F_OK), 0) << "the stopped run started anyway";

    table.stop();  // between runs: forgotten when the next run begins
    EXPECT_EQ(runVector(copyTo("b.mp4")), 0);
}

TEST_F(DazuruzivRunTest, ANewConversionShowsNoneOfTheLastOnesFigures) {
    ASSERT_EQ(runVector(convertClipInto(makeTempFolder("figures"))), 0);
    // Without figures above zero from the first run, the zeros checked below would prove nothing.
    ASSERT_GT(framesDone(), 0);
    // From begin on the host reads the status as this conversion's, before its converter starts.
    engine().begin();
    EXPECT_EQ(framesDone(), 0);
    EXPECT_EQ(rate(), 0.0f);
    EXPECT_EQ(secondsDone(), 0);
    // No run took place, but the begin above still has to be closed before the next test.
    engine().end();
}

// Whether the process has ended (a zombie not yet reaped counts as ended).
bool processEnded(const std::string& pid) {
    // The line reads like "4242 (ffmpeg) Z 1 ...". The name in brackets may itself hold blanks and
    // brackets, so the state is looked for after the last closing one. A file that cannot be read
    // means the process is gone and reaped.
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const std::size_t state = text.rfind(')');
    return state == std::string::npos || text.compare(state, 3, ") Z") == 0;
}

// The system clock is used instead of the steady one because the script notes its time with
// "date", and the two have to be comparable.
TEST_F(DazuruzivRunTest, StopEndsAConverterThatIgnoresQuitAndTerminate) {
    using SystemClock = std::chrono::system_clock;
    const std::string folder = makeTempFolder("stubborn");
    // It notes when the terminate came and goes on; it gives up by itself after a minute, so that
    // a stop that fails shows as a failure here and not as a test that never ends.
    const std::string converter = writeFile(
        folder + "/ffmpeg", "#!/bin/bash\necho $$ > '" + folder + "/pid'\ntrap \"date +%s.%N > '" + folder +
                                "/terminated'\" TERM\ntrap '' INT\necho 'Output #0, stubborn' >&2\n"
                                "while [ $SECONDS -lt 60 ]; do read -r -t 0.01 -n 1; done\n");
    chmod(converter.c_str(), 0755);
    setenv("VANTREL_FFMPEG", converter.c_str(), 1);
    LogRecorder log;
    const auto launched = SystemClock::now();
    auto running = std::async(std::launch::async, [&] { return runVector(convertClipInto(folder)); });
    ASSERT_TRUE(waitFor([&] { return log.contains("Output #0, stubborn"); }, 30s))
        << "the converter did not start";
    const auto startup = SystemClock::now() - launched;
    // The script writes its number before the line awaited above, so the file is complete by now.
    // Going through a number drops the line's end, which would spoil the path under /proc.
    const std::string pid = std::to_string(std::stoi(vantrel::testing::readFile(folder + "/pid")));

    enginetest::StallWatch stalls;
    const auto stopped = SystemClock::now();
    engine().stop();
    // It ended after the last look that found it and before the first that did not.
    auto lastSeen = stopped;
    for (;;) {
        // The time is taken before the look, so a process found alive was still running at
        // lastSeen; ended is taken after the last look. The true end lies between the two.
        const auto looked = SystemClock::now();
        if (processEnded(pid) || looked - stopped > 30s) break;
        lastSeen = looked;
        std::this_thread::sleep_for(2ms);
    }
    const auto ended = SystemClock::now();
    ASSERT_LT(ended - stopped, 30s) << "the stubborn converter outlived the stop";
    ASSERT_EQ(running.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(running.get(), DNDAZuruzivRunStopped);
    unsetenv("VANTREL_FFMPEG");
    const auto longestStall = stalls.stop();

    // The terminate came once the converter had had its time to heed the "q", and the kill once
    // the time for the terminate had passed too, as soon as the machine let the engine run.
    using engine_process::ConverterProcess;
    // The text holds seconds since 1970 with a fraction. A double of that size still resolves less
    // than a microsecond, far finer than the waits compared here.
    const auto terminated = SystemClock::time_point(std::chrono::duration_cast<SystemClock::duration>(
        std::chrono::duration<double>(std::stod(vantrel::testing::readFile(folder + "/terminated")))));
    EXPECT_GE(terminated - stopped, ConverterProcess::kTerminateAfterStop)
        << "terminated before the converter had time to heed the quit";
    EXPECT_GE(ended - stopped, ConverterProcess::kKillAfterStop) << "killed before its time";
    // The lower bound above uses the late estimate of the end and this upper one the early
    // estimate, so the test's own polling delay cannot fail either.
    EXPECT_LE(lastSeen - stopped, enginetest::longestStop(longestStall, startup))
        << "starting the converter took " << std::chrono::duration<double>(startup).count()
        << " s, the longest stall " << std::chrono::duration<double>(longestStall).count() << " s";
}

// The vector is a function because its folder exists only once the test runs, and because media()
// would otherwise run the fixture script while the tests are being registered.
struct FailureCase {
    std::string name;
    std::function<std::vector<std::string>(const std::string& folder)> vector;
    int expected;  // 0: any failure
    std::string logMentions;
    std::string converter;  // VANTREL_FFMPEG for the case: a path, or a script's text when it has lines
};

// GoogleTest finds this by its name and prints the case's name instead of the bytes of the struct.
void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.name;
}

class DazuruzivRunFailureTest : public DazuruzivRunTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    // The variable belongs to the whole process, so it is cleared here, where a failed test passes
    // too; otherwise later tests would start this case's converter.
    void TearDown() override {
        unsetenv("VANTREL_FFMPEG");
        DazuruzivRunTest::TearDown();
    }
};

TEST_P(DazuruzivRunFailureTest, IsReportedWithItsReason) {
    const FailureCase& failure = GetParam();
    std::string folder = makeTempFolder("failure");
    if (!failure.converter.empty()) {
        std::string converter = failure.converter;
        // "/nonexistent/ffmpeg" has no line break and is used as the path it is; "#!/bin/sh\nkill
        // -KILL $$\n" has some, so it becomes an executable file in the case's folder.
        if (converter.find('\n') != std::string::npos) {
            converter = writeFile(folder + "/ffmpeg", converter);
            chmod(converter.c_str(), 0755);
        }
        setenv("VANTREL_FFMPEG", converter.c_str(), 1);
    }
    LogRecorder log;
    int result = runVector(failure.vector(folder));
    if (failure.expected != 0) {
        EXPECT_EQ(result, failure.expected);
    } else {
        EXPECT_NE(result, 0);
    }
    EXPECT_TRUE(log.contains(failure.logMentions)) << "log lacks: " << failure.logMentions;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DazuruzivRunFailureTest,
    ::testing::Values(
        FailureCase{"MissingConverter", convertClipInto, DNDAZuruzivRunCannotStart, "/nonexistent/ffmpeg",
                    "/nonexistent/ffmpeg"},
        FailureCase{
            "UnreadableInput",
            [](const std::string& folder) {
                return vectorOf({words("encoder -d -y -i"), {folder + "/missing.mp4", folder + "/o.mp4"}});
            },
            0, "No such file or directory", ""},
        FailureCase{"FullDisk",
                    [](const std::string&) {
                        // Every write to /dev/full fails as on a full disk. The format is named
                        // because the path has no extension to tell it.
                        return vectorOf(
                            {words("encoder -d -y -i"), {media("clip.mp4")}, words("-f mpegts /dev/full")});
                    },
                    DNDAZuruzivRunOutputFailed, "No space left on device", ""},
        FailureCase{"FrameGrabPastTheEnd",
                    [](const std::string& folder) {
                        // The clip lasts 3 seconds, so seeking to 11 leaves no frame to grab.
                        return vectorOf({words("AVED -d -y -ss 11 -i"),
                                         {media("clip.mp4")},
                                         words("-vf thumbnail,scale=80:-1 -frames:v 1 -f mjpeg"),
                                         {folder + "/t.jpg"}});
                    },
                    0, "Empty output", ""},
        FailureCase{"ConverterKilledBySignal", convertClipInto, DNDAZuruzivRunKilled, "signal 9",
                    "#!/bin/sh\nkill -KILL $$\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(DazuruzivRunTest, MalformedVectorsAreRefused) {
    LogRecorder log;
    const DNDAZuruzivInterface& table = engine();
    EXPECT_EQ(table.run(0, nullptr), DNDAZuruzivRunBadArguments);
    char program[] = "encoder";
    // The count passed is 2, so the hole at index 1 is a real argument and the third entry only
    // fills the slot after the last one. The log counts from zero, hence "argument 1".
    char* withHole[] = {program, nullptr, program};
    EXPECT_EQ(table.run(2, withHole), DNDAZuruzivRunBadArguments);
    EXPECT_TRUE(log.contains("argument 1"));
}

}  // namespace
}  // namespace dazuruziv::testing
