/*
 * Writes the run's log through one file descriptor owned by a logger that the free functions
 * share. DNLog and DNLogRaw format their text, then pass it by logex to writeAll, which does the
 * actual writing. The descriptor doubles as the state: -1 means closed, and writing then does
 * nothing. The lock is recursive because these functions hold it while writeAll takes it again.
 * The first use of the shared logger sets the old log aside before the new one is opened.
 */
#include "Utilities/DNLogger.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

#include "Utilities/Utilities.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StandardFolders.h"

using platform::FileManager;

namespace {

// Formats in two passes, the first only to measure. It works on a copy because vsnprintf uses up
// the argument list, which the second pass still needs. "abc" measures 3, gets a buffer of 4 for
// the closing zero, and returns 3 characters. An empty result or a formatting error gives an empty
// string.
std::string formatVarargs(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return {};
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string logFileName() {
    std::string name = "Vantrel.log";
    std::erase(name, ' ');
    return name;
}

}  // namespace

DNLogger& DNLogger::shareRoughLog() {
    static std::once_flag once;
    static DNLogger* shared = nullptr;  // never released: threads may log while the process exits
    // Other threads wait here until the file has been opened, so none sees a half-made logger.
    // Nothing called inside may use DNLog or shareRoughLog: entering the same once_flag again
    // would deadlock.
    std::call_once(once, [] {
        shared = new DNLogger();
        shared->openLogFile(FileManager::appendingPathComponent(DNAppSupportFolder(), logFileName()));
    });
    return *shared;
}

void DNLogger::openLogFile(const std::string& logPath) {
    // The saved copy goes to a folder of this user only: a shared /tmp would let users collide.
    openLogFile(logPath, platform::StandardFolders::userTemporaryFolder());
}

void DNLogger::openLogFile(const std::string& logPath, const std::string& savedCopyFolder) {
    bool keptInPlace = false;
    if (FileManager::fileExists(logPath)) {
        // Without a private folder a relative path would replace whatever bears the log's name in
        // the working folder: the previous log stays where it is instead.
        if (savedCopyFolder.empty() || savedCopyFolder.front() != '/') {
            keptInPlace = true;
        } else {
            std::string savedPath =
                FileManager::appendingPathComponent(savedCopyFolder, FileManager::lastPathComponent(logPath));
            // The copy saved by an earlier run makes way, so one previous log is held at this
            // path. If the move fails, no saved path is recorded and the new run is appended to
            // the old log.
            FileManager::removeItem(savedPath);
            if (FileManager::moveItem(logPath, savedPath)) setRoughLogFileLastSaved(savedPath);
        }
    }
    setRoughLogFile(logPath);
    // This must follow setRoughLogFile, since before it there may be no stream to take the note.
    if (keptInPlace) logex("The previous log is kept above: no private temporary folder could be made.\n\n");
}

DNLogger::DNLogger() {
    terminateObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ApplicationWillTerminateNotification, nullptr,
        [this](const platform::Notification& n) { onNSApplicationWillTerminateNotification(n); });
}

DNLogger::~DNLogger() {
    // The observer captures this, so it is removed before the object goes.
    platform::NotificationCenter::defaultCenter().removeObserver(terminateObserver_);
    logFinish();
}

void DNLogger::setRoughLogFile(const std::string& path) {
    std::lock_guard guard(lock_);
    roughLogFile_ = path;
    // An open stream is kept even when the path differs. If opening fails the descriptor stays
    // negative and the header below is dropped.
    if (logOutputStream_ < 0) {
        logOutputStream_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    logex("Log Created on " + platform::neutralDateDescription(platform::Date::now()) + "\n\n");
}

void DNLogger::log(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::string message = formatVarargs(format, args);
    va_end(args);
    logex(message);
}

void DNLogger::logex(const std::string& text) {
    writeAll(text.data(), text.size());
}

void DNLogger::writeAll(const char* bytes, std::size_t size) {
    std::lock_guard guard(lock_);
    while (size > 0 && logOutputStream_ >= 0) {
        ssize_t written = ::write(logOutputStream_, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // a failed write is dropped: logging never fails its caller
        }
        // write may take only part: 4 of 10 bytes leaves 6 for the next turn.
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void DNLogger::logFinish() {
    std::lock_guard guard(lock_);
    if (logOutputStream_ < 0) return;
    ::close(logOutputStream_);
    // Marks the stream closed, so that a second call, from the destructor or the notification,
    // cannot close a descriptor number that has since been reused.
    logOutputStream_ = -1;
}

void DNLogger::onNSApplicationWillTerminateNotification(const platform::Notification&) {
    logFinish();
}

std::string DNLogger::roughLogFile() const {
    std::lock_guard guard(lock_);
    return roughLogFile_;
}

std::string DNLogger::roughLogFileLastSaved() const {
    std::lock_guard guard(lock_);
    return roughLogFileLastSaved_;
}

void DNLogger::setRoughLogFileLastSaved(const std::string& path) {
    std::lock_guard guard(lock_);
    roughLogFileLastSaved_ = path;
}

void DNLog(const char* format, ...) {
    DNLogger& logger = DNLogger::shareRoughLog();
    // Held from before the time is read until the record is written, so that stamps follow the
    // order of the lines.
    std::lock_guard guard(logger.lock());
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::string message = formatVarargs(format, args);
    va_end(args);
    // The formatter is made once: opening a locale's date patterns costs far more than a line.
    static const platform::DateFormatter stamp("yyyy:MM:dd h:mm a");
    std::string record = stamp.stringFromDate(platform::Date::now());
    record += " [" + DNAppName() + "]: " + message + "\n";
    logger.logex(record);
}

void DNLogRaw(const char* format, ...) {
    DNLogger& logger = DNLogger::shareRoughLog();
    std::lock_guard guard(logger.lock());
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::string message = formatVarargs(format, args);
    va_end(args);
    logger.logex(message);
}

// Leaves the shared logger alone, so it neither waits for the lock nor opens the log file.
void DNConsoleLog(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::string message = formatVarargs(format, args);
    va_end(args);
    // The text goes in as an argument, so a percent sign in it is not read as a format again.
    std::fprintf(stderr, "%s\n", message.c_str());
}

// Asking for the path opens the log if nothing has yet, which is what moves the previous one and
// fills in the answer.
std::string DNPreviousLogFilePath() {
    return DNLogger::shareRoughLog().roughLogFileLastSaved();
}

std::string DNLogFilePath() {
    return DNLogger::shareRoughLog().roughLogFile();
}
