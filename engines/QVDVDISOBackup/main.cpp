// QVDVDISOBackup SOURCE OUTPUT iso: the disc image tool (see QVDVDISOBackup.h).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "DiscCheck.h"
#include "FolderImage.h"
#include "OutputFile.h"
#include "QVDVDISOBackup.h"
#include "SectorCopy.h"
#include "StopSwitch.h"

namespace {

int fail(int status, const std::string& reason) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return status;
}

// SIGTERM, SIGINT and SIGHUP stop the backup; they are taken by a thread of its own, so the stop
// can reach the child processes and the work ends cleanly between two chunks.
void takeStopSignals(StopSwitch& stop) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals, &stop] {
        int signal = 0;
        while (sigwait(&signals, &signal) != 0) {
        }
        stop.stop();
    }).detach();
}

int openForReading(const std::string& path) {
    int descriptor;
    while ((descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
    }
    return descriptor;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[3], "iso") != 0)
        return fail(QVISOBackupWrongCall, "usage: QVDVDISOBackup SOURCE OUTPUT iso");
    const std::string source = argv[1];
    const std::string outputPath = argv[2];
    struct stat facts;
    if (::stat(source.c_str(), &facts) != 0)
        return fail(QVISOBackupSourceUnreadable, "There is no DVD at " + source + ".");
    const bool folder = S_ISDIR(facts.st_mode);
    const bool image = S_ISREG(facts.st_mode);
    const bool disc = S_ISBLK(facts.st_mode);
    static StopSwitch stop;
    takeStopSignals(stop);
    // A disc in a drive, an image and a folder can be looked into; a stream of sectors from
    // elsewhere cannot.
    std::optional<DiscCheck> check;
    if (folder || image || disc) check.emplace(source, stop);
    // The check's child shares the tool's standard error: it is ended before the tool gives its
    // reason, so that the reason stays the last line.
    const auto failWithCheckEnded = [&check](int status, const std::string& reason) {
        check.reset();
        return fail(status, reason);
    };
    std::string error;
    // A drive read in two places at once would seek back and forth between them: a disc is
    // checked before it is read. Files are copied while the check goes on.
    if (disc)
        if (const int status = check->wait(error); status != QVISOBackupDone)
            return failWithCheckEnded(status, error);

    // What is there is the user's; the name was free when the program chose it.
    if (::access(outputPath.c_str(), F_OK) == 0)
        return failWithCheckEnded(QVISOBackupOutputFailed,
                                  "A file is already at " + outputPath + "; it was left as it is.");
    engine_process::OutputFile output(outputPath);
    if (!output.prepare(error)) return failWithCheckEnded(QVISOBackupOutputFailed, error);
    CopyOutcome outcome;
    if (folder) {
        outcome = makeFolderImage(source, output.writingPath(), stop);
    } else {
        const int input = openForReading(source);
        if (input < 0)
            return failWithCheckEnded(
                QVISOBackupSourceUnreadable,
                "The disc at " + source + " cannot be read: " + std::strerror(errno) + ".");
        // The file is new and empty. Truncating it anyway would make the file system write all of
        // it out when it is closed, as it does for a file rewritten in place.
        const int written = ::open(output.writingPath().c_str(), O_WRONLY | O_CLOEXEC);
        if (written < 0)
            return failWithCheckEnded(QVISOBackupOutputFailed, "The image cannot be written: " +
                                                                   std::string(std::strerror(errno)) + ".");
        outcome = image ? copyImageFile(input, written, stop.flag())
                        : copyDiscDevice(input, source, written, stop.flag());
        ::close(input);
        if (::close(written) != 0 && outcome.status == QVISOBackupDone)
            outcome = {QVISOBackupOutputFailed,
                       "The image cannot be written: " + std::string(std::strerror(errno)) + "."};
    }
    // A disc that fails its check stopped the copy: the check's reason is the one to give.
    if (check)
        if (const int status = check->wait(error); status != QVISOBackupDone)
            return failWithCheckEnded(status, error);
    if (outcome.status == QVISOBackupDone && stop.stopped())
        outcome = {QVISOBackupStopped, "The backup was stopped."};
    if (outcome.status != QVISOBackupDone) return failWithCheckEnded(outcome.status, outcome.error);
    if (!output.commit(error)) return failWithCheckEnded(QVISOBackupOutputFailed, error);
    return QVISOBackupDone;
}
