/*
 * Makes one video file out of a list of part files. A single part is renamed into place where that
 * works; otherwise appendFile copies the parts in list order into a ".joining-" file, which is
 * flushed, closed and renamed to the destination. The first step to fail sets the reason, and
 * later steps are passed over or leave that reason alone.
 */
#include "youtube/DNYoutubeStreamFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/foundation/FileManager.h"

namespace {

// Writes at out's current position, so successive calls lay the parts end to end. The caller keeps
// ownership of out; only the part's own descriptor is closed here.
bool appendFile(int out, const std::string& part, std::string* reason) {
    const int in = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *reason = "The downloaded part " + part + " cannot be read: " + std::strerror(errno);
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            *reason = "The downloaded part " + part + " cannot be read: " + std::strerror(errno);
            ok = false;
            break;
        }
        // A write may take fewer bytes than offered: if 40000 of 65536 are taken, the next round
        // offers the remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < n;) {
            const ssize_t written = ::write(out, buffer + done, std::size_t(n - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                *reason = std::string("The video cannot be written: ") + std::strerror(errno);
                ::close(in);
                return false;
            }
            done += written;
        }
    }
    ::close(in);
    return ok;
}

}  // namespace

std::optional<std::string> DNYoutubeJoinStreamParts(const std::vector<std::string>& parts,
                                                    const std::string& destination) {
    if (parts.empty()) return std::string("There is nothing to join.");
    const std::string folder = platform::FileManager::deletingLastPathComponent(destination);
    const std::string joining = platform::FileManager::appendingPathComponent(
        folder, ".joining-" + platform::FileManager::lastPathComponent(destination));
    // One part needs no copy where a rename reaches.
    if (parts.size() == 1 && ::rename(parts[0].c_str(), joining.c_str()) == 0) {
        // If the second rename fails, the part gets its own name back, because parts must outlast
        // a failure.
        if (::rename(joining.c_str(), destination.c_str()) == 0) return std::nullopt;
        ::rename(joining.c_str(), parts[0].c_str());
        return "The video cannot be named " + destination + ": " + std::strerror(errno);
    }
    // Reached with several parts, or when the rename failed, as it does between file systems.
    // O_TRUNC empties a leftover from an earlier attempt.
    const int out = ::open(joining.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return "The video cannot be written in " + folder + ": " + std::strerror(errno);
    std::string reason;
    bool ok = true;
    for (const auto& part : parts)
        if (!(ok = appendFile(out, part, &reason))) break;
    // Flushed before the rename, so that the final name does not reach the disk ahead of the data.
    if (ok && ::fsync(out) != 0)
        ok = false, reason = std::string("The video cannot be written: ") + std::strerror(errno);
    // Runs after a failure too, to release the descriptor; close itself can report a late write
    // error.
    if (::close(out) != 0 && ok)
        ok = false, reason = std::string("The video cannot be written: ") + std::strerror(errno);
    if (ok && ::rename(joining.c_str(), destination.c_str()) != 0)
        ok = false, reason = "The video cannot be named " + destination + ": " + std::strerror(errno);
    if (!ok) {
        ::unlink(joining.c_str());
        return reason;
    }
    for (const auto& part : parts) ::unlink(part.c_str());
    return std::nullopt;
}
