/*
 * Keeps settings in two dictionaries, the user's values and the registered defaults, and looks
 * them up in that order. The constructor loads the file; after that the typed readers go through
 * objectForKey() and the typed setters through setObject(), so locking and validation sit in one
 * place. Changes stay in memory and set changed_ until synchronize() writes them. unreadable_
 * blocks that write for the life of the object, so a file that could not be read or set aside is
 * not replaced.
 */
#include "platform/foundation/UserDefaults.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"

namespace platform {

namespace {

// An empty HOME counts as unset. The password entry lives in storage owned by the C library, so
// its folder is copied into a string at once.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::string standardPath() {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules ask.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder = (config && config[0] == '/')
                             ? std::string(config)
                             : FileManager::appendingPathComponent(homeFolder(), ".config");
    return FileManager::appendingPathComponent(FileManager::appendingPathComponent(folder, "Quillora"),
                                               "Vantrel.plist");
}

// What an XML property list can hold; checked on the way in so one bad value cannot make every
// later write fail.
bool storable(const Value& value, int depth = 0) {
    // The outermost value has depth 0, so a number inside 128 nested arrays still passes and one
    // inside 129 is refused. The limit also bounds this recursion.
    if (depth > 128) return false;
    switch (value.type()) {
        case Value::Type::Null:
            return false;
        case Value::Type::String:
            return value.string().find('\0') == std::string::npos;
        case Value::Type::Array:
            for (const Value& item : value.arrayValue())
                if (!storable(item, depth + 1)) return false;
            return true;
        case Value::Type::Dictionary:
            for (const auto& [key, item] : value.dictionaryValue())
                if (key.find('\0') != std::string::npos || !storable(item, depth + 1)) return false;
            return true;
        default:
            return true;
    }
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    // Built on the first call, which C++ makes thread-safe. The environment is read only then, so
    // a later change of HOME does not move the file.
    static UserDefaults instance(standardPath());
    return instance;
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) {
    load();
}

// Runs only from the constructor, before another thread can hold the object, and so takes no lock.
// With no file both flags stay false, and synchronize() writes nothing until a value is set.
void UserDefaults::load() {
    if (!FileManager::fileExists(path_)) return;
    std::string error;
    auto bytes = FileManager::readFile(path_, &error, PropertyList::kMaxFileSize);
    if (!bytes) {
        unreadable_ = true;
        std::fprintf(stderr, "%s; the settings file will be left as it is and defaults are used\n",
                     error.c_str());
        return;
    }
    auto parsed = PropertyList::parse(*bytes);
    if (parsed && parsed->isDictionary()) {
        user_ = parsed->dictionaryValue();
        return;
    }
    // Through a link the damaged file is its destination; the link stays for the fresh file.
    const std::string damaged = FileManager::destinationOfSymbolicLinks(path_);
    const std::string aside = damaged + ".damaged";
    // rename() replaces an older copy at `aside`; that one was set aside by us too.
    if (std::rename(damaged.c_str(), aside.c_str()) != 0) {
        unreadable_ = true;
        std::fprintf(stderr,
                     "the settings file %s is damaged and cannot be set aside (%s); defaults are used\n",
                     path_.c_str(), std::strerror(errno));
        return;
    }
    std::fprintf(stderr, "the settings file %s is damaged; it was moved to %s and defaults are used\n",
                 path_.c_str(), aside.c_str());
    // Makes the next synchronize() write a fresh file even if no setting is touched in between.
    changed_ = true;
}

void UserDefaults::registerDefaults(const Dictionary& defaults) {
    std::lock_guard lock(mutex_);
    // changed_ stays as it is, because this domain is not part of what synchronize() writes.
    for (const auto& [key, value] : defaults) registered_.insert_or_assign(key, value);
}

Value UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    // The user's value wins whatever its type. With "abc" stored and 5 registered, integerForKey()
    // gives 0, not 5. The result is a copy, so it stays valid after the lock is released.
    if (auto it = user_.find(key); it != user_.end()) return it->second;
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    return Value();
}

void UserDefaults::setObject(Value value, std::string_view key) {
    // Handled before the lock is taken: removeObjectForKey() locks the same non-recursive mutex
    // and would deadlock under it.
    if (value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    if (!storable(value) || key.find('\0') != std::string_view::npos) {
        std::fprintf(stderr, "the setting \"%.*s\" cannot be stored in a property list; it was not changed\n",
                     static_cast<int>(key.size()), key.data());
        return;
    }
    std::lock_guard lock(mutex_);
    auto it = user_.find(key);
    if (it != user_.end()) {
        // An equal value leaves changed_ alone and saves a write. Equality includes the type, so
        // integer 1 replaces a stored true.
        if (it->second == value) return;
        it->second = std::move(value);
    } else {
        user_.emplace(std::string(key), std::move(value));
    }
    changed_ = true;
}

// Removes only the user's value; a registered default for the key shows through again. A missing
// key does not cause a write.
void UserDefaults::removeObjectForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = user_.find(key);
    if (it == user_.end()) return;
    user_.erase(it);
    changed_ = true;
}

bool UserDefaults::boolForKey(std::string_view key) const {
    return objectForKey(key).toBool();
}
std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    return objectForKey(key).toInteger();
}
double UserDefaults::doubleForKey(std::string_view key) const {
    return objectForKey(key).toReal();
}
std::string UserDefaults::stringForKey(std::string_view key) const {
    return objectForKey(key).toString();
}
// The accessor returns a reference into a temporary Value, so this method and the two below must
// return by value: the copy is made before the temporary dies.
Data UserDefaults::dataForKey(std::string_view key) const {
    return objectForKey(key).data();
}
Array UserDefaults::arrayForKey(std::string_view key) const {
    return objectForKey(key).arrayValue();
}
Dictionary UserDefaults::dictionaryForKey(std::string_view key) const {
    return objectForKey(key).dictionaryValue();
}

void UserDefaults::setBool(bool value, std::string_view key) {
    setObject(Value(value), key);
}
void UserDefaults::setInteger(std::int64_t value, std::string_view key) {
    setObject(Value(value), key);
}
void UserDefaults::setDouble(double value, std::string_view key) {
    setObject(Value(value), key);
}
// An empty string is stored as a value of its own; it does not remove the key.
void UserDefaults::setString(std::string_view value, std::string_view key) {
    setObject(Value(value), key);
}

bool UserDefaults::synchronize() {
    // Held during the whole write, so no setter can slip in a change that is not in the bytes but
    // whose changed_ mark is then cleared.
    std::lock_guard lock(mutex_);
    // Tested before changed_, so the caller learns of the blocked file even when there is nothing
    // to save.
    if (unreadable_) return false;
    if (!changed_) return true;
    auto bytes = PropertyList::serialize(Value(user_), PropertyList::Format::XML);
    std::string error;
    if (!bytes) {
        error = "the settings cannot be written as a property list";
    } else if (std::string folder = FileManager::deletingLastPathComponent(path_);
               (folder.empty() || FileManager::createDirectory(folder, true, &error)) &&
               FileManager::writeAtomically(path_, *bytes, &error)) {
        // Cleared only after the write succeeded; after a failure the next call tries again.
        changed_ = false;
        return true;
    }
    std::fprintf(stderr, "cannot save the settings: %s\n", error.c_str());
    return false;
}

}  // namespace platform
