// The threads that fetch the update list. Quitting never waits long for one: at the program's end
// every fetch is cancelled, the end waits a moment at most for them, and from then on no thread
// hands anything to the main thread, whose run loop is going away.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>

namespace DNUpdateCheckThreads {

// Runs the work on a thread of its own; nothing once the program is ending.
void start(std::function<void()> work);
// Hands the step to the main thread's run loop unless the program is ending; false then.
bool deliver(std::function<void()> step);
// Set once the program is ending: a fetch given it stops early.
const std::atomic<bool>& ending();
// Cancels the fetches and waits up to the limit for their threads to end. Also run at exit.
void endAll(std::chrono::milliseconds limit);

}  // namespace DNUpdateCheckThreads
