// platform::MountedDiscs: the optical discs mounted on the system, read from the mount table
// (<proc>/self/mountinfo) and the kernel's block-device facts (<sys>/dev/block/<major>:<minor>):
// a mounted block device counts as a disc when its SCSI peripheral type is 5 (a CD/DVD drive).
// Volumes of network file systems are never discs. The roots are parameters so that tests can
// use a fake tree. Safe on any thread.
//
// platform::MountWatcher: tells when the mount table changes (a disc mounted or unmounted),
// waiting in the kernel rather than polling.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

struct SystemRoots {
    std::string proc = "/proc";
    std::string sys = "/sys";
    std::string dev = "/dev";
};

struct MountedDisc {
    int position = 0;  // the volume's place in the mount table, from 0
    std::string mountPoint;
    std::string deviceName;  // the kernel's name, for example "sr0"
    std::string devicePath;  // "/dev/" followed by the kernel's name
    std::string volumeName;  // the file system's label, else the mount point's last component
};

class MountedDiscs {
public:
    // In mount-table order; empty when there is none or the table cannot be read.
    static std::vector<MountedDisc> opticalDiscs(const SystemRoots& roots = {});
    // The disc whose volume holds the path (or, for a path that does not exist, its nearest
    // existing folder); nothing when that volume is no optical disc.
    static std::optional<MountedDisc> discHoldingPath(const std::string& path, const SystemRoots& roots = {});
};

class MountWatcher {
public:
    // Calls `changed` on the watcher's own thread after every change of the mount table. A table
    // that cannot be opened is never reported as changed.
    explicit MountWatcher(std::function<void()> changed, const SystemRoots& roots = {});
    // Stops the thread; `changed` is not called once this returns.
    ~MountWatcher();
    MountWatcher(const MountWatcher&) = delete;
    MountWatcher& operator=(const MountWatcher&) = delete;

    bool isWatching() const { return thread_.joinable(); }

private:
    void watch();

    // Fixed by the constructor before the thread starts; the watcher's thread reads them until the
    // destructor has joined it.
    std::function<void()> changed_;
    int tableDescriptor_ = -1;
    int stopDescriptor_ = -1;
    std::thread thread_;
};

}  // namespace platform
