// platform::Task: a child process with its standard input, output and error connected to pipes.
// Output arrives line by line on a reader thread; a waiter thread reaps the child, so a task
// never leaves a zombie. Destroying a running task kills it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Task {
public:
    enum class TerminationReason { Exit, UncaughtSignal };

    Task();
    ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Settings take effect at launch.
    void setLaunchPath(std::string path);
    const std::string& launchPath() const;
    void setArguments(std::vector<std::string> arguments);
    const std::vector<std::string>& arguments() const;
    void setCurrentDirectoryPath(std::string path);
    // Variables added to (or replacing those of) this process's environment.
    void setEnvironment(std::map<std::string, std::string> additions);
    // Called on the reader thread, one call at a time, for each line without its line feed; a
    // last line without a line feed is delivered too. With no handler the output is discarded.
    void setOutputLineHandler(std::function<void(const std::string& line, bool isError)> handler);

    // False when the program cannot be started; launchError() then says why.
    bool launch();
    const std::string& launchError() const;

    // Returns once the process has ended and all of its output has been handed to the handler.
    void waitUntilExit();
    bool isRunning() const;
    void terminate();  // SIGTERM
    void kill();       // SIGKILL
    void interrupt();  // SIGINT

    int processIdentifier() const;  // 0 before launch
    // The exit code, or the signal number when a signal ended the process; -1 until it has ended.
    int terminationStatus() const;
    TerminationReason terminationReason() const;
    int terminationSignal() const;  // 0 unless a signal ended the process

    // Blocks while the pipe is full. False once the process no longer reads its input.
    bool writeToStandardInput(std::string_view bytes);
    void closeStandardInput();

    // Runs a program to its end, with an empty input; collects its standard output when asked.
    // Returns the termination status, or -1 when the program cannot be started.
    static int run(const std::string& path, const std::vector<std::string>& arguments,
                   std::string* output = nullptr);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform
