// The limits an engine process puts on itself before it reads a damaged disc: each is applied in
// a child of the test, which then tries to get past it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>

#include "shared/processLimits/ProcessLimits.h"

namespace {

constexpr std::size_t kGiB = std::size_t{1} << 30;

// Runs `body` in a child with the limits applied; the child's wait status.
int runLimited(const ProcessLimits& limits, const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        std::string error;
        if (!applyProcessLimits(limits, error)) _exit(100);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// 0 when a mapping of the size can be made, 1 when the address space is refused.
int mapBytes(std::size_t size) {
    void* block =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) return 1;
    munmap(block, size);
    return 0;
}

TEST(ProcessLimits, AddressSpaceGrowsOnlyByTheGivenAmount) {
    const ProcessLimits limits{.additionalBytes = 256u << 20};
    struct Case {
        const char* what;
        ProcessLimits limits;
        std::size_t size;
        int expected;
    };
    const Case cases[] = {
        {"no limit", {}, 4 * kGiB, 0},
        {"within the limit", limits, 64u << 20, 0},
        {"beyond the limit", limits, 4 * kGiB, 1},
    };
    for (const Case& c : cases) {
        const int status = runLimited(c.limits, [&] { return mapBytes(c.size); });
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), c.expected) << c.what;
    }
}

TEST(ProcessLimits, TimeLimitsEndTheProcess) {
    struct Case {
        const char* what;
        ProcessLimits limits;
        std::function<int()> body;
        int signal;
    };
    const Case cases[] = {
        {"a wait that never ends", {.seconds = 1}, [] { return pause(); }, SIGALRM},
        {"an endless loop",
         {.processorSeconds = 1},
         [] {
             std::atomic<unsigned long> spins{0};
             for (;;) spins.fetch_add(1, std::memory_order_relaxed);
             return 0;
         },
         SIGXCPU},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const int status = runLimited(c.limits, c.body);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.what;
        EXPECT_EQ(WTERMSIG(status), c.signal) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << c.what;
    }
}

}  // namespace
