#include "platform/system/Workspace.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/foundation/FileManager.h"

extern char** environ;

namespace platform {

bool launchDetached(const std::vector<std::string>& argv, ExitHandler onExit) {
    if (argv.empty() || argv.front().empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // A session of its own: a browser started from here must outlive this program and its
    // terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    int result = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) return false;

    std::thread([pid, onExit = std::move(onExit)] {
        int status = 0;
        pid_t waited;
        do {
            waited = ::waitpid(pid, &status, 0);
        } while (waited < 0 && errno == EINTR);
        int code = (waited == pid && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
        if (onExit) onExit(code);
    }).detach();
    return true;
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

bool Workspace::openFile(const std::string& path) {
    if (!FileManager::fileExists(path)) return false;
    return launcher()({"xdg-open", fileURLForPath(path)}, {});
}

bool Workspace::selectFile(const std::string& path) {
    if (!FileManager::fileExists(path)) return false;
    Launcher launch = launcher();
    std::string folder = FileManager::deletingLastPathComponent(absolutePath(path));
    // The file managers' common interface selects the item; without one, the folder is opened.
    auto openFolder = [launch, folder] { return launch({"xdg-open", fileURLForPath(folder)}, {}); };
    bool started = launch({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
                           "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                           "array:string:" + fileURLForPath(path), "string:"},
                          [openFolder](int status) {
                              if (status != 0) openFolder();
                          });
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
