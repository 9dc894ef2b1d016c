/*
 * Runs the tests first and reports afterwards, because skip reasons are read from the results
 * googletest keeps and weaker-form notes pile up in a shared list while cases run. Both kinds
 * become tab-separated lines that go to standard output and, if the log opens, to its end. The
 * exit status is settled last and does not depend on whether the log could be written.
 */
#include "support/RunTests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::testing {
namespace {

std::vector<std::string> g_weakerForms;  // "Suite.Case\thow" lines

// A tab separates the case from its text and a newline ends the record, so neither may remain
// inside the text.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\t') c = ' ';
    return text;
}

// GTEST_SKIP's message starts with "Skipped" on a line of its own; the reason follows.
std::string skipReason(const ::testing::TestResult& result) {
    for (int i = 0; i < result.total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result.GetTestPartResult(i);
        if (!part.skipped()) continue;
        std::string reason = part.message();
        // Searching back from position 0 matches only at the start; 7 is the length of "Skipped".
        if (reason.rfind("Skipped", 0) == 0) reason.erase(0, 7);
        while (!reason.empty() && (reason.front() == '\n' || reason.front() == ' ')) reason.erase(0, 1);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        return reason.empty() ? "no reason given" : oneLine(reason);
    }
    return "skipped before it ran";
}

void reportSkipped() {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    std::vector<std::pair<const char*, std::string>> lines;  // what, "Suite.Case\treason\n"
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int c = 0; c < suite.total_test_count(); ++c) {
            const ::testing::TestInfo& info = *suite.GetTestInfo(c);
            // Cases left out by a filter have should_run() false and are not reported as skipped.
            if (!info.should_run() || !info.result()->Skipped()) continue;
            lines.emplace_back("skipped case", std::string(suite.name()) + "." + info.name() + "\t" +
                                                   skipReason(*info.result()) + "\n");
        }
    }
    for (const std::string& weaker : g_weakerForms)
        lines.emplace_back("case run in a weaker form", weaker + "\n");
    // Returning before the fopen leaves no empty log behind when there is nothing to report.
    if (lines.empty()) return;
    const char* logPath = std::getenv("VANTREL_SKIPPED_LOG");
    std::FILE* log = logPath && *logPath ? std::fopen(logPath, "a") : nullptr;
    for (const auto& [what, line] : lines) {
        std::printf("%s: %s", what, line.c_str());
        // One write a line, so that test processes side by side do not interleave their lines.
        if (log) {
            std::fputs(line.c_str(), log);
            std::fflush(log);
        }
    }
    std::fflush(stdout);
    if (log) std::fclose(log);
}

}  // namespace

int runTests() {
    const int result = RUN_ALL_TESTS();
    reportSkipped();
    // A failure keeps its own status: 1 with two skips stays 1, while 0 with one skip becomes 77.
    // Weaker forms alone leave 0.
    if (::testing::UnitTest::GetInstance()->skipped_test_count() == 0) return result;
    return result == 0 ? kSkippedExitCode : result;
}

void noteWeakerForm(const std::string& how) {
    const ::testing::TestInfo* running = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running case there is no name to file the note under, so it is dropped.
    if (how.empty() || !running) return;
    g_weakerForms.push_back(std::string(running->test_suite_name()) + "." + running->name() + "\t" +
                            "ran in a weaker form: " + oneLine(how));
}

}  // namespace vantrel::testing
