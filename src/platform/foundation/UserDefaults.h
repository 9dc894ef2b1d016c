// platform::UserDefaults: the user's settings, kept as an XML property list.
//
// Two domains are consulted in turn: the user's own values (read from and written to the file)
// and the registration domain (registerDefaults; never written). The file is read when the
// object is made; synchronize() writes it atomically, and only when something changed.
//
// A settings file that cannot be parsed, or whose top is not a dictionary, is renamed aside to
// "<path>.damaged" (replacing an older copy there, which is our own), the defaults are used and
// the next synchronize() writes a fresh file. Something at the path that cannot be read as a
// settings file (unreadable, too large, or no regular file: a FIFO, a device, a folder) is never
// overwritten: synchronize() then fails. A symbolic link at the path is followed for reading,
// setting aside and writing; the link itself stays.
//
// Safe on any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace platform {

class UserDefaults {
public:
    // The program's settings: "$XDG_CONFIG_HOME/Quillora/Vantrel.plist" (default ~/.config).
    static UserDefaults& standard();

    explicit UserDefaults(std::string path);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::string& path() const { return path_; }

    // Adds to the registration domain; a later registration of a key replaces the earlier one.
    void registerDefaults(const Dictionary& defaults);

    // The user's value, else the registered one, else a null value.
    Value objectForKey(std::string_view key) const;
    // A null value removes the key. A value that a property list cannot hold (a null inside an
    // array or dictionary, a string with a NUL character) is refused and logged.
    void setObject(Value value, std::string_view key);
    void removeObjectForKey(std::string_view key);

    // Lenient readers (see Value): absent or unsuitable values give false, 0, "" or empty.
    bool boolForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    std::string stringForKey(std::string_view key) const;
    Data dataForKey(std::string_view key) const;
    Array arrayForKey(std::string_view key) const;
    Dictionary dictionaryForKey(std::string_view key) const;

    void setBool(bool value, std::string_view key);
    void setInteger(std::int64_t value, std::string_view key);
    void setDouble(double value, std::string_view key);
    void setString(std::string_view value, std::string_view key);

    // Writes the user's values when they changed since the last write, creating the folder.
    // True when the file on disk holds them.
    bool synchronize();

private:
    void load();

    const std::string path_;
    mutable std::mutex mutex_;
    Dictionary user_;
    Dictionary registered_;
    bool changed_ = false;
    bool unreadable_ = false;  // the file exists but could not be read: keep it as it is
};

}  // namespace platform
