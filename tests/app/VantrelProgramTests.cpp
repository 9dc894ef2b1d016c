// The built program, started as scripts/run starts it, in a home of its own: it must exit
// cleanly, say that its window is missing, write its log under XDG_DATA_HOME, and on the next
// run set the previous log aside in its private temporary folder.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Task.h"
#include "support/TestEnvironment.h"

using namespace vantrel::testing;

namespace {

std::string programPath() {
    const char* bundle = std::getenv("VANTREL_BUNDLE");
    return std::string(bundle && *bundle ? bundle : VANTREL_TEST_BUNDLE_DIR) + "/Contents/bin/vantrel";
}

struct ProgramRun {
    bool exitedCleanly = false;
    std::vector<std::string> out;
    std::string err;
};

// Without VANTREL_BUNDLE the program finds its bundle from its own path, as when a user starts it.
ProgramRun runProgram(const std::string& home, const std::string& tmp, const std::string& work) {
    platform::Task task;
    task.setLaunchPath("/usr/bin/env");
    task.setArguments({"-u", "VANTREL_BUNDLE", programPath()});
    task.setCurrentDirectoryPath(work);
    task.setEnvironment({{"HOME", home},
                         {"XDG_DATA_HOME", home + "/.local/share"},
                         {"XDG_CONFIG_HOME", home + "/.config"},
                         {"XDG_CACHE_HOME", home + "/.cache"},
                         {"TMPDIR", tmp},
                         {"QT_QPA_PLATFORM", "offscreen"}});
    ProgramRun run;
    task.setOutputLineHandler([&run](const std::string& line, bool isError) {
        if (isError)
            run.err += line + "\n";
        else
            run.out.push_back(line);
    });
    if (!task.launch()) {
        ADD_FAILURE() << task.launchError();
        return run;
    }
    task.waitUntilExit();
    run.exitedCleanly =
        task.terminationReason() == platform::Task::TerminationReason::Exit && task.terminationStatus() == 0;
    return run;
}

// A log of one run: the header, a blank line, then stamped records starting with the build date.
void expectLogOfOneRun(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 3u) << text;
    EXPECT_EQ(lines[0].rfind("Log Created on ", 0), 0u) << text;
    EXPECT_EQ(lines[1], "");
    const std::regex buildDate(R"(^\d{4}:\d\d:\d\d \d{1,2}:\d\d \S+ \[Vantrel\]: BUILD DATE:\S.*$)");
    EXPECT_TRUE(std::regex_match(lines[2], buildDate)) << lines[2];
    EXPECT_EQ(text.find("Log Created on ", 1), std::string::npos) << "more than one run:\n" << text;
}

}  // namespace

TEST(VantrelProgram, RunsHeadlessLogsUnderItsDataFolderAndSetsThePreviousLogAside) {
    const std::string home = makeTempFolder("home");
    const std::string tmp = makeTempFolder("tmp");
    const std::string work = makeTempFolder("work");
    const std::string logPath = home + "/.local/share/Quillora/Vantrel/Vantrel.log";

    ProgramRun first = runProgram(home, tmp, work);
    EXPECT_TRUE(first.exitedCleanly) << first.err;
    EXPECT_EQ(first.out,
              std::vector<std::string>{"Vantrel: the main window is not built yet. Log: " + logPath});
    const std::string firstLog = readFile(logPath);
    expectLogOfOneRun(firstLog);

    ProgramRun second = runProgram(home, tmp, work);
    EXPECT_TRUE(second.exitedCleanly) << second.err;
    expectLogOfOneRun(readFile(logPath));
    EXPECT_EQ(readFile(tmp + "/vantrel-" + std::to_string(::geteuid()) + "/Vantrel.log"), firstLog);

    // Nothing lands in the folder the program was started from.
    auto leftBehind = platform::FileManager::contentsOfDirectory(work);
    ASSERT_TRUE(leftBehind);
    EXPECT_TRUE(leftBehind->empty());
}
