/*
 * Tests the limits an operation queue keeps on how many operations run at once, and what becomes
 * of running and waiting ones on cancel, destruction and application end. Operations report
 * through atomics, and a Gate holds them in the running state while the test looks at the queue.
 * Most tests first wait until an operation has really started, because one still waiting is
 * dropped rather than finished. The last test leaves queues aside and checks that an application's
 * end is announced once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/CoreApplication.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"

using platform::OperationQueue;

namespace {

// Holds operations until opened, so a test controls what is running.
class Gate {
public:
    // The flag changes under the mutex, so a thread in pass that has just found it false cannot
    // miss the wake-up. The gate does not close again.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void pass() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Polls each millisecond and gives up after ten seconds, so a condition that does not come true
// fails the check instead of hanging it.
template <typename Pred>
bool waitFor(Pred pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(OperationQueue, NeverRunsMoreThanItsWidthAndUsesAllOfIt) {
    for (int width : {1, 3}) {
        OperationQueue queue(width);
        std::atomic<int> running{0}, peak{0}, done{0};
        for (int i = 0; i < 12; ++i)
            queue.addOperation([&] {
                const int now = ++running;
                int seen = peak.load();
                // Raises peak to now unless another thread has stored a higher value. A failed
                // exchange reloads seen, and the loop ends once seen is at least now.
                while (now > seen && !peak.compare_exchange_weak(seen, now)) {
                }
                // Stay long enough that the other slots fill up.
                waitFor([&] { return peak.load() >= width || done.load() > 0; });
                // Gives an operation beyond the width time to start and push peak too high.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                --running;
                ++done;
            });
        queue.waitUntilAllOperationsAreFinished();
        EXPECT_EQ(done.load(), 12);
        EXPECT_EQ(peak.load(), width);
        EXPECT_EQ(queue.operationCount(), 0u);
    }
}

TEST(OperationQueue, SerialQueueKeepsOrderAndWidthCanChange) {
    OperationQueue queue(1);
    // Needs no lock: at width 1 the operations do not overlap, and the vector is read after the
    // wait.
    std::vector<int> order;
    for (int i = 0; i < 20; ++i) queue.addOperation([&order, i] { order.push_back(i); });
    queue.waitUntilAllOperationsAreFinished();
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[i] = i;
    EXPECT_EQ(order, expected);

    // Widening lets held operations run side by side.
    Gate gate;
    std::atomic<int> started{0};
    for (int i = 0; i < 2; ++i)
        queue.addOperation([&] {
            ++started;
            gate.pass();
        });
    ASSERT_TRUE(waitFor([&] { return started.load() == 1; }));
    // The first operation holds the only slot at the gate. Raising the width has to start the
    // second one by itself, as nothing more is added to the queue.
    queue.setMaxConcurrentOperationCount(2);
    EXPECT_EQ(queue.maxConcurrentOperationCount(), 2);
    EXPECT_TRUE(waitFor([&] { return started.load() == 2; }));
    gate.open();
    queue.waitUntilAllOperationsAreFinished();
}

TEST(OperationQueue, CancelDropsQueuedButNotRunningOperations) {
    OperationQueue queue(1);
    Gate gate;
    std::atomic<bool> firstStarted{false}, firstFinished{false};
    std::atomic<int> othersRan{0};
    queue.addOperation([&] {
        firstStarted = true;
        gate.pass();
        firstFinished = true;
    });
    for (int i = 0; i < 3; ++i) queue.addOperation([&] { ++othersRan; });
    ASSERT_TRUE(waitFor([&] { return firstStarted.load(); }));
    // The count covers the running operation and the three waiting ones, 1 + 3 = 4. Cancelling
    // leaves 1, since the running one cannot end before the gate opens.
    EXPECT_EQ(queue.operationCount(), 4u);

    queue.cancelAllOperations();
    EXPECT_EQ(queue.operationCount(), 1u);
    gate.open();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(firstFinished);
    EXPECT_EQ(othersRan.load(), 0);

    // The queue still works afterwards, and an exception in an operation does not stop it.
    queue.addOperation([] { throw std::runtime_error("broken operation"); });
    queue.addOperation([&] { ++othersRan; });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(othersRan.load(), 1);
}

TEST(OperationQueue, DestructionWaitsForRunningAndDropsQueued) {
    Gate gate;
    std::atomic<bool> started{false}, finished{false};
    std::atomic<int> queuedRan{0};
    // Lives outside the block so that it can be joined after the queue is gone.
    std::thread opener;
    {
        OperationQueue queue(1);
        queue.addOperation([&] {
            started = true;
            gate.pass();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
        });
        for (int i = 0; i < 3; ++i) queue.addOperation([&] { ++queuedRan; });
        ASSERT_TRUE(waitFor([&] { return started.load(); }));
        // The queue's destructor blocks this thread until the held operation ends, so another
        // thread has to open the gate.
        opener = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            gate.open();
        });
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(queuedRan.load(), 0);
    opener.join();
}

}  // namespace

TEST(OperationQueue, TheApplicationsEndDropsWaitingWorkAndWaitsForRunningWork) {
    OperationQueue queue(1);
    // Ties the queue to the termination notification posted below.
    queue.finishBeforeApplicationEnds();
    std::atomic<bool> started{false}, finished{false}, waitingRan{false};
    queue.addOperation([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        finished = true;
    });
    queue.addOperation([&] { waitingRan = true; });
    ASSERT_TRUE(waitFor([&] { return started.load(); }));

    // The post returns once its observers have run, so the checks after it need no further wait.
    // The 200 ms keep the first operation running when it arrives.
    platform::NotificationCenter::defaultCenter().post(platform::ApplicationWillTerminateNotification);
    EXPECT_TRUE(finished) << "the end was told while an operation still ran";
    EXPECT_EQ(queue.operationCount(), 0u);
    EXPECT_FALSE(waitingRan);
}

TEST(CoreApplication, EndingWithoutAnEventLoopStillTellsObserversOnce) {
    int told = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ApplicationWillTerminateNotification, nullptr,
        [&](const platform::Notification&) { ++told; });
    {
        int argc = 1;
        char name[] = "test";
        char* argv[] = {name, nullptr};
        // Created and destroyed without an event loop being run.
        platform::CoreApplication app(argc, argv);
    }
    // The default center outlives this test, and the callback refers to the local told.
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(told, 1);
}
