// The test runs' own processor holding (support/HeldProcessors.h): a case that widens its thread
// stays among the processors the run was given, as `taskset -c 6,7 scripts/test` gives them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/HeldProcessors.h"

namespace {

using vantrel::testing::HeldProcessors;
using vantrel::testing::kRunProcessorsVariable;

std::vector<int> processorsOf(const cpu_set_t& set) {
    std::vector<int> list;
    for (int processor = 0; processor < CPU_SETSIZE; ++processor)
        if (CPU_ISSET(processor, &set)) list.push_back(processor);
    return list;
}

std::vector<int> threadProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    return processorsOf(set);
}

// Names the run's processors for the length of a case, and puts back what was noted before.
class RunProcessorsNamed {
public:
    explicit RunProcessorsNamed(const std::string& list) {
        if (const char* noted = std::getenv(kRunProcessorsVariable)) before_ = noted;
        setenv(kRunProcessorsVariable, list.c_str(), 1);
    }
    ~RunProcessorsNamed() {
        if (before_) setenv(kRunProcessorsVariable, before_->c_str(), 1);
        else unsetenv(kRunProcessorsVariable);
    }

private:
    std::optional<std::string> before_;
};

TEST(HeldProcessors, AThreadWidensOnlyWithinTheProcessorsTheRunWasGiven) {
    const std::vector<int> run = processorsOf(vantrel::testing::runProcessors());
    if (run.size() < 2) GTEST_SKIP() << "the run was given one processor: no later one to be held to";
    const std::vector<int> before = threadProcessors();
    {
        // As a run under taskset -c N of this machine's last usable processor alone.
        const RunProcessorsNamed last(std::to_string(run.back()));
        const HeldProcessors held(4);
        EXPECT_EQ(held.count(), 1);
        EXPECT_EQ(threadProcessors(), std::vector<int>{run.back()});
    }
    EXPECT_EQ(threadProcessors(), before) << "the thread's own processors are given back";
    {
        const HeldProcessors held(2);
        EXPECT_EQ(held.count(), 2);
        EXPECT_EQ(threadProcessors(), (std::vector<int>{run[0], run[1]}));
    }
    EXPECT_EQ(threadProcessors(), before);
}

}  // namespace
