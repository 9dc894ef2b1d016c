// The built relauncher on a fake bundle whose program only writes a marker file describing how it
// was started.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using vantrel::testing::makeTempFolder;
using vantrel::testing::readFile;
using vantrel::testing::writeFile;

// Written to a temporary name and renamed, so a marker that exists is complete.
const char* const kFakeProgram = R"sh(#!/bin/sh
marker="$(dirname "$0")/../../started"
{
  echo "arguments=$#"
  echo "stdin=$(readlink /proc/$$/fd/0)"
  if [ "$(cut -d' ' -f6 /proc/$$/stat)" = "$$" ]; then echo "session=own"; fi
} > "$marker.part"
mv "$marker.part" "$marker"
)sh";

// Each test gets a fresh bundle whose program is the script above. Two folders up from
// Contents/bin is the bundle itself, so the script's marker lands at bundle + "/started".
class AppRelauncher : public ::testing::Test {
protected:
    void SetUp() override {
        bundle = makeTempFolder("bundle");
        program = writeFile(bundle + "/Contents/bin/vantrel", kFakeProgram);
        ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
        marker = bundle + "/started";
        stderrPath = makeTempFolder("stderr") + "/stderr.txt";
    }

    std::vector<std::string> relaunch(const std::string& pid) const { return {APP_RELAUNCHER, bundle, pid}; }

    std::string bundle, program, marker, stderrPath;
};

TEST_F(AppRelauncher, StartsTheProgramDetachedOnlyAfterTheProcessHasEnded) {
    ChildProcess oldCopy({"/bin/sleep", "60"});
    // Some input of its own, which the new copy must not inherit.
    ChildProcess relauncher(relaunch(std::to_string(oldCopy.pid())), stderrPath, program);

    // Time enough for a relauncher that does not wait to have started the script and shown its
    // marker.
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(relauncher.isRunning());
    EXPECT_NE(::access(marker.c_str(), F_OK), 0) << "started while the old copy still runs";

    oldCopy.killNow();
    ASSERT_TRUE(oldCopy.waitForExit(30s));
    EXPECT_EQ(relauncher.waitForExit(30s), 0) << readFile(stderrPath);
    // The relauncher's exit does not tell whether the detached script has finished writing, so the
    // marker is polled for and not checked once.
    ASSERT_TRUE(waitForFile(marker, 30s));
    // The relauncher's own input was the script file, so /dev/null shows that it was replaced. The
    // session line appears when field 6 of the stat line, the session id, equals the shell's own
    // pid.
    EXPECT_EQ(readFile(marker), "arguments=0\nstdin=/dev/null\nsession=own\n");
    EXPECT_EQ(readFile(stderrPath), "");
}

TEST_F(AppRelauncher, StartsAtOnceWhenTheProcessIsAlreadyGone) {
    // The wait below also collects the process, so its number names no process when the relauncher
    // gets it.
    ChildProcess gone({"/bin/true"});
    ASSERT_EQ(gone.waitForExit(30s), 0);
    ChildProcess relauncher(relaunch(std::to_string(gone.pid())), stderrPath);
    EXPECT_EQ(relauncher.waitForExit(30s), 0) << readFile(stderrPath);
    EXPECT_TRUE(waitForFile(marker, 30s));
}

TEST_F(AppRelauncher, RefusesABadCallWithOneLineAndStartsNothing) {
    // A process that certainly runs, so the cases with a bad bundle must be refused for the bundle
    // and not for the id.
    const std::string pid = std::to_string(::getpid());
    const std::string file = writeFile(makeTempFolder("plain") + "/file", "");
    const std::string empty = makeTempFolder("empty");
    const std::string notExecutable = makeTempFolder("noexec");
    ASSERT_EQ(::chmod(writeFile(notExecutable + "/Contents/bin/vantrel", kFakeProgram).c_str(), 0644), 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    // The ids cover empty, zero, negative, signed, trailing text, leading blank and overflow:
    // twenty nines exceed the largest unsigned 64-bit number, about 1.8e19.
    const std::vector<Case> cases = {
        {{}, "usage"},
        {{bundle}, "usage"},
        {{bundle, pid, "extra"}, "usage"},
        {{bundle + "/missing", pid}, "no bundle folder"},
        {{file, pid}, "no bundle folder"},
        {{empty, pid}, "no executable program"},
        {{notExecutable, pid}, "no executable program"},
        {{bundle, ""}, "process id"},
        {{bundle, "0"}, "process id"},
        {{bundle, "-5"}, "process id"},
        {{bundle, "+5"}, "process id"},
        {{bundle, "12abc"}, "process id"},
        {{bundle, " 12"}, "process id"},
        {{bundle, "99999999999999999999"}, "process id"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{APP_RELAUNCHER};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string shown;
        for (const auto& argument : c.arguments) shown += "'" + argument + "' ";
        SCOPED_TRACE(shown);
        // Each start truncates stderrPath, so the message read below belongs to this case alone.
        ChildProcess relauncher(argv, stderrPath);
        EXPECT_EQ(relauncher.waitForExit(30s), 2);
        const std::string message = readFile(stderrPath);
        EXPECT_EQ(message.rfind("appRelauncher: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        // The first line break must be the last character. An empty message would pass here, as
        // npos equals size() - 1 for size 0, but it fails the prefix check above.
        EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
    }
    EXPECT_NE(::access(marker.c_str(), F_OK), 0);
}

}  // namespace
