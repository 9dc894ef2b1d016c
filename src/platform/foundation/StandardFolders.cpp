/*
 * Works out where the user's folders are from environment variables, the password database and
 * user-dirs.dirs. The config, data, cache and media folders default to places under homeFolder(),
 * while runtimeFolder() falls back to a per-user folder under the temporary one. Only that
 * per-user folder is created and checked here; the other paths are returned without looking
 * whether they exist. It is cached under a mutex, and the others are worked out afresh on each
 * call.
 */
#include "platform/foundation/StandardFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/foundation/FileManager.h"

namespace platform {

namespace {

// The size test keeps the root: "/a//" gives "/a", but "/" stays "/".
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An unset or empty variable gives nothing; so does a relative path, which the XDG rules say to
// ignore because it would depend on the current folder.
std::string absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return {};
    return withoutTrailingSlash(value);
}

std::string inHome(const char* relative) {
    std::string home = StandardFolders::homeFolder();
    // A home of "/" already ends in a slash; adding another would give "//.config".
    return (home == "/" ? home : home + "/") + relative;
}

bool isPrivateFolder(const std::string& path) {
    struct stat info {};
    // lstat does not follow a link, so a link fails the directory test even when it points to a
    // private folder. Mode 0750 is refused for its group bits, 0500 for the missing owner write
    // bit.
    if (::lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0 &&
           (info.st_mode & 0700) == 0700;
}

std::string makePrivateFolder(const std::string& base) {
    std::string name = base + "/vantrel-" + std::to_string(::geteuid());
    if (::mkdir(name.c_str(), 0700) == 0 || errno == EEXIST) {
        if (isPrivateFolder(name)) return name;
    }
    // The usual name is taken by something we must not trust (another user's folder, a link, a
    // folder others can write into): a fresh unique folder is safe by construction.
    std::string pattern = name + "-XXXXXX";
    // mkdtemp replaces the X's inside pattern itself and makes the folder with mode 0700.
    if (::mkdtemp(pattern.data())) return pattern;
    return {};
}

// Reads one entry such as XDG_VIDEOS_DIR="$HOME/Videos" from user-dirs.dirs.
std::string userDirectory(const std::string& key, const char* fallback) {
    // A few lines of names; anything much larger is no such file.
    constexpr std::uint64_t kMostBytes = 1 << 20;
    const auto bytes =
        FileManager::readFile(StandardFolders::configHome() + "/user-dirs.dirs", nullptr, kMostBytes);
    std::istringstream in(bytes ? std::string(bytes->begin(), bytes->end()) : std::string());
    std::string line;
    std::string found;
    while (std::getline(in, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        if (line.compare(start, key.size(), key) != 0) continue;
        std::size_t pos = line.find_first_not_of(" \t", start + key.size());
        // Requiring '=' next also rejects a longer name that merely begins with key.
        if (pos == std::string::npos || line[pos] != '=') continue;
        pos = line.find_first_not_of(" \t", pos + 1);
        if (pos == std::string::npos) continue;

        std::string raw;
        if (line[pos] == '"') {
            bool closed = false;
            for (std::size_t i = pos + 1; i < line.size(); ++i) {
                // A backslash keeps the next character as it is, so an escaped quote does not end
                // the value.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    raw += line[++i];
                } else if (line[i] == '"') {
                    closed = true;
                    break;
                } else {
                    raw += line[i];
                }
            }
            if (!closed) continue;
        } else {
            std::size_t end = line.find_first_of(" \t", pos);
            raw = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        }

        std::string path;
        if (raw == "$HOME" || raw.rfind("$HOME/", 0) == 0) {
            // Five is the length of "$HOME": "$HOME/Videos" leaves "/Videos", and "$HOME" alone
            // leaves nothing, naming the home folder itself.
            path = StandardFolders::homeFolder() + raw.substr(5);
        } else if (!raw.empty() && raw[0] == '/') {
            path = raw;
        } else {
            continue;
        }
        found = withoutTrailingSlash(path);  // the last entry of a key wins, as in a shell
    }
    // A skipped line leaves an earlier good entry in place; the fallback is used only when none
    // was accepted.
    return found.empty() ? inHome(fallback) : found;
}

}  // namespace

std::string StandardFolders::homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return withoutTrailingSlash(home);
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no fixed limit, hence the default size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir && *result->pw_dir) {
        // pw_dir points into buffer, so it is copied into a string before buffer goes away.
        return withoutTrailingSlash(result->pw_dir);
    }
    return "/";
}

std::string StandardFolders::configHome() {
    std::string path = absoluteFromEnvironment("XDG_CONFIG_HOME");
    return path.empty() ? inHome(".config") : path;
}

std::string StandardFolders::dataHome() {
    std::string path = absoluteFromEnvironment("XDG_DATA_HOME");
    return path.empty() ? inHome(".local/share") : path;
}

std::string StandardFolders::cacheHome() {
    std::string path = absoluteFromEnvironment("XDG_CACHE_HOME");
    return path.empty() ? inHome(".cache") : path;
}

std::string StandardFolders::runtimeFolder() {
    std::string path = absoluteFromEnvironment("XDG_RUNTIME_DIR");
    return path.empty() ? userTemporaryFolder() : path;
}

std::string StandardFolders::temporaryFolder() {
    std::string path = absoluteFromEnvironment("TMPDIR");
    return path.empty() ? "/tmp" : path;
}

std::string StandardFolders::userTemporaryFolder() {
    static std::mutex lock;
    static std::string cachedBase;
    static std::string cachedFolder;

    std::string base = temporaryFolder();
    std::lock_guard guard(lock);
    // The folder is checked again on each call, as it may have been removed or changed meanwhile;
    // a different TMPDIR misses the cache.
    if (base == cachedBase && isPrivateFolder(cachedFolder)) return cachedFolder;

    std::string folder = makePrivateFolder(base);
    // A TMPDIR that is missing or read-only should not leave the program without a folder.
    if (folder.empty() && base != "/tmp") folder = makePrivateFolder("/tmp");
    cachedBase = base;
    // A failure is stored as an empty path, which isPrivateFolder refuses, so the next call tries
    // again.
    cachedFolder = folder;
    return folder;
}

std::string StandardFolders::videosFolder() {
    return userDirectory("XDG_VIDEOS_DIR", "Videos");
}
std::string StandardFolders::picturesFolder() {
    return userDirectory("XDG_PICTURES_DIR", "Pictures");
}
std::string StandardFolders::musicFolder() {
    return userDirectory("XDG_MUSIC_DIR", "Music");
}
std::string StandardFolders::desktopFolder() {
    return userDirectory("XDG_DESKTOP_DIR", "Desktop");
}
std::string StandardFolders::downloadsFolder() {
    // The key has DOWNLOAD in the singular, unlike the default folder name.
    return userDirectory("XDG_DOWNLOAD_DIR", "Downloads");
}

}  // namespace platform
