// The program's log: one plain-text file per run in the support folder, one stamped line per
// DNLog call. DNLog and DNLogRaw may be called from any thread; they serialise on the shared
// logger's lock so that records never interleave. The first call opens the file (moving the
// previous run's log into the private temporary folder); the stream closes when the
// application is about to terminate, after which logging writes nothing.
#pragma once

#include <mutex>
#include <string>

#include "platform/foundation/NotificationCenter.h"

class DNLogger {
public:
    // The process-wide logger, made on first use (once, whatever the number of threads asking).
    static DNLogger& shareRoughLog();

    DNLogger();
    ~DNLogger();
    DNLogger(const DNLogger&) = delete;
    DNLogger& operator=(const DNLogger&) = delete;

    // Moves an earlier log at the path into the private temporary folder, then opens the path.
    // Without a usable (absolute) folder the earlier log stays at the path and the new run follows it.
    void openLogFile(const std::string& logPath);
    void openLogFile(const std::string& logPath, const std::string& savedCopyFolder);
    // Stores the path; opens the file in append mode when no stream is open, then writes the header.
    void setRoughLogFile(const std::string& path);
    // Formats and writes the message unchanged, without taking the lock.
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes the UTF-8 bytes of the text to the stream; nothing when no stream is open.
    void logex(const std::string& text);
    void logFinish();
    void onNSApplicationWillTerminateNotification(const platform::Notification& notification);

    std::string roughLogFile() const;
    std::string roughLogFileLastSaved() const;  // empty when the previous log was not saved
    void setRoughLogFileLastSaved(const std::string& path);

    // The lock that DNLog and DNLogRaw hold while they write.
    std::recursive_mutex& lock() { return lock_; }

private:
    void writeAll(const char* bytes, std::size_t size);

    mutable std::recursive_mutex lock_;
    std::string roughLogFile_;
    std::string roughLogFileLastSaved_;
    int logOutputStream_ = -1;
    platform::ObserverToken terminateObserver_{};
};

// Appends one record "<time> [<app name>]: <message>\n". A null format writes nothing.
void DNLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends the formatted text exactly as it is (engine messages). A null format writes nothing.
void DNLogRaw(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the message to the console (standard error), not to the log file.
void DNConsoleLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where the previous run's log was moved; empty when there was none or it could not be moved.
std::string DNPreviousLogFilePath();
std::string DNLogFilePath();
