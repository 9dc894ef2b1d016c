/*
 * Keeps a process-wide list of login credentials in memory and mirrors the permanent ones to a
 * property list file. Lookups and changes take mutex_ and first call loadLocked, which reads the
 * file once per path. A change that touches a permanent entry then rewrites the whole file through
 * saveLocked and writePrivateFile. The two Locked methods take no lock themselves, so the caller
 * must hold mutex_. setStorageFile should run before permanent credentials are added, because a
 * change of path drops the permanent entries held in memory.
 */
#include "platform/net/CredentialStorage.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

namespace platform::net {

namespace {

// Writes the bytes beside the target with mode 0600 and renames them over it.
bool writePrivateFile(const std::string& path, const platform::Data& bytes) {
    platform::FileManager::createDirectory(platform::FileManager::deletingLastPathComponent(path));
    // The temporary file sits in the target's own directory, so the rename stays within one file
    // system and replaces the old file in one step. A reader sees either the old contents or the
    // complete new ones.
    const std::string temporary = path + ".XXXXXX";
    // mkstemp overwrites the XXXXXX in place, so it needs a writable, null-terminated buffer.
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());  // mkstemp makes the file with mode 0600
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked: of 1000 bytes it may accept 600, and the next
        // round then starts at offset 600 with 400 left.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    const bool written = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(name.data(), path.c_str()) != 0) {
        ::unlink(name.data());
        return false;
    }
    return true;
}

}  // namespace

CredentialStorage& CredentialStorage::sharedCredentialStorage() {
    static CredentialStorage* storage = new CredentialStorage();  // used until the process ends
    return *storage;
}

void CredentialStorage::setStorageFile(std::string path) {
    std::lock_guard lock(mutex_);
    if (path == storageFile_) return;
    storageFile_ = std::move(path);
    loaded_ = false;
    // Permanent entries belong to the previous file, so they leave memory here, and those of the
    // new file are read on the next use. Session entries stay.
    std::erase_if(entries_, [](const Entry& e) {
        return e.credential.persistence == URLCredential::Persistence::Permanent;
    });
}

void CredentialStorage::loadLocked() {
    if (loaded_) return;
    // Set before the early returns, so a missing file is looked for once and not on each call.
    loaded_ = true;
    if (storageFile_.empty()) return;
    struct stat st {};
    if (::stat(storageFile_.c_str(), &st) != 0) return;
    // A file that others could read is not trusted to hold only what we wrote; tighten it.
    if ((st.st_mode & 077) != 0) ::chmod(storageFile_.c_str(), 0600);
    auto root = platform::PropertyList::readFile(storageFile_);
    if (!root || !root->isArray()) return;
    for (const auto& item : root->arrayValue()) {
        Entry entry;
        entry.space.host = item["host"].toString();
        entry.space.port = static_cast<int>(item["port"].toInteger());
        entry.space.protocol = item["protocol"].toString();
        entry.space.realm = item["realm"].toString();
        entry.space.authenticationMethod = item["method"].toString();
        entry.space.isProxy = item["proxy"].toBool();
        entry.credential.user = item["user"].toString();
        entry.credential.password = item["password"].toString();
        entry.credential.persistence = URLCredential::Persistence::Permanent;
        if (!entry.space.host.empty()) entries_.push_back(std::move(entry));
    }
}

// Rebuilds the file from entries_ alone, so loadLocked must have run first, or saved credentials
// not yet read would be lost.
void CredentialStorage::saveLocked() {
    if (storageFile_.empty()) return;
    platform::Value root = platform::Value::array();
    for (const auto& entry : entries_) {
        if (entry.credential.persistence != URLCredential::Persistence::Permanent) continue;
        platform::Value item = platform::Value::dictionary();
        item.set("host", entry.space.host);
        item.set("port", entry.space.port);
        item.set("protocol", entry.space.protocol);
        item.set("realm", entry.space.realm);
        item.set("method", entry.space.authenticationMethod);
        item.set("proxy", entry.space.isProxy);
        item.set("user", entry.credential.user);
        item.set("password", entry.credential.password);
        root.append(std::move(item));
    }
    if (auto bytes = platform::PropertyList::serialize(root)) writePrivateFile(storageFile_, *bytes);
}

std::optional<URLCredential> CredentialStorage::defaultCredentialForProtectionSpace(
    const ProtectionSpace& space) {
    std::lock_guard lock(mutex_);
    loadLocked();
    for (const auto& entry : entries_) {
        if (entry.space == space) return entry.credential;
    }
    return std::nullopt;
}

void CredentialStorage::setDefaultCredential(const URLCredential& credential, const ProtectionSpace& space) {
    std::lock_guard lock(mutex_);
    loadLocked();
    // Permanent entries are erased in a pass of their own to learn whether the file has to change.
    // When a session credential replaces a permanent one, the file must be rewritten too, or the
    // old password would return at the next start.
    const bool hadPermanent =
        std::erase_if(entries_, [&](const Entry& e) {
            return e.space == space && e.credential.persistence == URLCredential::Persistence::Permanent;
        }) > 0;
    std::erase_if(entries_, [&](const Entry& e) { return e.space == space; });
    if (credential.persistence != URLCredential::Persistence::None) entries_.push_back({space, credential});
    if (hadPermanent || credential.persistence == URLCredential::Persistence::Permanent) saveLocked();
}

// Matches on space and user name; the password is not compared.
void CredentialStorage::removeCredential(const URLCredential& credential, const ProtectionSpace& space) {
    std::lock_guard lock(mutex_);
    loadLocked();
    bool removedPermanent = false;
    std::erase_if(entries_, [&](const Entry& e) {
        const bool match = e.space == space && e.credential.user == credential.user;
        if (match && e.credential.persistence == URLCredential::Persistence::Permanent)
            removedPermanent = true;
        return match;
    });
    if (removedPermanent) saveLocked();
}

}  // namespace platform::net
