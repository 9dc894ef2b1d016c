/*
 * Turns each desktop or system request into an argument list and hands it to the launcher, which
 * is launchDetached unless another was set. The launcher is copied under the lock and called
 * outside it, so a slow start blocks nobody and a replacement affects later requests only. The
 * returned bool tells just whether the helper started; how it ended is known only through an exit
 * handler.
 */
#include "platform/system/Workspace.h"

#include <cstdlib>
#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Task.h"

namespace platform {

bool launchDetached(const std::vector<std::string>& argv, ExitHandler onExit) {
    // Also guards the argv.begin() + 1 below, which needs at least one element.
    if (argv.empty() || argv.front().empty()) return false;
    Task task;
    task.setLaunchPath(argv.front());
    task.setSearchesPath(true);
    task.setArguments({argv.begin() + 1, argv.end()});
    task.setStandardInput(Task::Stream::nullDevice());
    task.setStandardOutput(Task::Stream::inherited());
    task.setStandardError(Task::Stream::inherited());
    // A session of its own: a browser started from here must outlive this program and its
    // terminal.
    task.setStartsSession(true);
    if (onExit) {
        task.setTerminationHandler([onExit = std::move(onExit)](int status, Task::TerminationReason reason) {
            onExit(reason == Task::TerminationReason::Exit ? status : -1);
        });
    }
    task.detach();
    return task.launch();
}

namespace {

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).string();
    return ec ? path : absolute;
}

}  // namespace

std::string fileURLForPath(const std::string& path) {
    std::string absolute = absolutePath(path);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : absolute) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url.push_back(static_cast<char>(c));
        } else {
            url.push_back('%');
            url.push_back(kHex[c >> 4]);
            url.push_back(kHex[c & 0xF]);
        }
    }
    return url;
}

Workspace& Workspace::shared() {
    static Workspace* workspace = new Workspace();  // never released: reapers may still report
    return *workspace;
}

Workspace::Workspace() : launcher_(launchDetached) {}

Workspace::Workspace(Launcher launcher) : launcher_(std::move(launcher)) {}

void Workspace::setLauncher(Launcher launcher) {
    std::lock_guard guard(lock_);
    launcher_ = std::move(launcher);
}

Workspace::Launcher Workspace::launcher() const {
    std::lock_guard guard(lock_);
    return launcher_;
}

bool Workspace::openURL(const std::string& url) {
    if (url.empty()) return false;
    return launcher()({"xdg-open", url}, {});
}

bool Workspace::openFile(const std::string& path, ExitHandler onExit) {
    if (!FileManager::fileExists(path)) return false;
    return launcher()({"xdg-open", fileURLForPath(path)}, std::move(onExit));
}

bool Workspace::selectFile(const std::string& path) {
    if (!FileManager::fileExists(path)) return false;
    Launcher launch = launcher();
    // The launcher and folder are captured by value because the exit handler may run after
    // selectFile has returned.
    std::string folder = FileManager::deletingLastPathComponent(absolutePath(path));
    // The file managers' common interface selects the item; without one, the folder is opened.
    auto openFolder = [launch, folder] { return launch({"xdg-open", fileURLForPath(folder)}, {}); };
    // --print-reply makes dbus-send wait for the answer, so a refused call shows in its exit
    // status. Commas separate array elements here; fileURLForPath encodes them as %2C, so one path
    // stays one element.
    bool started = launch({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
                           "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                           "array:string:" + fileURLForPath(path), "string:"},
                          [openFolder](int status) {
                              if (status != 0) openFolder();
                          });
    // The folder opens here only if dbus-send could not start; a later failure is left to the
    // handler above.
    return started || openFolder();
}

bool Workspace::powerOff() {
    return launcher()({"systemctl", "poweroff"}, {});
}

bool Workspace::reboot() {
    return launcher()({"systemctl", "reboot"}, {});
}

bool Workspace::logOut() {
    const char* session = std::getenv("XDG_SESSION_ID");
    if (!session || !*session) return false;
    return launcher()({"loginctl", "terminate-session", session}, {});
}

}  // namespace platform
