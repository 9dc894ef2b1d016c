// platform::StandardFolders: where the user's home, configuration, data, cache, temporary and
// media folders are. Every answer is an absolute path without a trailing slash.
// The environment is read on every call, so a changed HOME, XDG_* or TMPDIR is honoured at once.
// Safe on any thread.
#pragma once

#include <string>

namespace platform {

class StandardFolders {
public:
    // $HOME, else the home folder of the password database.
    static std::string homeFolder();
    // $XDG_CONFIG_HOME, else ~/.config.
    static std::string configHome();
    // $XDG_DATA_HOME, else ~/.local/share.
    static std::string dataHome();
    // $XDG_CACHE_HOME, else ~/.cache.
    static std::string cacheHome();
    // $XDG_RUNTIME_DIR, else the private temporary folder of this user.
    static std::string runtimeFolder();
    // $TMPDIR, else /tmp. Shared with every user: never put predictable names here.
    static std::string temporaryFolder();
    // A folder only this user can reach, "<temporary folder>/vantrel-<uid>" when that is safe to
    // use, else a freshly made unique folder. Empty when no folder could be made at all.
    static std::string userTemporaryFolder();

    // The user's media folders from $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Videos and so on.
    static std::string videosFolder();
    static std::string picturesFolder();
    static std::string musicFolder();
    static std::string desktopFolder();
    static std::string downloadsFolder();
};

}  // namespace platform
