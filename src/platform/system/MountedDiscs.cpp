/*
 * Finds mounted optical discs by joining two sources: the mount table gives each volume's device
 * number, mount point and file system, and the sysfs folder of that number tells what drive is
 * behind it. Both public lookups read the table afresh and pass entries through discOf, which
 * rejects what is no disc and fills in the names, so nothing is kept between calls. The watcher
 * works apart from them: its thread sleeps in poll on the mount table, to report changes, and on
 * an eventfd, through which the destructor ends the wait.
 */
#include "platform/system/MountedDiscs.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace platform {

namespace {

namespace fs = std::filesystem;

struct MountEntry {
    int position = 0;
    std::string device;  // "major:minor"
    std::string mountPoint;
    std::string fileSystem;
};

// The mount table escapes blanks, tabs, line feeds and backslashes as \ooo.
std::string unescapeOctal(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "My\040Disc" gives "My Disc": 040 is octal for 32, a blank. A backslash without three
        // octal digits after it is kept as it stands.
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string digits = text.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                plain += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
}

// The file system names of volumes that live on a server.
bool isNetworkFileSystem(const std::string& type) {
    static const std::set<std::string> network{"nfs",  "nfs4",   "cifs",      "smb3",  "smbfs",     "ncpfs",
                                               "afs",  "ceph",   "glusterfs", "9p",    "davfs",     "sshfs",
                                               "coda", "lustre", "gfs2",      "ocfs2", "fuse.sshfs"};
    // The prefix takes in any FUSE type written with the dot, whether or not it is in the set;
    // "fuseblk" has no dot and is not caught.
    return network.count(type) > 0 || type.rfind("fuse.", 0) == 0;
}

std::vector<MountEntry> readMountTable(const SystemRoots& roots) {
    std::vector<MountEntry> entries;
    std::ifstream table(roots.proc + "/self/mountinfo");
    std::string line;
    int position = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, options, field;
        // "40 28 11:0 / /media/My\040Disc ro shared:5 - iso9660 /dev/sr0 ro" yields device "11:0",
        // mount point "/media/My Disc" and type "iso9660". A line with fewer than six fields is
        // skipped and uses up no position.
        if (!(fields >> id >> parent >> device >> root >> mountPoint >> options)) continue;
        // Optional fields run up to a lone "-"; the file system type follows.
        while (fields >> field && field != "-") {
        }
        std::string fileSystem;
        fields >> fileSystem;
        entries.push_back(MountEntry{position++, device, unescapeOctal(mountPoint), fileSystem});
    }
    return entries;
}

std::string readFirstLine(const fs::path& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The kernel's name of the device, from its uevent facts, else from the folder's real name.
std::string kernelName(const fs::path& deviceFolder) {
    std::ifstream uevent(deviceFolder / "uevent");
    std::string line;
    while (std::getline(uevent, line)) {
        if (line.rfind("DEVNAME=", 0) == 0) return line.substr(8);
    }
    // Entries of sysfs's dev/block are symbolic links named by number, so only the resolved path
    // ends in the device's name.
    std::error_code error;
    fs::path real = fs::canonical(deviceFolder, error);
    return error ? std::string() : real.filename().string();
}

bool isOpticalDrive(const fs::path& deviceFolder) {
    std::error_code error;
    fs::path type = deviceFolder / "device" / "type";
    // A partition has no drive of its own: the facts are the whole disk's.
    if (!fs::exists(type, error) && fs::exists(deviceFolder / "partition", error)) {
        // The link has to be resolved first: only the real folder of a partition has the whole
        // disk's folder as its parent.
        fs::path real = fs::canonical(deviceFolder, error);
        if (error) return false;
        type = real.parent_path() / "device" / "type";
    }
    std::string value = readFirstLine(type);
    char* end = nullptr;
    long code = std::strtol(value.c_str(), &end, 10);
    // When the file is missing or empty no digit is read and end stays at the start of the text,
    // which counts as no disc.
    return end != value.c_str() && code == 5;
}

// Labels in <dev>/disk/by-label are escaped as \xHH.
std::string unescapeLabel(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            plain += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
            continue;
        }
        plain += text[i];
    }
    return plain;
}

std::string volumeLabel(const SystemRoots& roots, const std::string& deviceName,
                        const std::string& mountPoint) {
    std::error_code error;
    for (fs::directory_iterator it(roots.dev + "/disk/by-label", error), end; !error && it != end;
         it.increment(error)) {
        std::error_code linkError;
        fs::path target = fs::read_symlink(it->path(), linkError);
        // Each link is named after a label and points to its device, for example "../../sr0", so
        // the target's last component is what matches the kernel's name.
        if (!linkError && target.filename() == deviceName)
            return unescapeLabel(it->path().filename().string());
    }
    std::string name = fs::path(mountPoint).filename().string();
    return name.empty() ? mountPoint : name;
}

