/*
 * Runs the disc image tool through the inherited runTool and turns its progress lines into atomic
 * figures that other threads can read meanwhile. The free functions at the end all reach the one
 * shared core, so there is a single set of figures and a single callback setting for the process.
 */
#include "convertAndProfile/encoder/DNISOBackUpCore.h"

#include <cstdio>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"

namespace {

std::mutex gToolPathLock;
std::string gToolPath;

}  // namespace

DNISOBackUpCore& DNISOBackUpCore::shareBackupCore() {
    static DNISOBackUpCore core;
    return core;
}

std::string DNISOBackUpCore::toolPath() {
    std::lock_guard lock(gToolPathLock);
    if (!gToolPath.empty()) return gToolPath;
    return platform::FileManager::appendingPathComponent(platform::Bundle::main().frameworksPath(),
                                                         "QVDVDISOBackup");
}

void DNISOBackUpCore::setToolPath(const std::string& path) {
    std::lock_guard lock(gToolPathLock);
    gToolPath = path;
}

std::int32_t DNISOBackUpCore::startBackup(const std::vector<std::string>& arguments, std::int32_t duration) {
    // Stored before the tool starts, so that backupTime reckons the first percent over this run's
    // length.
    dvdDuration_ = duration;
    const std::string tool = toolPath();
    return runTool(tool, platform::FileManager::deletingLastPathComponent(tool), arguments);
}

std::int32_t DNISOBackUpCore::backupTime() const {
    // 50 percent of 5400 s gives 2700; the product is formed in float, and any fraction is
    // dropped.
    return static_cast<std::int32_t>(static_cast<float>(progress_.load()) *
                                     static_cast<float>(dvdDuration_.load()) / 100.0f);
}

bool DNISOBackUpCore::takeLine(std::string_view line) {
    if (line.empty() || line.front() != '<') return false;
    const std::string text(line);
    int percent = 0, read = 0, total = 0;
    // Figures change only after all three numbers are read and in range: "<45% 900 2000>" stores
    // 45, 900 and 2000, while a malformed line leaves the earlier ones.
    if (std::sscanf(text.c_str(), "<%d%% %d %d>", &percent, &read, &total) != 3) return false;
    if (percent < 0 || percent > 100 || read < 0 || total < 0) return false;
    progress_ = percent;
    readSectors_ = read;
    totalSectors_ = total;
    // "<0% 0 2000>" updates the figures yet returns false, as no sector has been read.
    return read > 0;
}

void DNISOBackUpCore::resetReadings() {
    progress_ = 0;
    readSectors_ = 0;
}

void DNISOBackupSetCallback(DNEngineEventCallback callback, void* userData) {
    DNISOBackUpCore::shareBackupCore().setCallback(callback, userData);
}

int DNISOBackupStart(int argc, char** argv, int runLength) {
    std::vector<std::string> arguments;
    // A null argument becomes an empty string, so those after it keep their positions; a null argv
    // gives an empty list.
    for (int i = 0; i < argc && argv; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    return DNISOBackUpCore::shareBackupCore().startBackup(arguments, runLength);
}

int DNISOBackupProgress() {
    return DNISOBackUpCore::shareBackupCore().progress();
}

int DNISOBackupTime() {
    return DNISOBackUpCore::shareBackupCore().backupTime();
}

void DNISOBackupStop() {
    DNISOBackUpCore::shareBackupCore().stopBackup();
}

void DNISOBackupClearCallback() {
    DNISOBackUpCore::shareBackupCore().clearCallback();
}
