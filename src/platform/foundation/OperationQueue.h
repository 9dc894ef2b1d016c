// platform::OperationQueue: runs work on its own threads, at most N operations at a time, in the
// order added. With a width of 1 it is a serial queue.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

class OperationQueue {
public:
    // A width below 1 means one per processor.
    explicit OperationQueue(int maxConcurrentOperationCount = 1);
    // Drops the operations not yet started and waits for the running ones.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void addOperation(std::function<void()> operation);
    // Must not be called from one of this queue's own operations.
    void waitUntilAllOperationsAreFinished();
    // Drops the operations not yet started; running ones go on to their end.
    void cancelAllOperations();
    // From now on the application's end (ApplicationWillTerminateNotification) drops the operations
    // not yet started and waits for the running ones, so that none of them works on while the
    // application object is taken down.
    void finishBeforeApplicationEnds();
    // Operations queued or running.
    std::size_t operationCount() const;

    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
