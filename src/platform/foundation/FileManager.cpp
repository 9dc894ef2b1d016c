/*
 * Carries out file and folder operations with POSIX calls and std::filesystem, answering failures
 * with false or an empty optional and, where the caller gave a string for it, a text with the
 * reason. The public methods build on the helpers of the unnamed namespace and on one another:
 * moveItem falls back on copyItem and removeItem across file systems, and writeAtomically resolves
 * links first, then uses the string path helpers to place its temporary file. No state is kept
 * between calls.
 */
#include "platform/foundation/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fmt/core.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string errnoText(int code) {
    return std::error_code(code, std::generic_category()).message();
}

// Uses lstat, so a dangling symbolic link counts as existing, whereas fileExists() follows the
// link and answers false. moveItem and copyItem thus refuse a destination that holds only a dead
// link.
bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The mode a freshly created file gets from open(): 0666 less the umask. umask() itself cannot be
// read without changing it (a race with other threads), so the kernel's report is used instead.
mode_t newFileMode() {
    mode_t mask = 022;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            // Skips the six characters of "Umask:"; strtoul passes over the blank after them and
            // reads octal, so 0077 gives a mode of 0600. Without such a line the 022 above stands
            // and gives 0644.
            mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
            break;
        }
    }
    return 0666 & ~mask;
}

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    // write() may take only part of the buffer: of 10 bytes it may accept 4, and the loop goes on
    // with the other 6. On false, errno still holds the reason for the caller to read.
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The standard library's copy reports a disk that fills during the copy as an input/output error;
// copied here, the reason given is the kernel's own. The copy keeps the original's permissions.
bool copyFileContents(const std::string& from, const std::string& to, std::string* error) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0) {
        // Saved before close(), which may change errno. When open() failed, fstat was skipped, so
        // this is still the reason from open().
        const int why = errno;
        if (in >= 0) ::close(in);
        setError(error, fmt::format("cannot copy {}: {}", from, errnoText(why)));
        return false;
    }
    // O_EXCL makes the open fail if anything is already at the destination. The clean-up below
    // therefore unlinks only when this open succeeded, and leaves a file that was there before
    // alone.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    int why = out < 0 ? errno : 0;
    std::uint8_t buffer[1 << 16];
    while (why == 0) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || !writeAll(out, buffer, static_cast<std::size_t>(n))) why = errno;
    }
    // A full disk may show only when the written data is flushed.
    if (out >= 0 && ::close(out) != 0 && why == 0) why = errno;
    ::close(in);
    if (why == 0) return true;
    if (out >= 0) ::unlink(to.c_str());
    setError(error, fmt::format("cannot copy {} to {}: {}", from, to, errnoText(why)));
    return false;
}

// A rename changes the folder, so the folder itself must be flushed for the new name to survive a
// power loss. Errors are ignored: the file is already in place by then.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string kindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISREG(mode)) return "a file";
    return "a special file";
}

// Keeps a lone slash, so the root stays the root: "a//" becomes "a", "///" becomes "/", and an
// empty path stays empty.
std::string stripTrailingSlashes(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

}  // namespace

bool FileManager::fileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool FileManager::isDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileManager::createDirectory(const std::string& path, bool withIntermediates, std::string* error) {
    if (path.empty()) {
        setError(error, "cannot create a folder with an empty path");
        return false;
    }
    std::error_code ec;
    if (withIntermediates) {
        fs::create_directories(path, ec);
        // create_directories reports no error for a folder that already exists, and that counts as
        // success here. The plain mkdir below fails on it with EEXIST instead.
        if (!ec && isDirectory(path)) return true;
        setError(error, fmt::format("cannot create the folder {}: {}", path,
                                    ec ? ec.message() : std::string("a file is in the way")));
        return false;
    }
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    setError(error, fmt::format("cannot create the folder {}: {}", path, errnoText(errno)));
    return false;
}

bool FileManager::moveItem(const std::string& from, const std::string& to, std::string* error) {
    if (!pathExists(from)) {
        setError(error, fmt::format("cannot move {}: {}", from, errnoText(ENOENT)));
        return false;
    }
    if (pathExists(to)) {
        setError(error, fmt::format("cannot move {} to {}: the destination exists", from, to));
        return false;
    }
    // RENAME_NOREPLACE has the kernel check and rename in one step, so something that appears at
    // the destination after the check above is not overwritten.
    int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // The file system cannot refuse to replace on its own; the check above has to do.
        result = ::rename(from.c_str(), to.c_str());
    }
    if (result == 0) return true;
    if (errno == EEXIST) {
        setError(error, fmt::format("cannot move {} to {}: the destination exists", from, to));
        return false;
    }
    if (errno != EXDEV) {
        setError(error, fmt::format("cannot move {} to {}: {}", from, to, errnoText(errno)));
        return false;
    }
    // Another file system: copy, then remove the original only once the copy is complete.
    std::string copyError;
    if (!copyItem(from, to, &copyError)) {
        setError(error, copyError);
        return false;
    }
    std::string removeError;
    if (!removeItem(from, &removeError)) {
        setError(error,
                 fmt::format("moved {} to {} but could not remove the original: {}", from, to, removeError));
        return false;
    }
    return true;
}

