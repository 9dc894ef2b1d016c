/*
 * Drives RunLoop from the main thread, from live workers and from threads that are ending, then
 * repeats the timer checks under a VirtualClock. Posted work runs when the owning thread spins its
 * loop with runUntil or runFor, or when the virtual clock advances, so a test that waits for
 * main-loop work must spin before it checks. The tests share the single main loop, and their
 * callbacks capture locals by reference, so a timer has to fire or be cancelled before its test
 * returns. Flags that cross threads are atomics.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

using platform::RunLoop;
using platform::TimerId;

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time during a test cannot distort the measured
// delay.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(RunLoop, WorkFromAWorkerRunsOnTheMainThread) {
    RunLoop& main = RunLoop::main();
    ASSERT_TRUE(RunLoop::isMainThread());
    ASSERT_TRUE(main.isCurrent());
    EXPECT_EQ(&RunLoop::current(), &main);

    // order++ yields 0 only the first time, so a second run of the posted block would turn
    // ranOnMain back to false.
    std::atomic<int> order{0};
    std::atomic<bool> ranOnMain{false}, waitedValueSeen{false}, workerDone{false};
    std::thread worker([&] {
        EXPECT_FALSE(RunLoop::isMainThread());
        EXPECT_FALSE(RunLoop::main().isCurrent());
        RunLoop::main().perform([&] { ranOnMain = RunLoop::isMainThread() && order++ == 0; });
        int value = 0;
        // The call blocks until the block has run, so a plain int on the worker's stack is enough.
        // Of the results, 42 means the main thread, -1 the wrong thread and 0 that the block never
        // ran.
        RunLoop::main().performAndWait([&] { value = RunLoop::isMainThread() ? 42 : -1; });
        waitedValueSeen = value == 42;
        // An exception thrown by the work reaches the thread that waited for it.
        EXPECT_THROW(RunLoop::main().performAndWait([] { throw std::runtime_error("bad"); }),
                     std::runtime_error);
        workerDone = true;
    });
    // Spin before joining: the worker blocks in performAndWait until this loop runs its work, so
    // joining first would deadlock. The 10 second limit turns a stuck worker into a failure.
    EXPECT_TRUE(main.runUntil([&] { return workerDone.load(); }, 10));
    worker.join();
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(waitedValueSeen);

    // On its own thread it runs inline instead of waiting for itself.
    bool inlineRan = false;
    // Nothing else spins the main loop here, so queueing the block and waiting for it would never
    // end.
    main.performAndWait([&] { inlineRan = true; });
    EXPECT_TRUE(inlineRan);
}

TEST(RunLoop, DelayedWorkRunsAfterTheDelayUnlessCancelled) {
    RunLoop& main = RunLoop::main();
    // Taken before scheduling, so the measured time includes the whole delay and the check against
    // 0.03 needs no tolerance.
    const auto start = Clock::now();
    std::optional<double> firedAfter;
    bool cancelledRan = false;
    main.performAfterDelay(0.03, [&] { firedAfter = secondsSince(start); });
    // Due at 0.01, well before the 0.03 timer that ends the wait below, so a failed cancel would
    // have time to show.
    const TimerId doomed = main.performAfterDelay(0.01, [&] { cancelledRan = true; });
    main.cancel(doomed);

    // Scheduled and cancelled from another thread as well.
    std::atomic<bool> fromWorkerRan{false}, fromWorkerCancelledRan{false};
    // Joined before the main loop spins, so the second timer is cancelled before it has any chance
    // to fire.
    std::thread([&] {
        RunLoop::main().performAfterDelay(0.01, [&] { fromWorkerRan = RunLoop::isMainThread(); });
        const TimerId t = RunLoop::main().performAfterDelay(0.01, [&] { fromWorkerCancelledRan = true; });
        RunLoop::main().cancel(t);
    }).join();

    EXPECT_TRUE(main.runUntil([&] { return firedAfter.has_value() && fromWorkerRan; }, 5));
    EXPECT_GE(*firedAfter, 0.03);
    // Absence can only be checked after giving a wrongly kept timer time to fire, hence the extra
    // spin.
    main.runFor(0.03);
    EXPECT_FALSE(cancelledRan);
    EXPECT_FALSE(fromWorkerCancelledRan);
    main.cancel(doomed);  // twice is harmless
}

TEST(RunLoop, RepeatingTimerStopsWhenCancelled) {
    RunLoop& main = RunLoop::main();
    int ticks = 0;
    const TimerId timer = main.scheduleRepeatingTimer(0.005, [&] { ++ticks; });
    ASSERT_TRUE(main.runUntil([&] { return ticks >= 3; }, 5));
    main.cancel(timer);
    // Compared with a snapshot, not with 3, because the count may have gone past 3 by the time the
    // wait ends. The 0.04 seconds that follow would hold about eight more periods of 0.005.
    const int atCancel = ticks;
    main.runFor(0.04);
    EXPECT_EQ(ticks, atCancel);

    // A timer may cancel itself from its own callback.
    int selfTicks = 0;
    // Declared before the timer because the callback captures it by reference. The id is assigned
    // before the loop spins, so the callback sees the real id, whereas a copy taken in the lambda
    // would still be 0.
    TimerId self = 0;
    self = main.scheduleRepeatingTimer(0.002, [&] {
        if (++selfTicks == 2) main.cancel(self);
    });
    ASSERT_TRUE(main.runUntil([&] { return selfTicks >= 2; }, 5));
    // Ten more periods of 0.002, enough for a timer that survived its own cancel to raise the
    // count above 2.
    main.runFor(0.02);
    EXPECT_EQ(selfTicks, 2);
}

TEST(RunLoop, RunUntilADateWaitsUntilThen) {
    RunLoop& main = RunLoop::main();
    const auto start = Clock::now();
    // Date is built from seconds since the system clock's epoch, while the elapsed time is
    // measured on the steady clock. The lower bound of 0.045 for a wait of 0.05 leaves room for
    // small differences between the two.
    const std::chrono::duration<double> now = std::chrono::system_clock::now().time_since_epoch();
    main.runUntil(platform::Date{now.count() + 0.05});
    const double elapsed = secondsSince(start);
    EXPECT_GE(elapsed, 0.045);
    EXPECT_LT(elapsed, 2.0);

    // A date in the past still lets queued work run, and returns at once.
    bool ran = false;
    main.perform([&] { ran = true; });
    main.runUntil(platform::Date{0});
    EXPECT_TRUE(ran);

    // A condition that never holds makes runUntil return false once its time limit has passed.
    EXPECT_FALSE(main.runUntil([] { return false; }, 0.02));
}

TEST(RunLoop, WorkerThreadLoopRunsTimersAndEndsSafely) {
    std::optional<RunLoop> workerLoop;
    std::atomic<bool> loopReady{false}, stop{false}, timerOnWorker{false};
    std::thread worker([&] {
        RunLoop& loop = RunLoop::current();
        EXPECT_NE(&loop, &RunLoop::main());
        // Keeps a copy of the loop object outside the worker, which the test still uses after that
        // thread has ended. It is stored before loopReady is set, so the main thread may read it
        // as soon as it sees the flag.
        workerLoop.emplace(loop);
        loop.performAfterDelay(0.005, [&] { timerOnWorker = loop.isCurrent(); });
        loopReady = true;
        loop.runUntil([&] { return stop.load(); }, 10);
    });
    while (!loopReady) std::this_thread::yield();

    std::atomic<bool> performed{false};
    workerLoop->performAndWait([&] { performed = workerLoop->isCurrent(); });
    EXPECT_TRUE(performed);
    // Let the worker's run end only after its timer has fired.
    while (!stop) {
        // The stop flag is set by work on the worker's own loop, so the loop is active when its
        // condition changes. A post that runs before the timer has fired does nothing, and another
        // follows 2 ms later.
        workerLoop->perform([&] {
            if (timerOnWorker) stop = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    worker.join();
    EXPECT_TRUE(timerOnWorker);

    // The thread is gone: its loop drops work instead of crashing or blocking.
    bool ranAfterEnd = false;
    workerLoop->perform([&] { ranAfterEnd = true; });
    workerLoop->performAndWait([&] { ranAfterEnd = true; });
    // An id of 0 reports that no timer was scheduled.
    EXPECT_EQ(workerLoop->performAfterDelay(0.001, [&] { ranAfterEnd = true; }), 0u);
    EXPECT_FALSE(ranAfterEnd);
}

TEST(RunLoop, WaitingOnALoopThatEndsWithoutRunningTheWorkReturns) {
    std::optional<RunLoop> workerLoop;
    std::atomic<bool> loopReady{false}, mayExit{false};
    // This thread takes its loop but never spins it, so work posted to it can only be dropped when
    // the thread ends.
    std::thread worker([&] {
        workerLoop.emplace(RunLoop::current());
        loopReady = true;
        while (!mayExit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!loopReady) std::this_thread::yield();

    std::atomic<bool> ran{false}, returned{false};
    // The wait needs its own thread, because the main thread must stay free to let the worker
    // exit.
    std::thread waiter([&] {
        workerLoop->performAndWait([&] { ran = true; });
        returned = true;
    });
    // Gives the waiter time to queue its block and start waiting while the loop still exists,
    // which is the case under test.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    mayExit = true;
    worker.join();
    waiter.join();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(ran);
}

// Like a network request that ends its status timer when it goes: its last owner may be a timer
// or queued work that the loop drops as its thread ends.
struct TimerOwner {
    TimerOwner(RunLoop l, std::shared_ptr<std::atomic<int>> counter) : loop(l), destroyed(std::move(counter)) {}
    // Calls back into the loop while the loop is dropping the callback that owned this object, so
    // the loop must not hold anything these calls need while it destroys callbacks. The counter
    // goes up last and so counts only destructors that got through every call.
    ~TimerOwner() {
        loop.cancel(timer);
        loop.cancel(loop.performAfterDelay(1, [] {}));
        loop.perform([] {});
        ++*destroyed;
    }
    RunLoop loop;
    TimerId timer = 0;
    std::shared_ptr<std::atomic<int>> destroyed;
};

TEST(RunLoop, WorkDroppedAsAThreadEndsMayUseItsLoop) {
    constexpr int kThreads = 200;
    auto destroyed = std::make_shared<std::atomic<int>>(0);
    // The promise and the counter are shared and captured by value, because the detached thread
    // may outlive this test if the wait below times out.
    auto ended = std::make_shared<std::promise<void>>();
    auto allEnded = ended->get_future();
    // Detached, so that a loop waiting on itself fails the test instead of hanging it.
    std::thread([destroyed, ended] {
        for (int i = 0; i < kThreads; ++i) {
            std::thread([&] {
                RunLoop& loop = RunLoop::current();
                auto heldByTimer = std::make_shared<TimerOwner>(loop, destroyed);
                // The callback holds the owner and the owner holds the timer's id. Once the local
                // pointer goes, the loop is the last owner, so the destructor runs as the loop
                // drops the timer.
                heldByTimer->timer = loop.scheduleRepeatingTimer(60, [heldByTimer] {});
                auto heldByWork = std::make_shared<TimerOwner>(loop, destroyed);
                // Both owners name the same timer, so it is cancelled twice during the teardown.
                heldByWork->timer = heldByTimer->timer;
                loop.perform([heldByWork] {});
                // The thread ends without running its loop: both owners go with the loop.
            }).join();
        }
        ended->set_value();
    }).detach();
    ASSERT_EQ(allEnded.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "a thread's loop waited on itself while ending (" << *destroyed << " owners went)";
    // Each of the 200 threads leaves one owner in a timer and one in queued work, so 400
    // destructors must have finished.
    EXPECT_EQ(*destroyed, 2 * kThreads);
}

TEST(VirtualClock, FiresDueWorkInOrderWithoutWaiting) {
    RunLoop& main = RunLoop::main();
    const auto realStart = Clock::now();
    // Constructing the clock installs it as RunLoop::clock() until it is destroyed.
    platform::VirtualClock clock;
    EXPECT_EQ(&RunLoop::clock(), &clock);
    const double t0 = clock.now();

    std::vector<std::string> order;
    // Builds a callback that logs its label with the virtual time since t0, so one list checks
    // both order and firing time.
    auto at = [&](const char* what) {
        return
            [&order, &clock, t0, what] { order.push_back(fmt::format("{}@{:.2f}", what, clock.now() - t0)); };
    };
    main.performAfterDelay(0.5, at("half"));
    main.performAfterDelay(0.1, at("tenth"));
    main.performAfterDelay(0.1, at("tenth-again"));  // same moment: scheduling order
    const TimerId cancelled = main.performAfterDelay(0.2, at("cancelled"));
    main.cancel(cancelled);
    int ticks = 0;
    // The first tick is due at 0.25, so the advance to 0.20 must leave the count at 0.
    const TimerId ticker = main.scheduleRepeatingTimer(0.25, [&] { ++ticks; });
    // Work a timer schedules inside the interval runs in the same advance.
    main.performAfterDelay(0.3, [&] { main.performAfterDelay(0.1, at("nested")); });
    main.perform(at("queued"));

    clock.advance(0.2);
    EXPECT_EQ(order, (std::vector<std::string>{"queued@0.00", "tenth@0.10", "tenth-again@0.10"}));
    EXPECT_EQ(ticks, 0);
    // The clock ends exactly at the requested time, although the last timer to fire was due at
    // 0.1.
    EXPECT_DOUBLE_EQ(clock.now() - t0, 0.2);

    // Moves from 0.2 to 1.0. A timer due exactly at the end of the interval still fires, which
    // gives the fourth tick.
    clock.advance(0.8);
    EXPECT_EQ(order, (std::vector<std::string>{"queued@0.00", "tenth@0.10", "tenth-again@0.10", "nested@0.40",
                                               "half@0.50"}));
    EXPECT_EQ(ticks, 4);  // 0.25, 0.5, 0.75, 1.0
    main.cancel(ticker);
    clock.advance(1);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(clock.pendingTimers(), 0u);

    // Spinning the main loop for a while moves virtual time instead of real time.
    bool spun = false;
    main.performAfterDelay(30, [&] { spun = true; });
    main.runFor(30);
    EXPECT_TRUE(spun);
    EXPECT_LT(secondsSince(realStart), 5.0);

    // Only one virtual clock may exist at a time, and the first is still alive here.
    EXPECT_THROW(platform::VirtualClock second, std::logic_error);
}

TEST(VirtualClock, TimersFromOtherThreadsWaitForItAndLeftoversAreCancelled) {
    RunLoop& main = RunLoop::main();
    // Declared outside the clock's scope, so the callback would still write to a live variable if
    // it ran after the clock was gone.
    bool leftoverRan = false;
    std::atomic<bool> fromWorkerRan{false};
    {
        platform::VirtualClock clock;
        std::thread([&] {
            RunLoop::main().performAfterDelay(1, [&] { fromWorkerRan = RunLoop::isMainThread(); });
        }).join();
        // The worker's timer is due one virtual second after it was set, so half a second is too
        // early and the second half reaches it exactly.
        clock.advance(0.5);
        EXPECT_FALSE(fromWorkerRan);
        clock.advance(0.5);
        EXPECT_TRUE(fromWorkerRan);

        main.performAfterDelay(0.01, [&] { leftoverRan = true; });
        EXPECT_EQ(clock.pendingTimers(), 1u);
    }
    // Back on real time: the leftover timer is gone, and new timers use real time again.
    bool realRan = false;
    main.performAfterDelay(0.005, [&] { realRan = true; });
    EXPECT_TRUE(main.runUntil([&] { return realRan; }, 5));
    // Longer than the leftover's delay of 0.01, so it would have fired by now had it moved over to
    // real time.
    main.runFor(0.03);
    EXPECT_FALSE(leftoverRan);
}

}  // namespace
