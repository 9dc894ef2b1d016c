// QVPlayerProcess: one run of the player program (Contents/fws/QVPlayer) for a preview driver.
// Its output lines and its end reach the driver on the main thread, the lines before the end, and
// nothing reaches it once this object is gone. Ending it ends only this process, by its id.
// Made, used and destroyed on the main thread; destroying a running one kills the player.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Task;
}

// The player program inside the bundle (Contents/fws/QVPlayer).
std::string QVPlayerProgramPath();
// A number written as a player argument, in printf's `format`.
std::string QVPlayerNumber(const char* format, double value);

class QVPlayerProcess {
public:
    using LineHandler = std::function<void(const std::string& line)>;
    // The exit code (when `exited`) or the signal that ended the player.
    using EndHandler = std::function<void(int status, bool exited)>;

    QVPlayerProcess(LineHandler line, EndHandler end);
    ~QVPlayerProcess();
    QVPlayerProcess(const QVPlayerProcess&) = delete;
    QVPlayerProcess& operator=(const QVPlayerProcess&) = delete;

    // False when the program cannot be started; launchError() says why.
    bool launch(const std::string& path, const std::vector<std::string>& arguments,
                const std::string& folder);
    std::string launchError() const;
    bool isRunning() const;
    // 0 when no player runs.
    int processIdentifier() const;
    // Dropped when no player runs; a player that stopped reading is ignored.
    void send(const std::string& command);
    // Asks the player to stop, without waiting: SIGTERM, on which it ends its run and lets its
    // memory go.
    void terminate();
    // Asks the player to stop (it ends its run and lets its memory go), kills it when it has not
    // within a second, and returns once it is gone. The end handler still follows, on the main
    // thread.
    void terminateAndWait();

private:
    struct Relay;
    std::shared_ptr<Relay> relay_;
    std::unique_ptr<platform::Task> task_;
};
