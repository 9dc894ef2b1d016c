// The disc image adapter: runs the disc image tool (Contents/fws/QVDVDISOBackup, in that folder)
// on a vector of the ISO backup builder, and reads its "<P% READ TOTAL>" lines for the progress.
// The started event goes to the manager once the first sectors are read.
//
// Threads: DNISOBackupSetCallback, DNISOBackupStart and DNISOBackupClearCallback come from the
// conversion thread, one run at a time; DNISOBackupProgress, DNISOBackupTime and DNISOBackupStop
// from any thread while it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QVDVDISOBackup.h"
#include "convertAndProfile/encoder/DNBackupToolRunner.h"

class DNISOBackUpCore final : public DNBackupToolRunner {
public:
    static DNISOBackUpCore& shareBackupCore();

    // Runs the tool with the arguments to its end; `duration` is the seconds the backup's percent
    // is reckoned over. The tool's exit status (a QVDVDISOBackupStatus), or a DNBackupToolResult.
    std::int32_t startBackup(const std::vector<std::string>& arguments, std::int32_t duration);
    void stopBackup() { stopTool(); }

    std::int32_t progress() const { return progress_.load(); }
    void setProgress(std::int32_t progress) { progress_ = progress; }
    std::int32_t readSectors() const { return readSectors_.load(); }
    std::int32_t totalSectors() const { return totalSectors_.load(); }
    // The seconds of the duration that the percent stands for.
    std::int32_t backupTime() const;

    // The tool in the bundle; tests may name another.
    static std::string toolPath();
    static void setToolPath(const std::string& path);

    // The seconds the percent is reckoned over; each startBackup sets its own.
    void setDvdDuration(std::int32_t duration) { dvdDuration_ = duration; }

protected:
    bool takeLine(std::string_view line) override;
    void resetReadings() override;

private:
    std::atomic<std::int32_t> progress_{0};
    std::atomic<std::int32_t> readSectors_{0};
    std::atomic<std::int32_t> totalSectors_{0};
    std::atomic<std::int32_t> dvdDuration_{0};
};

// The functions the conversion manager runs the tool through.
void DNISOBackupSetCallback(DNEngineEventCallback callback, void* userData);
// Each of the argc arguments, the first one included, is an argument of the tool.
int DNISOBackupStart(int argc, char** argv, int runLength);
int DNISOBackupProgress();
int DNISOBackupTime();
void DNISOBackupStop();
void DNISOBackupClearCallback();