bool FileManager::copyItem(const std::string& from, const std::string& to, std::string* error) {
    if (!pathExists(from)) {
        setError(error, fmt::format("cannot copy {}: {}", from, errnoText(ENOENT)));
        return false;
    }
    if (pathExists(to)) {
        setError(error, fmt::format("cannot copy {} to {}: the destination exists", from, to));
        return false;
    }
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder is copied as a link instead of
    // having the folder's contents copied.
    const auto status = fs::symlink_status(from, ec);
    if (!ec) {
        if (fs::is_symlink(status)) {
            fs::copy_symlink(from, to, ec);
        } else if (fs::is_directory(status)) {
            fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        } else if (fs::is_regular_file(status)) {
            return copyFileContents(from, to, error);
        } else {
            fs::copy_file(from, to, fs::copy_options::none, ec);
        }
    }
    if (!ec) return true;
    std::error_code ignored;
    // A folder copy may stop halfway, so the partial tree is removed. The separate error variable
    // lets ec keep the reason of the copy.
    fs::remove_all(to, ignored);
    setError(error, fmt::format("cannot copy {} to {}: {}", from, to, ec.message()));
    return false;
}

bool FileManager::removeItem(const std::string& path, std::string* error) {
    if (path.empty()) {
        setError(error, "cannot remove an empty path");
        return false;
    }
    std::error_code ec;
    fs::remove_all(path, ec);
    if (!ec || ec == std::errc::no_such_file_or_directory) return true;
    setError(error, fmt::format("cannot remove {}: {}", path, ec.message()));
    return false;
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectory(const std::string& path) {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) return std::nullopt;
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return std::nullopt;
        names.push_back(it->path().filename().string());
    }
    // An error from the last increment() can also end the loop; without this second test a partial
    // listing would pass for a whole one.
    if (ec) return std::nullopt;
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::uint64_t> FileManager::fileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool FileManager::giveNewFilePermissions(const std::string& path, std::string* error) {
    if (::chmod(path.c_str(), newFileMode()) == 0) return true;
    setError(error, fmt::format("cannot set the permissions of {}: {}", path, errnoText(errno)));
    return false;
}

std::optional<Data> FileManager::readFile(const std::string& path, std::string* error,
                                          std::uint64_t maxSize) {
    // A refusal says what was there, so that a user can find the odd file.
    auto refuse = [&](const std::string& reason) -> std::optional<Data> {
        std::string text = fmt::format("refused to read {}: {}", path, reason);
        if (error)
            *error = std::move(text);
        else
            std::fprintf(stderr, "%s\n", text.c_str());
        return std::nullopt;
    };
    auto fail = [&](int code) -> std::optional<Data> {
        setError(error, fmt::format("cannot read {}: {}", path, errnoText(code)));
        return std::nullopt;
    };
    // Looked at before opening: opening a FIFO waits for a writer, and opening some devices acts.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) return fail(errno);
    if (!S_ISREG(before.st_mode)) return refuse(kindOfFile(before.st_mode) + ", not a regular file");
    // The path may have changed since stat(): O_NONBLOCK keeps the open from waiting on a FIFO put
    // there meanwhile, and O_NOCTTY keeps a terminal from becoming the controlling one.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fail(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != before.st_dev ||
        st.st_ino != before.st_ino) {
        ::close(fd);
        return refuse("it was replaced while being opened");
    }
    // A file of exactly maxSize bytes is accepted. Testing first keeps reserve() from being asked
    // for more than the limit.
    if (static_cast<std::uint64_t>(st.st_size) > maxSize) {
        ::close(fd);
        return refuse(
            fmt::format("{} bytes, more than the {} a file of this kind may have", st.st_size, maxSize));
    }
    Data data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            return fail(code);
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (data.size() + static_cast<std::size_t>(n) > maxSize) {
            ::close(fd);
            return refuse(fmt::format("it grew past the {} bytes a file of this kind may have", maxSize));
        }
        data.insert(data.end(), buffer, buffer + n);
    }
    ::close(fd);
    return data;
}

