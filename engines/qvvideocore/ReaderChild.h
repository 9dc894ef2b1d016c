// One run of the reader child (see ReaderProtocol.h): its standard output kept (the title's
// facts), the last line of its standard error kept as the reason of a failure. May be waited for
// with a time limit and ended from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
class Task;
}

namespace qvvideocore {

class ReaderChild {
public:
    // `onEnd` is called on a thread of the child when it has ended.
    explicit ReaderChild(std::function<void()> onEnd = {});
    ~ReaderChild();
    ReaderChild(const ReaderChild&) = delete;
    ReaderChild& operator=(const ReaderChild&) = delete;

    // False when the program cannot be started; lastError() then says why.
    bool start(const std::string& program, const std::vector<std::string>& arguments);
    // True when the child has ended within the time.
    bool waitFor(std::chrono::milliseconds time);
    void kill();
    // Kills the child unless it has ended already, and waits until its end is known: a child that
    // had exited by itself keeps its own status, even when its end was not noticed yet.
    void end();

    // The exit status; -1 when a signal ended the child. Valid once it has ended.
    int status() const;
    std::string output() const;
    std::string lastError() const;

private:
    std::unique_ptr<platform::Task> task_;
    std::function<void()> onEnd_;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    bool launched_ = false;
    bool hasEnded_ = false;
    int status_ = -1;
    std::string output_;
    std::string lastError_;
};

}  // namespace qvvideocore
