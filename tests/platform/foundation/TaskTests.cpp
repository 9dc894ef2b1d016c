#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Task.h"
#include "support/TestEnvironment.h"

using platform::Task;

namespace {

// Collects what a task prints, separated by stream.
struct Lines {
    std::mutex mutex;
    std::vector<std::string> out, err;

    void attach(Task& task) {
        task.setOutputLineHandler([this](const std::string& line, bool isError) {
            std::lock_guard lock(mutex);
            (isError ? err : out).push_back(line);
        });
    }
    std::vector<std::string> outLines() {
        std::lock_guard lock(mutex);
        return out;
    }
};

Task& shell(Task& task, const std::string& script, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"-c", script, "sh"};
    args.insert(args.end(), extra.begin(), extra.end());
    task.setLaunchPath("/bin/sh");
    task.setArguments(std::move(args));
    return task;
}

bool processGone(pid_t pid) {
    return ::kill(pid, 0) == -1 && errno == ESRCH;
}

TEST(Task, DeliversLinesOfBothStreamsAndTheExitStatus) {
    Task task;
    Lines lines;
    lines.attach(shell(task, "echo out1; echo err1 >&2; printf 'a\\n\\nb'; printf 'tail' >&2; exit 3"));
    ASSERT_TRUE(task.launch()) << task.launchError();
    EXPECT_GT(task.processIdentifier(), 0);
    task.waitUntilExit();
    EXPECT_FALSE(task.isRunning());
    EXPECT_EQ(lines.out, (std::vector<std::string>{"out1", "a", "", "b"}));
    EXPECT_EQ(lines.err, (std::vector<std::string>{"err1", "tail"}));
    EXPECT_EQ(task.terminationStatus(), 3);
    EXPECT_EQ(task.terminationReason(), Task::TerminationReason::Exit);
    EXPECT_EQ(task.terminationSignal(), 0);
    EXPECT_FALSE(task.launch());  // a task runs once
}

TEST(Task, SettingsReachTheChildAndNothingElseLeaksIn) {
    const std::string folder = vantrel::testing::makeTempFolder("task");
    // A descriptor this process left inheritable must still not reach the child.
    const int stray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);

    Task task;
    Lines lines;
    shell(task, "printf '%s\\n' \"$PWD\" \"$VANTREL_PROBE\" \"$1\" \"$2\"; ls /proc/$$/fd",
          {"a b \"c\"", "$HOME"});
    task.setCurrentDirectoryPath(folder);
    task.setEnvironment({{"VANTREL_PROBE", "on"}});
    lines.attach(task);
    ASSERT_TRUE(task.launch()) << task.launchError();
    task.waitUntilExit();
    ::close(stray);

    const auto out = lines.outLines();
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(std::filesystem::canonical(out[0]), std::filesystem::canonical(folder));
    EXPECT_EQ(out[1], "on");
    EXPECT_EQ(out[2], "a b \"c\"");
    EXPECT_EQ(out[3], "$HOME");
    EXPECT_EQ(std::vector<std::string>(out.begin() + 4, out.end()),
              (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(task.terminationStatus(), 0);
}

TEST(Task, ProgramsThatCannotStartAreReported) {
    const std::string missing = vantrel::testing::testRoot() + "/no-such-program";
    Task task;
    task.setLaunchPath(missing);
    EXPECT_FALSE(task.launch());
    EXPECT_NE(task.launchError().find(missing), std::string::npos) << task.launchError();
    EXPECT_FALSE(task.isRunning());
    task.waitUntilExit();  // returns at once

    const std::string notExecutable =
        vantrel::testing::writeFile(vantrel::testing::testRoot() + "/plain.txt", "hi\n");
    std::string output = "stale";
    EXPECT_EQ(Task::run(notExecutable, {}, &output), -1);
    EXPECT_EQ(output, "");

    Task inMissingFolder;
    shell(inMissingFolder, "exit 0").setCurrentDirectoryPath(vantrel::testing::testRoot() + "/gone");
    EXPECT_FALSE(inMissingFolder.launch());
    EXPECT_FALSE(inMissingFolder.launchError().empty());
}

TEST(Task, TerminateEndsTheTaskEvenWhenAGrandchildHoldsItsOutput) {
    Task task;
    Lines lines;
    // The shell stays the parent of `sleep`, which keeps the output pipes open after the shell dies.
    lines.attach(shell(task, "sleep 30 & echo $!; wait"));
    ASSERT_TRUE(task.launch()) << task.launchError();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lines.outLines().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(lines.outLines().size(), 1u);
    const pid_t grandchild = std::stoi(lines.outLines()[0]);
    EXPECT_TRUE(task.isRunning());

    const auto start = std::chrono::steady_clock::now();
    task.terminate();
    task.waitUntilExit();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ::kill(grandchild, SIGKILL);
    EXPECT_EQ(task.terminationReason(), Task::TerminationReason::UncaughtSignal);
    EXPECT_EQ(task.terminationSignal(), SIGTERM);
    EXPECT_EQ(task.terminationStatus(), SIGTERM);  // a stopped run never reads as success
    task.terminate();                              // ended already: harmless

    Task sleeper;
    sleeper.setLaunchPath("/bin/sleep");
    sleeper.setArguments({"30"});
    ASSERT_TRUE(sleeper.launch());
    sleeper.kill();
    sleeper.waitUntilExit();
    EXPECT_EQ(sleeper.terminationSignal(), SIGKILL);
}

TEST(Task, StandardInputReachesTheChild) {
    Task cat;
    Lines lines;
    cat.setLaunchPath("/bin/cat");
    lines.attach(cat);
    ASSERT_TRUE(cat.launch());
    EXPECT_TRUE(cat.writeToStandardInput("hello\nwor"));
    EXPECT_TRUE(cat.writeToStandardInput("ld\n"));
    cat.closeStandardInput();
    cat.waitUntilExit();
    EXPECT_EQ(lines.out, (std::vector<std::string>{"hello", "world"}));
    EXPECT_FALSE(cat.writeToStandardInput("late"));

    // Writing to a child that has stopped reading fails instead of ending this process.
    Task quitter;
    shell(quitter, "exec 0<&-; exit 0");
    ASSERT_TRUE(quitter.launch());
    quitter.waitUntilExit();
    EXPECT_FALSE(quitter.writeToStandardInput(std::string(1 << 20, 'x')));
}

TEST(Task, RunCollectsStandardOutputExactly) {
    std::string output;
    EXPECT_EQ(Task::run("/bin/sh", {"-c", "printf 'x\\ny'; echo noise >&2; exit 4"}, &output), 4);
    EXPECT_EQ(output, "x\ny");
    // Input is closed, so a program reading it ends.
    EXPECT_EQ(Task::run("/bin/cat", {}, &output), 0);
    EXPECT_EQ(output, "");
}

TEST(Task, DestroyingARunningTaskKillsAndReapsIt) {
    pid_t pid = 0;
    {
        Task task;
        task.setLaunchPath("/bin/sleep");
        task.setArguments({"30"});
        ASSERT_TRUE(task.launch());
        pid = task.processIdentifier();
    }
    EXPECT_TRUE(processGone(pid));  // neither running nor left as a zombie
}

}  // namespace
