// The disc engine adapter against a stand-in library of the test's own (DiscStandIn.h):
// the progress fields' ranges, what a run hands to the engine and back, a stop that reaches the
// running engine at once, and libraries that cannot be loaded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DiscStandIn.h"
#include "convertAndProfile/encoder/DNQVEncoderAdapter.h"
#include "support/TestEnvironment.h"

using namespace encoder_test;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Events {
    std::atomic<int> started{0};
    static void callback(void* userData, std::int32_t code) {
        if (userData != nullptr && code == DNConvertEventStarted) ++static_cast<Events*>(userData)->started;
    }
};

std::mutex gLinesLock;
std::vector<std::string> gLines;
void keepLine(const char* line) {
    std::lock_guard lock(gLinesLock);
    gLines.emplace_back(line);
}

DNEncodeProgress progressNow() {
    DNEncodeProgress progress{-5, -5, -5, -5};
    DNQVEncoderProgress(&progress);
    return progress;
}

}  // namespace

void PrintTo(const DNEncodeProgress& p, std::ostream* out) {
    *out << "{" << p.convertedTime << ", " << p.fps << ", " << p.frameNumber << ", " << p.percent << "}";
}

// Each field out of its range keeps the last valid value of that field; the others pass.
TEST(DiscEngineAdapter, ProgressFieldsOutOfRangeKeepTheirLastValidValue) {
    DiscStandIn engine;
    ASSERT_EQ(DNQVEncoderLoad(nullptr, nullptr), 0);
    struct Step {
        QVEncodeProgress reported;
        DNEncodeProgress expected;
    };
    const Step steps[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}},  // a rate of 0 right after loading shows 0
        {{3, 1, 30, 0}, {3, 1, 30, 0}},
        {{4, 9999, 40, 100}, {4, 9999, 40, 100}},
        {{5, 10000, 50, 101}, {5, 9999, 50, 100}},
        {{6, 0, 60, -1}, {6, 9999, 60, 100}},
        {{7, 25, 70, 40}, {7, 25, 70, 40}},
        {{-1, 25, -3, 41}, {7, 25, 70, 41}},
        {{9, -25, 90, 42}, {9, 25, 90, 42}},
    };
    for (const Step& step : steps) {
        engine.report(step.reported);
        EXPECT_EQ(progressNow(), step.expected)
            << "reported {" << step.reported.convertedTime << ", " << step.reported.fps << ", "
            << step.reported.frameNumber << ", " << step.reported.percent << "}";
    }
    DNQVEncoderUnload();
}

TEST(DiscEngineAdapter, OutsideARunProgressAnswersTheCacheWithoutAskingTheEngine) {
    DiscStandIn engine;
    engine.report({8, 25, 200, 50});
    const int callsBefore = engine.progressCalls();
    EXPECT_EQ(progressNow(), (DNEncodeProgress{0, 0, 0, 0}));
    EXPECT_EQ(DNQVEncoderVideoLength(), 0);
    EXPECT_EQ(engine.progressCalls(), callsBefore);

    ASSERT_EQ(DNQVEncoderLoad(nullptr, nullptr), 0);
    EXPECT_EQ(progressNow(), (DNEncodeProgress{8, 25, 200, 50}));
    DNQVEncoderUnload();
    // The cache goes with the run.
    EXPECT_EQ(progressNow(), (DNEncodeProgress{0, 0, 0, 0}));
    EXPECT_EQ(engine.progressCalls(), callsBefore + 1);
}

