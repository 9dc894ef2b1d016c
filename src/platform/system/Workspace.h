// platform::Workspace: hands addresses, files and folders to the user's desktop (browser, default
// applications, file manager) and asks the system to power off, restart or end the session.
// Every request starts a helper program (xdg-open, dbus-send, systemctl, loginctl) with its
// arguments passed as they are, never through a shell, and returns without waiting for it.
// The launcher can be replaced, so that tests see the requests without anything being opened.
// Safe on any thread.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Called once the started program has ended, on a background thread, with its exit status
// (-1 when a signal ended it).
using ExitHandler = std::function<void(int status)>;

// Starts argv[0] (looked up in PATH) in a session of its own, with standard input from /dev/null,
// and reaps it when it ends. False when the program could not be started.
bool launchDetached(const std::vector<std::string>& argv, ExitHandler onExit = {});

class Workspace {
public:
    using Launcher = std::function<bool(const std::vector<std::string>& argv, ExitHandler onExit)>;

    static Workspace& shared();

    Workspace();  // starts real programs through launchDetached
    explicit Workspace(Launcher launcher);

    void setLauncher(Launcher launcher);

    // Opens an address in the default browser (or whatever the desktop has for its scheme).
    bool openURL(const std::string& url);
    // Opens a file with its default application, or a folder in the file manager. False, and
    // nothing started, when nothing exists at the path or the opener cannot be started. The
    // opener ends with a non-zero status when nothing could open the item: `onExit` hears it.
    bool openFile(const std::string& path, ExitHandler onExit = {});
    // Shows the item selected in a file-manager window; where the file manager cannot be asked to
    // select it, opens the folder that holds it.
    bool selectFile(const std::string& path);

    bool powerOff();
    bool reboot();
    // Ends the current desktop session without asking; false when the session is not known.
    bool logOut();

private:
    Launcher launcher() const;

    mutable std::mutex lock_;
    Launcher launcher_;
};

// "file://" followed by the absolute path with every byte outside the unreserved set and "/"
// percent-encoded.
std::string fileURLForPath(const std::string& path);

}  // namespace platform