std::optional<MountedDisc> discOf(const MountEntry& entry, const SystemRoots& roots) {
    if (isNetworkFileSystem(entry.fileSystem)) return std::nullopt;
    const fs::path deviceFolder = fs::path(roots.sys) / "dev" / "block" / entry.device;
    std::error_code error;
    // Volumes without a block device, such as proc or tmpfs, have no folder under their number and
    // drop out here.
    if (!fs::exists(deviceFolder, error) || !isOpticalDrive(deviceFolder)) return std::nullopt;
    MountedDisc disc;
    disc.position = entry.position;
    disc.mountPoint = entry.mountPoint;
    disc.deviceName = kernelName(deviceFolder);
    if (disc.deviceName.empty()) return std::nullopt;
    disc.devicePath = "/dev/" + disc.deviceName;
    disc.volumeName = volumeLabel(roots, disc.deviceName, entry.mountPoint);
    return disc;
}

// A plain prefix test is not enough: "/media/disc2" begins with "/media/disc", but its character
// at index 11 is "2" and not a slash, so it lies outside.
bool isInside(const std::string& path, const std::string& folder) {
    if (folder == "/") return true;
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

}  // namespace

std::vector<MountedDisc> MountedDiscs::opticalDiscs(const SystemRoots& roots) {
    std::vector<MountedDisc> discs;
    for (const auto& entry : readMountTable(roots)) {
        if (auto disc = discOf(entry, roots)) discs.push_back(std::move(*disc));
    }
    return discs;
}

std::optional<MountedDisc> MountedDiscs::discHoldingPath(const std::string& path, const SystemRoots& roots) {
    std::error_code error;
    fs::path existing = fs::absolute(path, error);
    if (error) return std::nullopt;
    while (!fs::exists(existing, error) && existing.has_relative_path()) existing = existing.parent_path();
    // Mount points are compared as text below, so links in the path must be resolved before that.
    fs::path real = fs::canonical(existing, error);
    if (error) return std::nullopt;

    // The last mount over the path's folder is the one that shows there.
    const MountEntry* holder = nullptr;
    auto entries = readMountTable(roots);
    for (const auto& entry : entries) {
        if (!isInside(real.string(), entry.mountPoint)) continue;
        // Every entry that gets here contains the path, so the longest mount point is the deepest:
        // for "/media/disc/a.txt", "/media/disc" beats "/". The >= lets a later mount on the same
        // folder replace the earlier one.
        if (!holder || entry.mountPoint.size() >= holder->mountPoint.size()) holder = &entry;
    }
    if (!holder) return std::nullopt;
    return discOf(*holder, roots);
}

MountWatcher::MountWatcher(std::function<void()> changed, const SystemRoots& roots)
    : changed_(std::move(changed)) {
    tableDescriptor_ = open((roots.proc + "/self/mountinfo").c_str(), O_RDONLY | O_CLOEXEC);
    stopDescriptor_ = eventfd(0, EFD_CLOEXEC);
    // Without both descriptors no thread starts and isWatching() stays false; the destructor still
    // closes the one that did open.
    if (tableDescriptor_ < 0 || stopDescriptor_ < 0) return;
    thread_ = std::thread([this] { watch(); });
}

// Writing to the eventfd wakes the thread out of its endless poll, and a write interrupted by a
// signal is repeated, or join would wait forever. The descriptors are closed only after the join,
// because the thread polls them until then. A callback in progress is waited for, so the watcher
// must not be destroyed from inside `changed`: a thread cannot join itself.
MountWatcher::~MountWatcher() {
    if (thread_.joinable()) {
        std::uint64_t one = 1;
        while (write(stopDescriptor_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    if (tableDescriptor_ >= 0) close(tableDescriptor_);
    if (stopDescriptor_ >= 0) close(stopDescriptor_);
}

void MountWatcher::watch() {
    for (;;) {
        // The kernel marks the mount table with POLLPRI (and POLLERR) once after each change; an
        // ordinary file never carries that mark.
        pollfd watched[2] = {{tableDescriptor_, POLLPRI, 0}, {stopDescriptor_, POLLIN, 0}};
        int ready = poll(watched, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Stopping is checked first, so a change that arrives together with the stop request is
        // not reported.
        if (watched[1].revents) return;
        if (watched[0].revents & (POLLPRI | POLLERR)) {
            // The call carries no detail of what changed, and the next poll waits until it
            // returns.
            if (changed_) changed_();
        } else if (watched[0].revents & POLLNVAL) {
            // An invalid descriptor would make poll return at once every time, so the loop ends
            // instead of spinning.
            return;
        }
    }
}

}  // namespace platform
