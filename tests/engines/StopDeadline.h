// How late a stop may end on this machine now. A converter that heeds neither "q" nor a terminate
// is killed at the converter process's own limit after the stop; a thread of the engine acts then
// as soon as the machine lets it run. A watch in the same process measures how long the machine
// keeps a waiting thread from running meanwhile, and the engine's thread may be kept as long.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "ConverterProcess.h"

namespace enginetest {

class StallWatch {
public:
    StallWatch()
        : thread_([this] {
              auto last = std::chrono::steady_clock::now();
              while (!done_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  const auto now = std::chrono::steady_clock::now();
                  longest_ = std::max(longest_.load(), now - last);
                  last = now;
              }
          }) {}
    ~StallWatch() { stop(); }

    // The longest a wait of a millisecond took, up to now.
    std::chrono::steady_clock::duration stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        return longest_;
    }

private:
    std::atomic<bool> done_{false};
    std::atomic<std::chrono::steady_clock::duration> longest_{};
    std::thread thread_;
};

// The longest a stop may take, given the longest stall the watch saw (the engine waits twice) and
// what the caller measured of starting the converter, which takes more than ending one.
inline std::chrono::steady_clock::duration longestStop(std::chrono::steady_clock::duration longestStall,
                                                       std::chrono::steady_clock::duration startup) {
    return engine_process::ConverterProcess::kKillAfterStop + 2 * longestStall + startup;
}

}  // namespace enginetest
