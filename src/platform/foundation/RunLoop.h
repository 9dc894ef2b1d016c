// platform::RunLoop: a thread's event loop. The main loop is the application's; any other thread
// gets its own through current() and runs it with runFor/runUntil. A RunLoop is a cheap handle:
// copies refer to the same loop, and using a copy after its thread has ended does nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/Forward.h"

namespace platform {

using TimerId = std::uint64_t;  // 0 = none

// Where the main loop's timers and delayed performs read the time: seconds on a steady scale.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

// A clock for tests. While one exists it replaces the main loop's clock: timers and delayed
// performs on the main loop wait for advance() instead of real time (runUntil with a predicate
// still waits in real time, for other threads). Make it on the main thread; making a second one
// while one exists throws std::logic_error. Main-loop timers still pending when it is destroyed
// are cancelled; timers started before it keep real time.
class VirtualClock : public Clock {
public:
    VirtualClock();
    ~VirtualClock() override;
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    double now() const override;
    // Moves time forward on the main thread, running work queued with perform() and then each
    // timer as it falls due, in order of due time (then of scheduling), with now() at that due
    // time. Work that the timers schedule within the interval runs too.
    void advance(double seconds);
    // Number of main-loop timers waiting for this clock.
    std::size_t pendingTimers() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

class RunLoop {
public:
    // The main thread's loop; needs the application (CoreApplication or the interface kit's).
    static RunLoop& main();
    // The calling thread's loop, made on first use.
    static RunLoop& current();
    static bool isMainThread();
    // The main loop's clock: the installed VirtualClock, else the steady system clock.
    static const Clock& clock();

    // Whether the calling thread is this loop's thread.
    bool isCurrent() const;

    // Queues fn to run on this loop's thread. Safe from any thread; dropped if the loop is gone.
    void perform(std::function<void()> fn);
    // Runs fn on this loop's thread and returns when it has run: inline when already there. An
    // exception thrown by fn is rethrown here. Returns at once if the loop ends before running fn.
    void performAndWait(std::function<void()> fn);

    TimerId performAfterDelay(double seconds, std::function<void()> fn);
    TimerId scheduleRepeatingTimer(double interval, std::function<void()> fn);
    // Once cancel returns, the timer's function is not started again.
    void cancel(TimerId timer);

    // These process the calling thread's events; call them on this loop's thread.
    // On the main loop under a VirtualClock, runFor runs queued work and advances the clock.
    void runUntil(const Date& date);
    void runFor(double seconds);
    // Returns whether the predicate became true before the timeout.
    bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds);

    struct Impl;
    explicit RunLoop(std::shared_ptr<Impl> impl);

private:
    TimerId addTimer(double seconds, bool repeating, std::function<void()> fn);

    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
