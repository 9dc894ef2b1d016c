#include "app/updates/DNUpdateCheckThreads.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/net/URLFetch.h"

namespace DNUpdateCheckThreads {

namespace {

std::mutex lock;
std::condition_variable finished;
int running = 0;  // guarded by lock
std::atomic<bool> endingFlag{false};

// Within the limit a quit is still quick; a fetch ends sooner when the server answers at all.
constexpr std::chrono::milliseconds kLimitAtExit{400};

void endAllAtExit() {
    endAll(kLimitAtExit);
}

}  // namespace

void start(std::function<void()> work) {
    {
        std::lock_guard guard(lock);
        if (endingFlag) return;
        ++running;
    }
    // Registered after the main run loop and the transfer library exist, so that it runs before
    // either is taken down at exit.
    static const bool registered = [] {
        platform::RunLoop::main();
        platform::net::prepareURLFetching();
        return std::atexit(endAllAtExit) == 0;
    }();
    (void)registered;
    std::thread([work = std::move(work)] {
        work();
        std::lock_guard guard(lock);
        --running;
        finished.notify_all();
    }).detach();
}

bool deliver(std::function<void()> step) {
    std::lock_guard guard(lock);
    if (endingFlag) return false;
    platform::RunLoop::main().perform(std::move(step));
    return true;
}

const std::atomic<bool>& ending() {
    return endingFlag;
}

void endAll(std::chrono::milliseconds limit) {
    std::unique_lock guard(lock);
    endingFlag = true;
    finished.wait_for(guard, limit, [] { return running == 0; });
}

}  // namespace DNUpdateCheckThreads