TEST(DiscEngineAdapter, ARunHandsTheEngineItsVectorAndSettingsAndRelaysWhatItSays) {
    DiscStandIn engine;
    engine.finish(0, "");
    Events events;
    ASSERT_EQ(DNQVEncoderLoad(Events::callback, &events), 0);
    DNQVEncoderSetLogCallback(keepLine);
    DNQVEncoderSetLogCallback(nullptr);  // keeps the one given before
    DNQVEncoderConfig(1);
    std::string arguments[] = {"encoder", "dvd://2", "-dvd-device", "/media/disc"};
    char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), arguments[3].data()};

    engine.report({60, 25, 1500, 100});
    const auto start = Clock::now();
    EXPECT_EQ(Encoder_Start(4, argv, 7), 0);
    // No pause after the engine's own end.
    EXPECT_LT(secondsSince(start), 0.5);
    // The figures of the run's end outlast the engine's clearing of them, until the next load.
    EXPECT_EQ(progressNow(), (DNEncodeProgress{60, 25, 1500, 100}));
    EXPECT_EQ(events.started, 1);
    {
        std::lock_guard lock(gLinesLock);
        EXPECT_EQ(gLines, std::vector<std::string>{"stand-in: converting"});
    }
    EXPECT_EQ(engine.arguments(), "encoder dvd://2 -dvd-device /media/disc");
    EXPECT_EQ(engine.runLength(), 7);
    EXPECT_EQ(engine.configOption(), 1);
    EXPECT_TRUE(DNQVEncoderLastError().empty());

    // A failure keeps the engine's words, read before the engine is cleared.
    engine.finish(QVEncoderEncrypted, "encrypted discs are not supported");
    EXPECT_EQ(Encoder_Start(4, argv, 0), QVEncoderEncrypted);
    EXPECT_EQ(DNQVEncoderLastError(), "encrypted discs are not supported");
    EXPECT_EQ(events.started, 2);

    DNQVEncoderUnload();
    // Nothing the engine says later reaches the ended run.
    EXPECT_FALSE(engine.hasEventFunction());
    EXPECT_FALSE(engine.hasLogFunction());
    EXPECT_EQ(Encoder_Start(4, argv, 0), -1);
    std::lock_guard lock(gLinesLock);
    gLines.clear();
}

TEST(DiscEngineAdapter, StopReachesTheRunningEngineAtOnceWhileProgressKeepsAnswering) {
    DiscStandIn engine;
    engine.holdUntilStopped(true);
    engine.report({2, 25, 50, 10});
    ASSERT_EQ(DNQVEncoderLoad(nullptr, nullptr), 0);
    std::string program = "encoder";
    char* argv[] = {program.data()};
    std::atomic<int> result{1};
    std::thread conversion([&] { result = Encoder_Start(1, argv, 0); });
    const auto waitStart = Clock::now();
    while (!engine.converting() && secondsSince(waitStart) < 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(engine.converting());
    EXPECT_EQ(progressNow(), (DNEncodeProgress{2, 25, 50, 10}));

    // The engine holds the run until it is stopped: a stop that waited for the run would never
    // return, and is freed after the deadline that bounds it.
    std::promise<void> returned;
    std::thread stopper([&] {
        DNQVEncoderStop();
        returned.set_value();
    });
    const bool stopReturned = returned.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    engine.holdUntilStopped(false);
    stopper.join();
    conversion.join();
    EXPECT_TRUE(stopReturned) << "the stop waited for the run it stops";
    EXPECT_EQ(result, QVEncoderStopped);
    DNQVEncoderUnload();
}

// A broken installation fails the run that needs the engine, with the loader's reason; the program
// goes on, and a sound library loads afterwards.
TEST(DiscEngineAdapter, LibraryThatCannotBeLoadedFailsTheLoadWithItsReason) {
    const std::string folder = vantrel::testing::makeTempFolder("engines");
    const std::string notALibrary = vantrel::testing::writeFile(folder + "/qvvideocore.so", "not a library");
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", folder + "/none.so", "the disc engine is missing"},
        {"not a library", notALibrary, "qvvideocore.so"},
        {"an entry point missing", QV_STANDIN_WITHOUT_STOP_LIBRARY, "QV_Encoder_Stop"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        DNQVEncoderSetLibraryPath(test.path);
        testing::internal::CaptureStderr();
        EXPECT_EQ(DNQVEncoderLoad(nullptr, nullptr), -1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(test.reason), std::string::npos);
        // Outside a run nothing reaches an engine.
        DNQVEncoderStop();
        EXPECT_EQ(progressNow(), (DNEncodeProgress{0, 0, 0, 0}));
        DNQVEncoderUnload();
    }
    DiscStandIn engine;
    EXPECT_EQ(DNQVEncoderLoad(nullptr, nullptr), 0);
    DNQVEncoderUnload();
}
