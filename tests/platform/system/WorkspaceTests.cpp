// Workspace requests: the programs and arguments they start, and the detached launcher itself
// (with harmless programs only).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>

#include "platform/foundation/FileManager.h"
#include "platform/system/SystemInfo.h"
#include "platform/system/Workspace.h"
#include "support/TestEnvironment.h"

using platform::ExitHandler;
using platform::Workspace;
using Argv = std::vector<std::string>;

namespace {

// Records every start; answers with `started` and, when it is set, reports `exitStatus` at once.
struct RecordingLauncher {
    std::vector<Argv> starts;
    bool started = true;
    std::optional<int> exitStatus;

    Workspace::Launcher launcher() {
        return [this](const Argv& argv, ExitHandler onExit) {
            starts.push_back(argv);
            if (started && exitStatus && onExit) onExit(*exitStatus);
            return started;
        };
    }
};

int waitForExit(std::future<int>& status) {
    if (status.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return -1000;
    return status.get();
}

}  // namespace

TEST(WorkspaceLaunch, ReportsTheExitStatusAndPassesArgumentsAsTheyAre) {
    std::promise<int> exited;
    auto status = exited.get_future();
    ASSERT_TRUE(platform::launchDetached({"sh", "-c", "exit 3"}, [&](int s) { exited.set_value(s); }));
    EXPECT_EQ(waitForExit(status), 3);

    // A shell would split this name and run the command substitution.
    std::string folder = vantrel::testing::makeTempFolder("launch");
    const std::string literal = "a b;$(touch injected)";
    std::string name = folder + "/" + literal;
    std::promise<int> touched;
    auto touchStatus = touched.get_future();
    ASSERT_TRUE(platform::launchDetached({"touch", name}, [&](int s) { touched.set_value(s); }));
    EXPECT_EQ(waitForExit(touchStatus), 0);
    EXPECT_EQ(platform::FileManager::contentsOfDirectory(folder), std::vector<std::string>{literal});

    EXPECT_FALSE(platform::launchDetached({"vantrel-no-such-program-here"}));
    EXPECT_FALSE(platform::launchDetached({}));
}

TEST(WorkspaceLaunch, ChildDoesNotInheritStandardInput) {
    std::string folder = vantrel::testing::makeTempFolder("stdin");
    std::promise<int> exited;
    auto status = exited.get_future();
    // Reading standard input must end at once (it is /dev/null), whatever this process has there.
    ASSERT_TRUE(
        platform::launchDetached({"sh", "-c", "cat > \"$1\"; echo done >> \"$1\"", "sh", folder + "/out"},
                                 [&](int s) { exited.set_value(s); }));
    EXPECT_EQ(waitForExit(status), 0);
    EXPECT_EQ(vantrel::testing::readFile(folder + "/out"), "done\n");
}

TEST(WorkspaceRequests, OpeningAddressesAndFiles) {
    std::string folder = vantrel::testing::makeTempFolder("open");
    vantrel::testing::writeFile(folder + "/My Film,1.mp4", "");
    RecordingLauncher recorder;
    Workspace workspace(recorder.launcher());

    EXPECT_TRUE(workspace.openURL("https://example.com/?q=a b"));
    EXPECT_FALSE(workspace.openURL(""));
    EXPECT_TRUE(workspace.openFile(folder + "/My Film,1.mp4"));
    EXPECT_FALSE(workspace.openFile(folder + "/missing.mp4"));
    EXPECT_EQ(recorder.starts, (std::vector<Argv>{
                                   {"xdg-open", "https://example.com/?q=a b"},
                                   {"xdg-open", platform::fileURLForPath(folder + "/My Film,1.mp4")},
                               }));

    recorder.started = false;
    EXPECT_FALSE(workspace.openURL("https://example.com"));
}

TEST(WorkspaceRequests, SelectingAFileFallsBackToItsFolder) {
    std::string folder = vantrel::testing::makeTempFolder("select");
    std::string file = vantrel::testing::writeFile(folder + "/clip.mkv", "");
    const Argv showItems = {"dbus-send",
                            "--session",
                            "--print-reply",
                            "--dest=org.freedesktop.FileManager1",
                            "/org/freedesktop/FileManager1",
                            "org.freedesktop.FileManager1.ShowItems",
                            "array:string:" + platform::fileURLForPath(file),
                            "string:"};
    const Argv openFolder = {"xdg-open", platform::fileURLForPath(folder)};

    struct Case {
        bool started;
        std::optional<int> exitStatus;
        std::vector<Argv> expected;
    } cases[] = {
        {true, 0, {showItems}},
        {true, std::nullopt, {showItems}},
        {true, 1, {showItems, openFolder}},
        {false, std::nullopt, {showItems, openFolder}},
    };
    for (const auto& c : cases) {
        RecordingLauncher recorder;
        recorder.exitStatus = c.exitStatus;
        recorder.started = c.started;
        Workspace workspace([&](const Argv& argv, ExitHandler onExit) {
            // Only the file manager's interface fails; the folder always opens.
            if (argv.front() == "xdg-open") {
                recorder.starts.push_back(argv);
                return true;
            }
            return recorder.launcher()(argv, std::move(onExit));
        });
        workspace.selectFile(file);
        EXPECT_EQ(recorder.starts, c.expected) << "started " << c.started;
    }

    RecordingLauncher recorder;
    Workspace workspace(recorder.launcher());
    EXPECT_FALSE(workspace.selectFile(folder + "/missing.mkv"));
    EXPECT_TRUE(recorder.starts.empty());
}

TEST(WorkspaceRequests, PowerRequests) {
    RecordingLauncher recorder;
    Workspace workspace(recorder.launcher());
    EXPECT_TRUE(workspace.powerOff());
    EXPECT_TRUE(workspace.reboot());
    EXPECT_EQ(recorder.starts, (std::vector<Argv>{{"systemctl", "poweroff"}, {"systemctl", "reboot"}}));
}

TEST(WorkspaceRequests, FileURLsEncodeEverythingButPlainCharacters) {
    struct Case {
        const char* path;
        const char* url;
    } cases[] = {
        {"/tmp/plain-name_1.~x", "file:///tmp/plain-name_1.~x"},
        {"/tmp/a b,c%d", "file:///tmp/a%20b%2Cc%25d"},
        {"/tmp/\xC3\xA9t\xC3\xA9#?&", "file:///tmp/%C3%A9t%C3%A9%23%3F%26"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::fileURLForPath(c.path), c.url);

    std::string relative = platform::fileURLForPath("some file");
    EXPECT_EQ(relative.rfind("file:///", 0), 0u);
    EXPECT_EQ(relative.substr(relative.size() - 12), "/some%20file");
}

TEST(SystemInfoFacts, WordSize) {
#if defined(__x86_64__) || defined(__aarch64__)
    EXPECT_TRUE(platform::SystemInfo::is64BitProcessor());
#endif
}
