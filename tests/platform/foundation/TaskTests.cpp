/*
 * Runs real child processes, mostly small shell scripts, and checks what Task reports about their
 * output, input, descriptors and end. A test configures the task first, then launches it and
 * waits. Handlers collect lines while the child runs, possibly on another thread, and
 * waitUntilExit returns only after they have finished, so results are read without a lock from
 * then on. Waits on a termination handler use a future with a time limit, so that a lost callback
 * fails the test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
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
    // Guards both lists while the task runs. After waitUntilExit no handler is active, and the
    // tests read the lists directly.
    std::mutex mutex;
    std::vector<std::string> out, err;

    // The handler keeps a pointer to this object, which must therefore stay alive until the task
    // has ended.
    void attach(Task& task) {
        task.setOutputLineHandler([this](const std::string& line, bool isError) {
            std::lock_guard lock(mutex);
            (isError ? err : out).push_back(line);
        });
    }
    // Returns a copy, so the caller can look at the lines so far while more arrive.
    std::vector<std::string> outLines() {
        std::lock_guard lock(mutex);
        return out;
    }
};

// The "sh" after the script becomes $0, so the first extra argument is $1. Returns the task it was
// given, so that calls can be chained.
Task& shell(Task& task, const std::string& script, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"-c", script, "sh"};
    args.insert(args.end(), extra.begin(), extra.end());
    task.setLaunchPath("/bin/sh");
    task.setArguments(std::move(args));
    return task;
}

// Signal 0 delivers nothing and only tests whether the process exists. A zombie still exists, so
// this is true only once the process has been reaped; ESRCH keeps a mere permission error from
// counting as gone.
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
    // The blank line is kept, and "b", which has no newline after it, is delivered when the stream
    // ends.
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
    // Arguments go to the child unchanged: the quotes survive and "$HOME" arrives as text, because
    // no shell expands it. The listing of /proc/$$/fd then shows the shell's own open descriptors.
    shell(task, "printf '%s\\n' \"$PWD\" \"$VANTREL_PROBE\" \"$1\" \"$2\"; ls /proc/$$/fd",
          {"a b \"c\"", "$HOME"});
    task.setCurrentDirectoryPath(folder);
    task.setEnvironment({{"VANTREL_PROBE", "on"}});
    lines.attach(task);
    ASSERT_TRUE(task.launch()) << task.launchError();
    task.waitUntilExit();
    ::close(stray);

    const auto out = lines.outLines();
    // Must stop the test on failure, because the lines below index the first four entries.
    ASSERT_GE(out.size(), 4u);
    // Both sides are resolved because the shell may report the folder by a path with links in it.
    EXPECT_EQ(std::filesystem::canonical(out[0]), std::filesystem::canonical(folder));
    EXPECT_EQ(out[1], "on");
    EXPECT_EQ(out[2], "a b \"c\"");
    EXPECT_EQ(out[3], "$HOME");
    // What follows the four printed values is the descriptor list. The stray one would appear here
    // as a further number.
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
    EXPECT_EQ(task.launchErrorNumber(), ENOENT);
    EXPECT_FALSE(task.isRunning());
    task.waitUntilExit();  // returns at once

    const std::string notExecutable =
        vantrel::testing::writeFile(vantrel::testing::testRoot() + "/plain.txt", "hi\n");
    // Starts with old text to show that a failed run empties the output instead of leaving it as
    // it was.
    std::string output = "stale";
    EXPECT_EQ(Task::run(notExecutable, {}, &output), -1);
    EXPECT_EQ(output, "");

    // The program itself exists here, so the missing working folder alone must make the launch
    // fail.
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
    // Waits for the shell to print the id of its background process, with a deadline so that a
    // silent shell fails the test.
    while (lines.outLines().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(lines.outLines().size(), 1u);
    // Kept because terminate stops only the shell: the sleeping process lives on and is killed by
    // hand below.
    const pid_t grandchild = std::stoi(lines.outLines()[0]);
    EXPECT_TRUE(task.isRunning());

    const auto start = std::chrono::steady_clock::now();
    task.terminate();
    task.waitUntilExit();
    // The sleeping process holds the pipes open for 30 seconds, so waiting for the end of output
    // before returning would exceed this limit by far.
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
    // Completes the line begun by the write before, so the child sees "world" and not two pieces.
    EXPECT_TRUE(cat.writeToStandardInput("ld\n"));
    // cat ends only at the end of its input, so without this the wait below would never return.
    cat.closeStandardInput();
    cat.waitUntilExit();
    EXPECT_EQ(lines.out, (std::vector<std::string>{"hello", "world"}));
    EXPECT_FALSE(cat.writeToStandardInput("late"));

    // Writing to a child that has stopped reading fails instead of ending this process.
    Task quitter;
    shell(quitter, "exec 0<&-; exit 0");
    ASSERT_TRUE(quitter.launch());
    quitter.waitUntilExit();
    // One mebibyte is more than a default Linux pipe holds, so the write cannot succeed just by
    // filling the buffer.
    EXPECT_FALSE(quitter.writeToStandardInput(std::string(1 << 20, 'x')));
}

TEST(Task, RunCollectsStandardOutputExactly) {
    std::string output;
    // The output keeps its missing final newline, and the text sent to the error stream stays out
    // of it.
    EXPECT_EQ(Task::run("/bin/sh", {"-c", "printf 'x\\ny'; echo noise >&2; exit 4"}, &output), 4);
    EXPECT_EQ(output, "x\ny");
    // Input is closed, so a program reading it ends.
    EXPECT_EQ(Task::run("/bin/cat", {}, &output), 0);
    // The text of the previous run is replaced, not added to.
    EXPECT_EQ(output, "");
}

// Where a descriptor of this process leads; empty when it is closed.
std::string leadOf(const std::string& descriptorPath) {
    // With an error code the call does not throw, and a failure gives an empty path.
    std::error_code ec;
    return std::filesystem::read_symlink(descriptorPath, ec).string();
}

TEST(Task, StandardStreamsGoWhereTheyAreSent) {
    const std::string folder = vantrel::testing::makeTempFolder("streams");
    const std::string input = vantrel::testing::writeFile(folder + "/input.txt", "from a file\n");
    const std::string log = folder + "/log.txt";
    // Recorded from this process before any launch, to compare with what an inheriting child
    // reports.
    const std::string ours[3] = {leadOf("/proc/self/fd/0"), leadOf("/proc/self/fd/1"),
                                 leadOf("/proc/self/fd/2")};
    // The links in /proc show resolved paths, so the expected ones are resolved too. The weak form
    // is needed for the log, which does not exist yet.
    const std::string inputPath = std::filesystem::weakly_canonical(input).string();
    const std::string logPath = std::filesystem::weakly_canonical(log).string();
    using Stream = Task::Stream;
    struct Case {
        const char* name;
        Stream in, out, err;
        // Where the child's descriptors 0, 1 and 2 lead; "pipe" for any pipe. Nothing is expected
        // of one that this process has closed: the shell may use that number for itself.
        std::vector<std::string> leads;
    };
    const Case cases[] = {
        {"pipes by default", Stream::pipe(), Stream::pipe(), Stream::pipe(), {"pipe", "pipe", "pipe"}},
        {"null device",
         Stream::nullDevice(),
         Stream::nullDevice(),
         Stream::nullDevice(),
         {"/dev/null", "/dev/null", "/dev/null"}},
        {"files, errors with the output",
         Stream::file(input),
         Stream::file(log),
         Stream::standardOutput(),
         {inputPath, logPath, logPath}},
        {"ours", Stream::inherited(), Stream::inherited(), Stream::inherited(), {ours[0], ours[1], ours[2]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task task;
        std::vector<std::string> leads;
        // Descriptor 3 reports the wiring whatever the standard streams are.
        // Read before printing: the shell redirects its own descriptors while a command runs.
        shell(task, "for fd in 0 1 2; do lead=$(readlink /proc/$$/fd/$fd); echo \"$lead\" >&3; done");
        // An extra descriptor has its own line handler, so the report gets through even when all
        // three standard streams lead to the null device.
        task.addOutputDescriptor(3, [&leads](const std::string& line) { leads.push_back(line); });
        task.setStandardInput(c.in);
        task.setStandardOutput(c.out);
        task.setStandardError(c.err);
        ASSERT_TRUE(task.launch()) << task.launchError();
        task.waitUntilExit();
        ASSERT_EQ(leads.size(), 3u);
        for (std::size_t fd = 0; fd < 3; ++fd) {
            if (c.leads[fd].empty()) continue;
            // A pipe's link text carries a number that differs each time, so only its prefix is
            // compared.
            if (c.leads[fd] == "pipe")
                EXPECT_EQ(leads[fd].rfind("pipe:", 0), 0u) << leads[fd];
            else
                EXPECT_EQ(leads[fd], c.leads[fd]) << "descriptor " << fd;
        }
    }

    // A file output replaces what was there; errors sent into the output keep their order.
    vantrel::testing::writeFile(log, "older and much longer contents\n");
    // The child's output and errors share one open file and one write position. The line "two"
    // therefore lands between the copied input and "three", where two separate openings would
    // overwrite each other.
    Task merged;
    Lines lines;
    lines.attach(shell(merged, "cat; echo two >&2; echo three"));
    merged.setStandardInput(Stream::file(input));
    merged.setStandardOutput(Stream::file(log));
    merged.setStandardError(Stream::standardOutput());
    ASSERT_TRUE(merged.launch()) << merged.launchError();
    merged.waitUntilExit();
    EXPECT_EQ(vantrel::testing::readFile(log), "from a file\ntwo\nthree\n");
    // Output that goes to a file does not pass through the line handler.
    EXPECT_TRUE(lines.out.empty());
    EXPECT_TRUE(lines.err.empty());
}

TEST(Task, WiringMistakesAreRefusedBeforeAnythingStarts) {
    // The script creates this file if it ever runs, so its absence at the end shows that every
    // refusal came before a start.
    const std::string marker = vantrel::testing::testRoot() + "/wiring-started";
    const std::vector<std::pair<const char*, std::function<void(Task&)>>> mistakes = {
        {"input into output", [](Task& t) { t.setStandardInput(Task::Stream::standardOutput()); }},
        {"output into itself", [](Task& t) { t.setStandardOutput(Task::Stream::standardOutput()); }},
        {"file without a name", [](Task& t) { t.setStandardOutput(Task::Stream::file("")); }},
        {"extra on a standard stream", [](Task& t) { t.addOutputDescriptor(2, {}); }},
        {"extra given twice",
         [](Task& t) {
             t.addOutputDescriptor(4, {});
             t.addOutputDescriptor(4, {});
         }},
    };
    for (const auto& [name, mistake] : mistakes) {
        SCOPED_TRACE(name);
        Task task;
        shell(task, "touch \"$1\"", {marker});
        // Applied last, to a task that is otherwise valid, so the one mistake is the only possible
        // cause of the refusal.
        mistake(task);
        EXPECT_FALSE(task.launch());
        EXPECT_EQ(task.launchErrorNumber(), EINVAL);
        EXPECT_NE(task.launchError().find("/bin/sh"), std::string::npos) << task.launchError();
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(Task, ProgramsAreLookedUpInPathOnlyWhenAsked) {
    std::string output;
    Task searched;
    searched.setLaunchPath("sh");
    searched.setArguments({"-c", "echo found"});
    searched.setSearchesPath(true);
    Lines lines;
    lines.attach(searched);
    ASSERT_TRUE(searched.launch()) << searched.launchError();
    searched.waitUntilExit();
    EXPECT_EQ(lines.out, std::vector<std::string>{"found"});

    // Without the search a bare name is a file in the current folder, as it always was.
    Task bare;
    // The same name that was found through PATH above must now fail, as long as the current folder
    // has no file called sh.
    bare.setLaunchPath("sh");
    EXPECT_FALSE(bare.launch());
    EXPECT_EQ(bare.launchErrorNumber(), ENOENT);

    Task missing;
    missing.setLaunchPath("vantrel-no-such-program-here");
    missing.setSearchesPath(true);
    EXPECT_FALSE(missing.launch());
    EXPECT_EQ(missing.launchErrorNumber(), ENOENT);
    EXPECT_NE(missing.launchError().find("vantrel-no-such-program-here"), std::string::npos);
}

TEST(Task, RawOutputAndTheEndArriveAfterEveryLine) {
    Task task;
    std::string raw;
    std::vector<std::string> extra;
    std::promise<std::pair<int, std::size_t>> ended;  // status, lines seen by then
    Lines lines;
    lines.attach(shell(task,
                       "i=0; while [ $i -lt 200 ]; do echo line $i; i=$((i+1)); done; "
                       "printf 'a\rb' >&2; printf 'progress\nlast' >&5; exit 6"));
    task.setOutputDataHandler([&raw](std::string_view bytes, bool isError) {
        // Keeps the error stream only, whose bytes must arrive with the carriage return intact.
        if (isError) raw.append(bytes);
    });
    task.addOutputDescriptor(5, [&extra](const std::string& line) { extra.push_back(line); });
    int calls = 0;
    task.setTerminationHandler([&](int status, Task::TerminationReason reason) {
        // Counted as well as signalled, so that a second call would be noticed. The count is read
        // after waitUntilExit.
        ++calls;
        EXPECT_EQ(reason, Task::TerminationReason::Exit);
        // The number of lines is taken inside the handler, so 200 shows that all of them had been
        // delivered before the end was announced.
        ended.set_value({status, lines.outLines().size()});
    });
    ASSERT_TRUE(task.launch()) << task.launchError();
    auto end = ended.get_future();
    ASSERT_EQ(end.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(end.get(), (std::pair<int, std::size_t>{6, 200}));
    task.waitUntilExit();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(raw, "a\rb");
    // A carriage return does not split a line; only a newline does.
    EXPECT_EQ(lines.err, std::vector<std::string>{"a\rb"});
    EXPECT_EQ(extra, (std::vector<std::string>{"progress", "last"}));

    Task killed;
    std::promise<std::pair<int, Task::TerminationReason>> killedEnd;
    killed.setLaunchPath("/bin/sleep");
    killed.setArguments({"30"});
    killed.setTerminationHandler([&](int status, Task::TerminationReason reason) {
        killedEnd.set_value({status, reason});
    });
    ASSERT_TRUE(killed.launch());
    killed.kill();
    auto killedResult = killedEnd.get_future();
    ASSERT_EQ(killedResult.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // For a task ended by a signal, the status passed to the handler is the signal number.
    EXPECT_EQ(killedResult.get(), std::make_pair(SIGKILL, Task::TerminationReason::UncaughtSignal));
}

TEST(Task, ADetachedTaskOutlivesItsObjectInASessionOfItsOwn) {
    const std::string folder = vantrel::testing::makeTempFolder("detached");
    const std::string go = folder + "/go", session = folder + "/session";
    // Lives outside the inner scope because the handler runs after the task object has been
    // destroyed.
    std::promise<int> ended;
    pid_t pid = 0;
    {
        Task task;
        // Waits for the go-ahead, which comes only once the object is gone.
        shell(task,
              "while [ ! -e \"$1\" ]; do sleep 0.01; done; cut -d' ' -f6 /proc/$$/stat > \"$2\"; exit 7",
              {go, session});
        task.setStartsSession(true);
        task.setStandardInput(Task::Stream::nullDevice());
        task.setTerminationHandler(
            [&ended](int status, Task::TerminationReason) { ended.set_value(status); });
        // Without this call, destroying the object would kill the child, as the last test shows.
        task.detach();
        ASSERT_TRUE(task.launch()) << task.launchError();
        // Saved now, since the object cannot be asked once the scope has ended.
        pid = task.processIdentifier();
    }
    // The script is still waiting for the file, so the process has to be alive although its object
    // is gone.
    EXPECT_FALSE(processGone(pid));
    // The script tests only that the file exists, so empty contents are enough.
    vantrel::testing::writeFile(go, "");
    auto status = ended.get_future();
    ASSERT_EQ(status.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(status.get(), 7);
    // The sixth field of /proc/<pid>/stat is the session id. It equals the process id only for the
    // leader of a session, which shows that the child started its own.
    EXPECT_EQ(vantrel::testing::readFile(session), std::to_string(pid) + "\n");
    EXPECT_TRUE(processGone(pid));  // reaped, not left as a zombie
}

TEST(Task, DestroyingARunningTaskKillsAndReapsIt) {
    pid_t pid = 0;
    {
        // The child would sleep for 30 seconds, so it is still running when the scope ends and the
        // destructor has to deal with it.
        Task task;
        task.setLaunchPath("/bin/sleep");
        task.setArguments({"30"});
        ASSERT_TRUE(task.launch());
        pid = task.processIdentifier();
    }
    EXPECT_TRUE(processGone(pid));  // neither running nor left as a zombie
}

}  // namespace
