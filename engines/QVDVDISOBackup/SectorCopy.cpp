/*
 * Copies a DVD image file or a disc device into an already open descriptor. Both paths take the
 * volume's size from the descriptor in sector 16: an image shorter than its volume is refused, and
 * a device is read up to that size and no further. Images go through the kernel's own file copy,
 * with a read and write loop to fall back on; devices go through a polled read, so that a stop
 * gets through while the drive is silent. Results come back as a status with a sentence for the
 * user, and the descriptors stay open for the caller to close.
 */
#include "SectorCopy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BackupProgress.h"
#include "QVDVDISOBackup.h"

namespace {

constexpr std::int64_t kSector = 2048;
// 4 MiB, or 2048 sectors: the most that is copied between two looks at the stop flag and two
// progress updates.
constexpr std::size_t kChunk = 4 << 20;
// The volume descriptor of an ISO 9660 or UDF bridge disc is sector 16.
constexpr std::int64_t kVolumeDescriptorSector = 16;

CopyOutcome failed(int status, std::string error) {
    return {status, std::move(error)};
}

// Words the failure from errno, so it has to be called before another system call can change that.
CopyOutcome writeFailed() {
    return failed(QVISOBackupOutputFailed,
                  std::string("The image cannot be written: ") + std::strerror(errno) + ".");
}

// A write may take only part of the data, so the rest is offered again. A write of 0 bytes counts
// as a failure, since repeating it could go on forever.
bool writeAll(int output, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(output, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads up to `size` bytes; fewer only at the end of the source or after a stop. -1 on a read
// error. A drive that hands nothing over does not hold a stop up.
ssize_t readFully(int source, std::uint8_t* data, std::size_t size, const std::atomic<bool>* stop = nullptr) {
    std::size_t done = 0;
    while (done < size) {
        // With a stop flag, each read first waits at most 100 ms for data, then looks at the flag.
        // A timeout or an interrupted poll waits again; other poll errors fall through to the
        // read, which reports them.
        if (stop) {
            pollfd ready{source, POLLIN, 0};
            const int polled = ::poll(&ready, 1, 100);
            if (stop->load()) break;
            if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
        }
        const ssize_t count = ::read(source, data + done, size - done);
        if (count < 0 && errno == EINTR) continue;
        // Bytes already gathered in this call are given up on an error: the caller sees only -1.
        if (count < 0) return -1;
        if (count == 0) break;
        done += static_cast<std::size_t>(count);
    }
    return static_cast<ssize_t>(done);
}

// Rounds up, so a partial last sector counts: 2049 bytes are 2 sectors, 4096 bytes are also 2.
std::int64_t sectorsOf(std::int64_t bytes) {
    return (bytes + kSector - 1) / kSector;
}

std::uint32_t littleEndian32(const std::uint8_t* bytes) {
    // The top byte is widened to unsigned first, as a value of 128 or more shifted by 24 does not
    // fit a signed int.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// The bytes the volume takes, from its descriptor; 0 when it is no volume descriptor.
std::int64_t volumeBytes(const std::uint8_t* descriptor) {
    if (descriptor[0] != 1 || std::memcmp(descriptor + 1, "CD001", 5) != 0) return 0;
    // The block size is a 16-bit little-endian number: bytes 0x00 0x08 give 2048, the only size
    // accepted.
    const std::int64_t blockSize = descriptor[128] | (descriptor[129] << 8);
    if (blockSize != kSector) return 0;
    // Block count times block size, in 64 bits: 2,000,000 blocks make 4,096,000,000 bytes, more
    // than a signed 32-bit number holds.
    return static_cast<std::int64_t>(littleEndian32(descriptor + 80)) * blockSize;
}

CopyOutcome discEndedEarly(std::int64_t sector) {
    return failed(QVISOBackupReadFailed, "The disc could not be read past sector " + std::to_string(sector) +
                                             ": it may have been taken out, or it is damaged.");
}

}  // namespace

CopyOutcome copyImageFile(int source, int output, const std::atomic<bool>& stop) {
    struct stat facts;
    if (::fstat(source, &facts) != 0) return failed(QVISOBackupSourceUnreadable, "The image cannot be read.");
    const std::int64_t total = facts.st_size;
    // A copy of an image cut short would look whole.
    std::uint8_t descriptor[kSector];
    // pread leaves the file offset at 0, where the copy below has to begin.
    if (::pread(source, descriptor, kSector, kVolumeDescriptorSector * kSector) != kSector)
        return failed(QVISOBackupSourceUnreadable, "The image holds no DVD-Video volume.");
    // A file longer than its volume is accepted and copied whole, since the loop runs to the
    // file's size and not the volume's.
    if (const std::int64_t volume = volumeBytes(descriptor); volume <= 0 || volume > total)
        return failed(QVISOBackupReadFailed, "The image is cut short: it ends before its volume does.");
    // Read ahead as far as the kernel will, as cp does.
    ::posix_fadvise(source, 0, 0, POSIX_FADV_SEQUENTIAL);
    BackupProgress progress(sectorsOf(total));
    progress.update(0);
    std::int64_t done = 0;
    std::vector<std::uint8_t> buffer;
    bool plainCopy = false;
    while (done < total) {
        if (stop.load()) return failed(QVISOBackupStopped, "The backup was stopped.");
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(total - done, kChunk));
        ssize_t count = -1;
        // The kernel copies between files without bringing the bytes up here, as cp does.
        if (!plainCopy) {
            // With null offsets the call uses and advances both descriptors' own offsets, so the
            // plain copy can take over at the same place. It may copy less than asked; the loop
            // goes by the count returned.
            count = ::copy_file_range(source, nullptr, output, nullptr, wanted, 0);
            // These errors say that the call does not work for this pair of files, not that the
            // data is bad. The same chunk is tried again by plain copy, which then serves for the
            // rest.
            if (count < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                plainCopy = true;
                continue;
            }
            if (count < 0 && errno == EINTR) continue;
            // A full disk, a file size limit or a quota concerns the output; other errors are
            // reported below as a failed read.
            if (count < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) return writeFailed();
        } else {
            buffer.resize(kChunk);
            count = readFully(source, buffer.data(), wanted);
            if (count > 0 && !writeAll(output, buffer.data(), static_cast<std::size_t>(count)))
                return writeFailed();
        }
        if (count < 0) return discEndedEarly(done / kSector);
        // The source ended before the size taken at the start; without this exit the loop would
        // never finish.
        if (count == 0) return discEndedEarly(done / kSector);
        done += count;
        progress.update(done / kSector);
    }
    // The updates in the loop round down, this one rounds up: a file of 5000 bytes reaches 2 in
    // the loop and ends at 3.
    progress.update(sectorsOf(total));
    return {};
}

CopyOutcome copyDiscDevice(int source, const std::string& sourcePath, int output,
                           const std::atomic<bool>& stop) {
    std::vector<std::uint8_t> buffer(kChunk);
    // The first chunk holds the volume descriptor, which says how far the disc's sectors go.
    const std::size_t head = static_cast<std::size_t>((kVolumeDescriptorSector + 1) * kSector);
    ssize_t count = readFully(source, buffer.data(), head, &stop);
    // A stop also cuts the read short, so it is looked at before the count; otherwise it would
    // pass for an unreadable disc.
    if (stop.load()) return failed(QVISOBackupStopped, "The backup was stopped.");
    if (count < static_cast<ssize_t>(head))
        return failed(QVISOBackupSourceUnreadable, "There is no readable disc in " + sourcePath + ".");
    const std::int64_t total = volumeBytes(buffer.data() + kVolumeDescriptorSector * kSector);
    // Turns down a missing descriptor (0) as well as a volume smaller than the 17 sectors already
    // read, which would be written past its end.
    if (total < static_cast<std::int64_t>(head))
        return failed(QVISOBackupSourceUnreadable,
                      "The disc in " + sourcePath + " holds no DVD-Video volume.");

    BackupProgress progress(sectorsOf(total));
    progress.update(0);
    std::int64_t done = 0;
    std::size_t filled = static_cast<std::size_t>(count);
    // Each round writes first and reads after, because the buffer already holds the head. The
    // device is thus read once from front to back, with no seek.
    while (true) {
        if (stop.load()) return failed(QVISOBackupStopped, "The backup was stopped.");
        if (!writeAll(output, buffer.data(), filled)) return writeFailed();
        done += static_cast<std::int64_t>(filled);
        progress.update(done / kSector);
        if (done >= total) break;
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(total - done, kChunk));
        count = readFully(source, buffer.data(), wanted, &stop);
        if (stop.load()) return failed(QVISOBackupStopped, "The backup was stopped.");
        // A short but non-empty read is still written; the next read then finds the end or the
        // error and the copy fails here.
        if (count <= 0) return discEndedEarly(done / kSector);
        filled = static_cast<std::size_t>(count);
    }
    return {};
}
