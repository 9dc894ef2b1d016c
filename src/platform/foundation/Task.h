// platform::Task: a child process, by default with its standard input, output and error connected
// to pipes. Output arrives line by line on a reader thread; a waiter thread reaps the child, so a
// task never leaves a zombie. Destroying a running task kills it, unless it was detached.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Task {
public:
    enum class TerminationReason { Exit, UncaughtSignal };

    // Where one of the child's standard streams leads.
    struct Stream {
        enum class Kind { Pipe, NullDevice, Inherited, File, StandardOutput };
        Kind kind = Kind::Pipe;
        std::string path;  // of Kind::File

        // Input through writeToStandardInput, output to the handlers: the default.
        static Stream pipe() { return {}; }
        static Stream nullDevice() { return {Kind::NullDevice, {}}; }
        // The same stream as this process's.
        static Stream inherited() { return {Kind::Inherited, {}}; }
        // Input is read from the file; output replaces its contents (made with mode 0644).
        static Stream file(std::string path) { return {Kind::File, std::move(path)}; }
        // Standard error only: into standard output, in the order written.
        static Stream standardOutput() { return {Kind::StandardOutput, {}}; }
    };

    Task();
    ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Settings take effect at launch.
    void setLaunchPath(std::string path);
    const std::string& launchPath() const;
    void setArguments(std::vector<std::string> arguments);
    const std::vector<std::string>& arguments() const;
    // A launch path without a slash is then looked up in this process's PATH, as a shell does.
    void setSearchesPath(bool searches);
    void setCurrentDirectoryPath(std::string path);
    // Variables added to (or replacing those of) this process's environment.
    void setEnvironment(std::map<std::string, std::string> additions);
    // Called on the reader thread, one call at a time, for each line without its line feed; a
    // last line without a line feed is delivered too. With no handler the output is discarded.
    void setOutputLineHandler(std::function<void(const std::string& line, bool isError)> handler);
    // Called on the reader thread with the output bytes as they arrive, before any line handler.
    void setOutputDataHandler(std::function<void(std::string_view bytes, bool isError)> handler);
    // A further pipe that the child writes to as `descriptor` (3 or above); what arrives there is
    // handed over line by line on the reader thread, like standard output.
    void addOutputDescriptor(int descriptor, std::function<void(const std::string& line)> handler);
    // Called once, on a thread of the task, when the process has ended and all of its output has
    // been handed over; with the values terminationStatus() and terminationReason() then give.
    void setTerminationHandler(std::function<void(int status, TerminationReason reason)> handler);

    void setStandardInput(Stream stream);
    void setStandardOutput(Stream stream);
    void setStandardError(Stream stream);
    // A session, and so a process group, of its own: the child outlives the terminal or desktop
    // session that started this process, and signals sent to our group miss it.
    void setStartsSession(bool starts);
    // Lets the process outlive this object: destroying it then neither kills the process nor drops
    // the handlers, and the process is still reaped when it ends.
    void detach();

    // False when the program cannot be started; launchError() then says why.
    bool launch();
    const std::string& launchError() const;
    int launchErrorNumber() const;  // the errno value behind launchError(); 0 after a launch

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
