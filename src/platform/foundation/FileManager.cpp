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
            mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
            break;
        }
    }
    return 0666 & ~mask;
}

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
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

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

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
    const auto status = fs::symlink_status(from, ec);
    if (!ec) {
        if (fs::is_symlink(status)) {
            fs::copy_symlink(from, to, ec);
        } else if (fs::is_directory(status)) {
            fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        } else {
            fs::copy_file(from, to, fs::copy_options::none, ec);
        }
    }
    if (!ec) return true;
    std::error_code ignored;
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
    if (ec) return std::nullopt;
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::uint64_t> FileManager::fileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

std::optional<Data> FileManager::readFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    Data data;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        data.insert(data.end(), buffer, buffer + n);
    }
    ::close(fd);
    return data;
}

bool FileManager::writeAtomically(const std::string& path, const void* bytes, std::size_t size,
                                  std::string* error) {
    if (path.empty() || path.back() == '/') {
        setError(error, fmt::format("cannot write \"{}\": not a file path", path));
        return false;
    }
    std::string folder = deletingLastPathComponent(path);
    if (folder.empty()) folder = ".";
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

std::string FileManager::deletingLastPathComponent(const std::string& path) {
    std::string p = stripTrailingSlashes(path);
    if (p == "/") return p;
    auto slash = p.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return stripTrailingSlashes(p.substr(0, slash));
}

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
        if (name.size() > 1 && name.back() == '.' && name != "..") p.pop_back();
        return p;
    }
    return p.substr(0, p.size() - extension.size() - 1);
}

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
