#include "support/RunTests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vantrel::testing {
namespace {

// GTEST_SKIP's message starts with "Skipped" on a line of its own; the reason follows.
std::string skipReason(const ::testing::TestResult& result) {
    for (int i = 0; i < result.total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result.GetTestPartResult(i);
        if (!part.skipped()) continue;
        std::string reason = part.message();
        if (reason.rfind("Skipped", 0) == 0) reason.erase(0, 7);
        while (!reason.empty() && (reason.front() == '\n' || reason.front() == ' ')) reason.erase(0, 1);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        for (char& c : reason)
            if (c == '\n' || c == '\t') c = ' ';
        return reason.empty() ? "no reason given" : reason;
    }
    return "skipped before it ran";
}

void reportSkipped() {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    const char* logPath = std::getenv("VANTREL_SKIPPED_LOG");
    std::FILE* log = logPath && *logPath ? std::fopen(logPath, "a") : nullptr;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int c = 0; c < suite.total_test_count(); ++c) {
            const ::testing::TestInfo& info = *suite.GetTestInfo(c);
            if (!info.should_run() || !info.result()->Skipped()) continue;
            const std::string line =
                std::string(suite.name()) + "." + info.name() + "\t" + skipReason(*info.result()) + "\n";
            std::printf("skipped case: %s", line.c_str());
            // One write a line, so that test processes side by side do not interleave their lines.
            if (log) {
                std::fputs(line.c_str(), log);
                std::fflush(log);
            }
        }
    }
    std::fflush(stdout);
    if (log) std::fclose(log);
}

}  // namespace

int runTests() {
    const int result = RUN_ALL_TESTS();
    if (::testing::UnitTest::GetInstance()->skipped_test_count() == 0) return result;
    reportSkipped();
    return result == 0 ? kSkippedExitCode : result;
}

}  // namespace vantrel::testing
