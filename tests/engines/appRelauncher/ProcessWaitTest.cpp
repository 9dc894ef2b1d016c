// Waiting for another process to end, through the kernel's process descriptor and through the
// polling fallback alike.
#include <gtest/gtest.h>

#include <ostream>
#include <thread>

#include "ChildProcess.h"
#include "ProcessWait.h"

namespace {

using namespace std::chrono_literals;

// One way of waiting under test; both functions share this signature, so every test below runs
// once for each.
struct Strategy {
    const char* name;
    ProcessWaitResult (*wait)(pid_t, std::chrono::milliseconds);
};
void PrintTo(const Strategy& strategy, std::ostream* out) {
    *out << strategy.name;
}

class ProcessWait : public ::testing::TestWithParam<Strategy> {};

TEST_P(ProcessWait, GivesUpOnARunningProcessAfterTheLimit) {
    ChildProcess sleeper({"/bin/sleep", "60"});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetParam().wait(sleeper.pid(), 300ms), ProcessWaitResult::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    // The wait must only observe: the process is still there and has not been collected by it.
    EXPECT_TRUE(sleeper.isRunning());
}

TEST_P(ProcessWait, ReturnsWhenTheProcessEndsDuringTheWait) {
    ChildProcess sleeper({"/bin/sleep", "60"});
    // Kills and collects from a second thread while the wait is under way, so the pid may
    // disappear between two looks at it.
    std::thread killer([&] {
        std::this_thread::sleep_for(300ms);
        sleeper.killNow();
        sleeper.waitForExit(30s);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetParam().wait(sleeper.pid(), 60s), ProcessWaitResult::Ended);
    // The kill comes after about 300 ms; staying under 30 s shows that the wait noticed it instead
    // of using up its 60 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    killer.join();
}

// The old copy's parent may be slow to collect it: an ended process is ended, collected or not.
TEST_P(ProcessWait, CountsAnEndedProcessAsEndedWhetherCollectedOrNot) {
    ChildProcess zombie({"/bin/sleep", "60"});
    zombie.killNow();
    // Still a zombie here: its pid exists and kill with signal 0 would succeed, so a mere
    // existence check would run into the limit.
    EXPECT_EQ(GetParam().wait(zombie.pid(), 30s), ProcessWaitResult::Ended);
    ASSERT_TRUE(zombie.waitForExit(30s));
    // Now collected, so the pid is gone and the wait starts on a process that cannot be found.
    EXPECT_EQ(GetParam().wait(zombie.pid(), 30s), ProcessWaitResult::Ended);
}

INSTANTIATE_TEST_SUITE_P(Strategies, ProcessWait,
                         ::testing::Values(Strategy{"ProcessDescriptor", &waitForProcessEnd},
                                           Strategy{"Polling", &pollForProcessEnd}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
