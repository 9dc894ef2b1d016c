// The built program, started as scripts/run starts it, in a home of its own: it must open its
// window, write its log under XDG_DATA_HOME, end cleanly when the session asks it to (SIGTERM),
// and on the next run set the previous log aside in its private temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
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

// A PATH whose xdg-open does nothing: the first start opens the home page in a browser.
std::string quietPath(const std::string& tmp) {
    const std::string bin = tmp + "/bin";
    platform::FileManager::createDirectory(bin);
    writeFile(bin + "/xdg-open", "#!/bin/sh\nexit 0\n");
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    return bin + ":/usr/bin:/bin";
}

// Without VANTREL_BUNDLE the program finds its bundle from its own path, as when a user starts it.
// Once its launch is logged it is asked to end, as a logout does.
ProgramRun runProgram(const std::string& home, const std::string& tmp, const std::string& work,
                      const std::string& previousLog = {}) {
    const std::string logPath = home + "/.local/share/Quillora/Vantrel/Vantrel.log";
    platform::Task task;
    task.setLaunchPath("/usr/bin/env");
    task.setArguments({"-u", "VANTREL_BUNDLE", programPath()});
    task.setCurrentDirectoryPath(work);
    task.setEnvironment({{"HOME", home},
                         {"XDG_DATA_HOME", home + "/.local/share"},
                         {"XDG_CONFIG_HOME", home + "/.config"},
                         {"XDG_CACHE_HOME", home + "/.cache"},
                         {"TMPDIR", tmp},
                         {"PATH", quietPath(tmp)},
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto launched = [&] {
        const std::string log = readFile(logPath);
        return log != previousLog && log.find("BUILD DATE:") != std::string::npos;
    };
    while (task.isRunning() && !launched() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(task.isRunning()) << "the program ended by itself";
    task.terminate();
    task.waitUntilExit();
    run.exitedCleanly =
        task.terminationReason() == platform::Task::TerminationReason::Exit && task.terminationStatus() == 0;
    return run;
}

// A log of one run: the header, a blank line, then stamped records, the build date among them.
void expectLogOfOneRun(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 3u) << text;
    EXPECT_EQ(lines[0].rfind("Log Created on ", 0), 0u) << text;
    EXPECT_EQ(lines[1], "");
    const std::regex buildDate(
        R"(^\d{4}:\d\d:\d\d \d{1,2}:\d\d \S+ \[Vantrel\]: BUILD DATE:\S+ \d\d:\d\d:\d\d$)");
    EXPECT_TRUE(std::any_of(lines.begin() + 2, lines.end(), [&](const std::string& line) {
        return std::regex_match(line, buildDate);
    })) << text;
    EXPECT_EQ(text.find("Log Created on ", 1), std::string::npos) << "more than one run:\n" << text;
}

}  // namespace

TEST(VantrelProgram, OpensLogsUnderItsDataFolderEndsOnRequestAndSetsThePreviousLogAside) {
    const std::string home = makeTempFolder("home");
    const std::string tmp = makeTempFolder("tmp");
    const std::string work = makeTempFolder("work");
    const std::string logPath = home + "/.local/share/Quillora/Vantrel/Vantrel.log";

    ProgramRun first = runProgram(home, tmp, work);
    EXPECT_TRUE(first.exitedCleanly) << first.err;
    const std::string firstLog = readFile(logPath);
    expectLogOfOneRun(firstLog);

    ProgramRun second = runProgram(home, tmp, work, firstLog);
    EXPECT_TRUE(second.exitedCleanly) << second.err;
    expectLogOfOneRun(readFile(logPath));
    EXPECT_EQ(readFile(tmp + "/vantrel-" + std::to_string(::geteuid()) + "/Vantrel.log"), firstLog);

    // Nothing lands in the folder the program was started from.
    auto leftBehind = platform::FileManager::contentsOfDirectory(work);
    ASSERT_TRUE(leftBehind);
    EXPECT_TRUE(leftBehind->empty());
}
