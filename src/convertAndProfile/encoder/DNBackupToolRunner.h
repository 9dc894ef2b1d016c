// Runs one of the backup tools of the bundle's fws folder as a child process to its end, reads
// every line the tool writes to its standard output, sends the manager's callback one started
// event when the tool's lines show that the backup has begun, and stops the tool on request. The
// tool's last line on its standard error is kept as its own words on why it failed.
//
// Threads: runTool blocks the conversion thread until the tool has ended; the output is read on
// the child's reader thread, which sends the started event. stopTool, and the readings of the
// subclasses, may come from any thread while it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"

namespace platform {
class Task;
}

// Results of runTool other than the tool's own exit status.
enum DNBackupToolResult : std::int32_t {
    DNBackupToolCannotStart = -2,
    DNBackupToolKilled = -3,   // a signal ended the tool without a stop being asked for
    DNBackupToolStopped = -4,  // a signal ended the tool after a stop was asked for
};

class DNBackupToolRunner {
public:
    virtual ~DNBackupToolRunner() = default;

    void setCallback(DNEngineEventCallback callback, void* context);
    void clearCallback();
    // Runs `tool` with the arguments, in `folder` when it is not empty; the tool's exit status
    // (0 success), or a DNBackupToolResult.
    std::int32_t runTool(const std::string& tool, const std::string& folder,
                         const std::vector<std::string>& arguments);
    // Ends the running tool (SIGTERM); a stop before the tool is started ends it as soon as it is.
    void stopTool();
    // A chunk of the tool's standard output as it arrived: every whole line in it is handled, and
    // a line cut at the chunk's end is completed by the next chunk.
    void onQVPlayerOutputChanged(std::string_view chunk);
    // The tool's words on why its last run failed; empty when it gave none.
    std::string lastError() const;

protected:
    // One line of the tool's output, without its line end; true when it shows the backup has
    // begun. Called on the reader thread, one line at a time.
    virtual bool takeLine(std::string_view line) = 0;
    // Called by runTool before the tool starts.
    virtual void resetReadings() = 0;

private:
    void sendStarted();

    std::mutex callbackLock_;
    DNEngineEventCallback callback_ = nullptr;
    void* context_ = nullptr;
    std::atomic<bool> hasSendMsg_{false};
    std::string pending_;  // reader thread only

    mutable std::mutex taskLock_;
    platform::Task* task_ = nullptr;  // the running tool, while runTool waits for it
    bool stopRequested_ = false;
    std::string lastError_;
};