std::string FileManager::destinationOfSymbolicLinks(const std::string& path) {
    // The kernel's own limit on links followed in one lookup; a longer chain (or a loop) stops
    // there and the write that follows fails on it.
    constexpr int kMostLinks = 40;
    std::string current = path;
    for (int i = 0; i < kMostLinks; ++i) {
        struct stat st {};
        // Stops at the first path that is no link or does not exist, so a dangling link yields its
        // missing target, where a new file can then be made.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::error_code ec;
        const fs::path target = fs::read_symlink(current, ec);
        if (ec) return current;
        // A relative target is joined to the link's folder: "/a/link" pointing to "../b/f" becomes
        // "/a/../b/f", with the ".." left for the kernel to resolve. For a link without a slash in
        // its path the folder is empty and the target stands alone.
        current = target.is_absolute()
                      ? target.string()
                      : appendingPathComponent(deletingLastPathComponent(current), target.string());
    }
    return current;
}

bool FileManager::writeAtomically(const std::string& given, const void* bytes, std::size_t size,
                                  std::string* error) {
    if (given.empty() || given.back() == '/') {
        setError(error, fmt::format("cannot write \"{}\": not a file path", given));
        return false;
    }
    const std::string path = destinationOfSymbolicLinks(given);
    // lstat on the resolved path means that a link still there after the link limit is refused as
    // a symbolic link. With nothing at the path, a new file is made.
    if (struct stat existing{}; ::lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        setError(error, fmt::format("cannot write {}: {} is there", given, kindOfFile(existing.st_mode)));
        return false;
    }
    std::string folder = deletingLastPathComponent(path);
    if (folder.empty()) folder = ".";
    // The temporary file must share the target's folder, since rename() cannot cross file systems.
    // For "/d/a.txt" the template is "/d/.a.txt.XXXXXX"; mkostemp overwrites the X's in place, and
    // the later rename and unlink use that name.
    std::string temporary = appendingPathComponent(folder, "." + lastPathComponent(path) + ".XXXXXX");
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, fmt::format("cannot write {}: {}", path, errnoText(errno)));
        return false;
    }

    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat old {};
    mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : newFileMode();

    int failure = 0;
    // The calls stop at the first failure, so errno belongs to the one that failed. fsync must
    // precede the rename, or a crash could leave the target's name on a file whose data never
    // reached the disk. With size 0, bytes is not touched and may be null.
    if (::fchmod(fd, mode) != 0 ||
        (size > 0 && !writeAll(fd, static_cast<const std::uint8_t*>(bytes), size)) || ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
    if (failure != 0) {
        ::unlink(temporary.c_str());
        setError(error, fmt::format("cannot write {}: {}", path, errnoText(failure)));
        return false;
    }
    syncFolder(folder);
    return true;
}

std::string FileManager::lastPathComponent(const std::string& path) {
    std::string p = stripTrailingSlashes(path);
    if (p == "/") return p;
    auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives an empty string, which writeAtomically()
// turns into ".". The final strip handles doubled slashes: "a//b" gives "a", not "a/".
std::string FileManager::deletingLastPathComponent(const std::string& path) {
    std::string p = stripTrailingSlashes(path);
    if (p == "/") return p;
    auto slash = p.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return stripTrailingSlashes(p.substr(0, slash));
}

// Only the last dot counts: "a.tar.gz" gives "gz". "name." gives an empty string, the same answer
// as for no extension at all.
std::string FileManager::pathExtension(const std::string& path) {
    std::string name = lastPathComponent(path);
    auto dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension.
    if (dot == std::string::npos || dot == 0 || name == "/") return "";
    return name.substr(dot + 1);
}

std::string FileManager::deletingPathExtension(const std::string& path) {
    std::string p = stripTrailingSlashes(path);
    std::string extension = pathExtension(p);
    if (extension.empty()) {
        // "name." loses its dangling dot, as it would lose an extension.
        std::string name = lastPathComponent(p);
        // Spares "." and "..", which are folder names.
        if (name.size() > 1 && name.back() == '.' && name != "..") p.pop_back();
        return p;
    }
    // The extra 1 is the dot: "/x/a.tar.gz" has 11 characters, so 11 - 2 - 1 keeps the first 8,
    // "/x/a.tar".
    return p.substr(0, p.size() - extension.size() - 1);
}

// Joins with a single slash: "/a/" and "/b/" give "/a/b". A leading slash on the component is
// dropped, so an absolute component still lands under the path. If either part is empty, the other
// is returned alone.
std::string FileManager::appendingPathComponent(const std::string& path, const std::string& component) {
    std::string tail = component;
    while (!tail.empty() && tail.front() == '/') tail.erase(tail.begin());
    tail = stripTrailingSlashes(tail);
    if (path.empty()) return tail;
    std::string head = stripTrailingSlashes(path);
    if (tail.empty()) return head;
    if (head == "/") return "/" + tail;
    return head + "/" + tail;
}

}  // namespace platform
