// What a platform::Task shares with the two threads it starts for a child: the reader, which hands
// the child's output to the handlers, and the waiter, which reaps the child. Private to Task: the
// settings are used by the owning thread before launch; the rest is guarded as marked.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/foundation/Task.h"

namespace platform {

struct Task::State {
    struct ExtraOutput {
        int descriptor;
        std::function<void(const std::string&)> lineHandler;
    };
    // The reader's name for where output comes from: standard output, standard error, the extras.
    static constexpr int kStandardOutput = 0;
    static constexpr int kStandardError = 1;
    static constexpr int kFirstExtra = 2;
    struct ReadEnd {
        int fd;
        int channel;
    };

    // Settings.
    std::string launchPath;
    std::vector<std::string> arguments;
    std::string currentDirectory;
    std::map<std::string, std::string> environment;
    bool searchesPath = false;
    bool startsSession = false;
    bool detached = false;
    Stream streams[3];
    std::string launchError;
    int launchErrorNumber = 0;

    // Recursive so that a handler may replace itself; held during a call so that clearing the
    // handlers waits for a call in progress.
    std::recursive_mutex handlerMutex;
    std::function<void(const std::string&, bool)> lineHandler;
    std::function<void(std::string_view, bool)> dataHandler;
    std::function<void(int, TerminationReason)> terminationHandler;
    std::vector<ExtraOutput> extraOutputs;

    // Under `mutex`.
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool launched = false;
    pid_t pid = 0;
    bool reaped = false;
    bool outputDone = false;
    bool finished = false;
    int status = -1;
    TerminationReason reason = TerminationReason::Exit;
    int signal = 0;
    std::thread::id readerId;

    std::mutex stdinMutex;
    int stdinFd = -1;  // under stdinMutex
    int wakeFd = -1;   // written by the waiter once the child is reaped, so the reader drains
    std::thread reader;
    std::thread waiter;

    ~State();

    void clearHandlers();
    void sendSignal(int sig);

    static void readOutput(const std::shared_ptr<State>& self, std::vector<ReadEnd> ends, int wakeFd);
    static void awaitExit(const std::shared_ptr<State>& self, pid_t pid);

private:
    void deliverLine(int channel, const std::string& line);
    void deliver(int channel, std::string& buffer, const char* data, std::size_t size);
    void flush(int channel, std::string& buffer);
    // Runs the termination handler once both the process and its output have come to an end.
    void finishIfComplete();
};

void closeDescriptor(int& fd);

}  // namespace platform
