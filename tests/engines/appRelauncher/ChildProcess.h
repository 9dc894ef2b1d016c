// A process the test starts and always ends: a test that fails half way leaves no sleeper behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class ChildProcess {
public:
    // Starts the program with the arguments; its standard error goes to, and its standard input
    // comes from, the files that are named.
    explicit ChildProcess(const std::vector<std::string>& argv, const std::string& stderrPath = {},
                          const std::string& stdinPath = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Kills it without collecting it: it stays a zombie until waitForExit.
    void killNow();
    // The exit status once it has ended and been collected, or nothing when the time ran out; the
    // status of a killed process is 128 + the signal.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);
    bool isRunning();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Polls for the file until it exists or the time runs out.
bool waitForFile(const std::string& path, std::chrono::milliseconds limit);
