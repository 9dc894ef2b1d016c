// The built program, started as scripts/run starts it, in a home of its own: it must open its
// window, write its log under XDG_DATA_HOME, end cleanly when the session asks it to (SIGTERM),
// and on the next run set the previous log aside in its private temporary folder; and its start
// must not load the media libraries that only recording and playing need.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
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
// Once its launch is logged (and, when `whileRunning` is given, its first window painted and
// `whileRunning` has looked at the process) it is asked to end, as a logout does.
ProgramRun runProgram(const std::string& home, const std::string& tmp, const std::string& work,
                      const std::string& previousLog = {},
                      const std::function<void(int pid)>& whileRunning = {}) {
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
                         {"QT_QPA_PLATFORM", "offscreen"},
                         {"VANTREL_REPORT_FIRST_PAINT", "3"}});
    ProgramRun run;
    std::atomic<bool> painted{false};
    task.addOutputDescriptor(3, [&painted](const std::string&) { painted = true; });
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
    auto ready = [&] { return launched() && (!whileRunning || painted); };
    while (task.isRunning() && !ready() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(task.isRunning()) << "the program ended by itself";
    if (whileRunning && task.isRunning()) {
        EXPECT_TRUE(painted) << "no first paint";
        whileRunning(task.processIdentifier());
    }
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

// The file names of the shared libraries mapped into the process.
std::set<std::string> mappedLibraries(int pid) {
    std::set<std::string> names;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        const std::size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            names.insert(line.substr(slash + 1));
    }
    return names;
}

bool startsWithAny(const std::string& name, const std::vector<std::string>& prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const std::string& prefix) { return name.rfind(prefix, 0) == 0; });
}

// The CPU time the process has used, in clock ticks.
long long cpuTicks(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    // Fields 14 and 15, utime and stime; the stream starts at field 3.
    for (int number = 3; number <= 15 && fields >> field; ++number)
        if (number >= 14) ticks += std::stoll(field);
    return ticks;
}

// Until the process has spent a second without work (its launch's deferred work done), or a
// deadline that only bounds a hang.
void waitUntilIdle(int pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    long long before = cpuTicks(pid);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long long now = cpuTicks(pid);
        if (now - before <= 2) return;
        before = now;
    }
}

// What only recording and playing need; nothing of it may be loaded before it is first used.
void expectNoMediaLibraries(int pid, const std::string& when) {
    const std::vector<std::string> media = {"capture.so",   "libavdevice.", "libavformat.", "libavcodec.",
                                            "libavfilter.", "libavutil.",   "libswscale.",  "libswresample.",
                                            "libSDL2",      "libpulse",     "libasound."};
    const std::set<std::string> libraries = mappedLibraries(pid);
    EXPECT_TRUE(std::any_of(libraries.begin(), libraries.end(), [](const std::string& name) {
        return name.rfind("libQt6Core", 0) == 0;
    })) << "the process's libraries were not read";
    for (const std::string& name : libraries)
        EXPECT_FALSE(startsWithAny(name, media)) << name << " is loaded " << when;
}

}  // namespace

TEST(VantrelProgram, StartsWithoutTheCaptureAndMediaLibrariesWhichLoadOnlyOnFirstUse) {
    const std::string home = makeTempFolder("home");
    const std::string tmp = makeTempFolder("tmp");
    const std::string work = makeTempFolder("work");
    ProgramRun run = runProgram(home, tmp, work, {}, [](int pid) {
        expectNoMediaLibraries(pid, "at the first paint");
        waitUntilIdle(pid);
        expectNoMediaLibraries(pid, "once idle");
    });
    EXPECT_TRUE(run.exitedCleanly) << run.err;
}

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
