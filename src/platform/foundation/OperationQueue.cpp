#include "platform/foundation/OperationQueue.h"

#include <fmt/core.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Processors.h"

namespace platform {

namespace {

int widthFor(int count) {
    if (count >= 1) return count;
    return usableProcessorCount();
}

}  // namespace

struct OperationQueue::State {
    mutable std::mutex mutex;
    std::condition_variable workAvailable;     // waited on with mutex held
    std::condition_variable allDone;           // waited on with mutex held
    std::deque<std::function<void()>> queued;  // guarded by mutex
    std::vector<std::thread> workers;          // guarded by mutex
    int width = 1;                             // guarded by mutex
    int running = 0;                           // guarded by mutex
    int idleWorkers = 0;                       // guarded by mutex
    bool stopping = false;                     // guarded by mutex
    // The owner's thread: set once by finishBeforeApplicationEnds, read by the destructor.
    ObserverToken applicationEndObserver = 0;

    bool canStart() const { return !queued.empty() && running < width; }

    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            workAvailable.wait(lock, [&] { return stopping || canStart(); });
            if (stopping) return;
            auto operation = std::move(queued.front());
            queued.pop_front();
            --idleWorkers;
            ++running;
            lock.unlock();
            try {
                operation();
            } catch (const std::exception& e) {
                // A thrown exception would end the whole program from a worker thread.
                fmt::print(stderr, "OperationQueue: an operation failed: {}\n", e.what());
            } catch (...) {
                fmt::print(stderr, "OperationQueue: an operation failed\n");
            }
            operation = nullptr;  // release what it captured before counting it finished
            lock.lock();
            --running;
            ++idleWorkers;
            if (running == 0) allDone.notify_all();
            // A slot is free again; after a narrowing of the width an idle worker may be waiting.
            workAvailable.notify_one();
        }
    }

    // Called with the lock held: makes sure there is a worker for each slot that has work. A new
    // worker counts as idle from the start, so quick successive calls do not overshoot.
    void ensureWorkers() {
        const int wanted = std::min<int>(width - running, static_cast<int>(queued.size()));
        while (idleWorkers < wanted) {
            ++idleWorkers;
            workers.emplace_back([this] { work(); });
        }
    }
};

OperationQueue::OperationQueue(int maxConcurrentOperationCount) : state_(std::make_unique<State>()) {
    state_->width = widthFor(maxConcurrentOperationCount);
}

OperationQueue::~OperationQueue() {
    if (state_->applicationEndObserver) {
        NotificationCenter::defaultCenter().removeObserver(state_->applicationEndObserver);
    }
    std::deque<std::function<void()>> dropped;
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped.swap(state_->queued);
        workers.swap(state_->workers);
    }
    state_->workAvailable.notify_all();
    // Workers leave when idle; running operations end first.
    for (auto& t : workers) t.join();
}

void OperationQueue::addOperation(std::function<void()> operation) {
    if (!operation) return;
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) return;  // added by a running operation while the queue is going away
    state_->queued.push_back(std::move(operation));
    state_->ensureWorkers();
    state_->workAvailable.notify_one();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(state_->mutex);
    state_->allDone.wait(lock, [&] { return state_->running == 0 && state_->queued.empty(); });
}

void OperationQueue::cancelAllOperations() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(state_->mutex);
        dropped.swap(state_->queued);
        if (state_->running == 0) state_->allDone.notify_all();
    }
    // `dropped` is destroyed here, outside the lock, in case what it captured touches the queue.
}

void OperationQueue::finishBeforeApplicationEnds() {
    if (state_->applicationEndObserver) return;
    state_->applicationEndObserver = NotificationCenter::defaultCenter().addObserver(
        ApplicationWillTerminateNotification, nullptr, [this](const Notification&) {
            cancelAllOperations();
            waitUntilAllOperationsAreFinished();
        });
}

std::size_t OperationQueue::operationCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->queued.size() + static_cast<std::size_t>(state_->running);
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->width;
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    std::lock_guard lock(state_->mutex);
    state_->width = widthFor(count);
    state_->ensureWorkers();
    state_->workAvailable.notify_all();
}

}  // namespace platform
