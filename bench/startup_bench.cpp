// Start-up of the real program against a bare Qt window, started alike in the same run: the time
// from exec to the first painted window (the program reports it through
// VANTREL_REPORT_FIRST_PAINT), and the resident memory once it has been idle for a second. Both
// run on an X server of the benchmark's own (Xvfb) or, without one, on Qt's offscreen platform;
// the label says which. Each start of the program has fresh settings, so it is a first start: its
// home page goes to a do-nothing xdg-open. Medians are reported beside the goals.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"

extern char** environ;

namespace {

constexpr double kProgramGoalSeconds = 0.2;
constexpr double kProgramGoalMegabytes = 60;
constexpr double kIdleSeconds = 1.0;
constexpr int kFirstPaintTimeoutMs = 30000;

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A pipe whose write end a child inherits (as the descriptor number it is given) and whose read
// end it does not.
struct InheritedPipe {
    int read = -1;
    int write = -1;
    InheritedPipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        read = fds[0];
        write = fds[1];
        fcntl(write, F_SETFD, 0);
    }
    ~InheritedPipe() {
        closeWriteEnd();
        if (read >= 0) close(read);
    }
    void closeWriteEnd() {
        if (write >= 0) close(write);
        write = -1;
    }
    // The first line written, or nothing when the writers end first or the time runs out.
    std::optional<std::string> readLine(int timeoutMs) {
        std::string line;
        const double deadline = monotonicSeconds() + timeoutMs / 1000.0;
        for (;;) {
            pollfd entry{read, POLLIN, 0};
            const int left = static_cast<int>((deadline - monotonicSeconds()) * 1000);
            if (left <= 0 || poll(&entry, 1, left) <= 0) return std::nullopt;
            char c;
            if (::read(read, &c, 1) != 1) return std::nullopt;
            if (c == '\n') return line;
            line += c;
        }
    }
};

pid_t spawn(const std::vector<std::string>& command, const std::string& logFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Asks the process to end, then ends it.
void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 500; ++waited) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

double residentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

// An X server of the benchmark's own, on a display it picks; DISPLAY points at it while it runs.
class PrivateXServer {
public:
    PrivateXServer() {
        InheritedPipe displayNumber;
        pid_ = spawn({"Xvfb", "-displayfd", std::to_string(displayNumber.write), "-screen", "0",
                      "1280x800x24", "-nolisten", "tcp"},
                     "/dev/null");
        displayNumber.closeWriteEnd();
        if (pid_ < 0) return;
        const std::optional<std::string> number = displayNumber.readLine(10000);
        if (!number) {
            stop(pid_);
            pid_ = -1;
            return;
        }
        setenv("DISPLAY", (":" + *number).c_str(), 1);
        unsetenv("QT_QPA_PLATFORM");
    }
    ~PrivateXServer() {
        if (pid_ > 0) stop(pid_);
    }
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

struct Start {
    double firstPaintSeconds = 0;
    double idleMegabytes = 0;
};

// Starts the program in a fresh settings folder, waits for its first paint and a second of
// idleness, reads its memory and ends it.
Start measureStart(const std::string& program, const std::string& name) {
    const std::string folder = bench::isolate("vantrel-startup-bench");
    // The program finds its bundle itself, as a user's start does.
    unsetenv("VANTREL_BUNDLE");
    InheritedPipe report;
    setenv("VANTREL_REPORT_FIRST_PAINT", std::to_string(report.write).c_str(), 1);
    const std::string log = folder + "/" + name + ".log";
    const double started = monotonicSeconds();
    const pid_t pid = spawn({program}, log);
    report.closeWriteEnd();
    unsetenv("VANTREL_REPORT_FIRST_PAINT");
    if (pid < 0) throw std::runtime_error("cannot start " + program);
    const std::optional<std::string> line = report.readLine(kFirstPaintTimeoutMs);
    Start start;
    if (line && line->rfind("first-paint ", 0) == 0) {
        start.firstPaintSeconds = std::strtod(line->c_str() + 12, nullptr) - started;
        std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
        start.idleMegabytes = residentMegabytes(pid);
    }
    stop(pid);
    if (start.firstPaintSeconds <= 0) {
        throw std::runtime_error(name + " reported no first paint; its output is in " + log);
    }
    std::filesystem::remove_all(folder);
    return start;
}

void ProgramVersusBareQtWindow(benchmark::State& state) {
    const std::string tools = bench::isolate("vantrel-startup-bench-tools");
    bench::silenceDesktopOpener(tools);
    std::optional<PrivateXServer> server;
    if (!std::getenv("VANTREL_BENCH_OFFSCREEN")) server.emplace();
    const bool onXServer = server && server->running();
    if (!onXServer) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    std::vector<double> programSeconds, programMegabytes, bareSeconds, bareMegabytes;
    for (auto _ : state) {
        try {
            const Start program = measureStart(VANTREL_PROGRAM, "vantrel");
            const Start bare = measureStart(BARE_QT_WINDOW, "bare_qt_window");
            programSeconds.push_back(program.firstPaintSeconds);
            programMegabytes.push_back(program.idleMegabytes);
            bareSeconds.push_back(bare.firstPaintSeconds);
            bareMegabytes.push_back(bare.idleMegabytes);
            state.SetIterationTime(program.firstPaintSeconds);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    std::filesystem::remove_all(tools);
    if (programSeconds.empty()) return;
    const double programMs = 1000 * bench::median(programSeconds);
    const double bareMs = 1000 * bench::median(bareSeconds);
    state.SetLabel(onXServer ? "Xvfb" : "offscreen");
    state.counters["program_first_paint_ms"] = programMs;
    state.counters["bare_first_paint_ms"] = bareMs;
    state.counters["first_paint_ratio"] = programMs / bareMs;
    state.counters["goal_first_paint_ms"] = 1000 * kProgramGoalSeconds;
    state.counters["program_idle_rss_mb"] = bench::median(programMegabytes);
    state.counters["bare_idle_rss_mb"] = bench::median(bareMegabytes);
    state.counters["rss_ratio"] = bench::median(programMegabytes) / bench::median(bareMegabytes);
    state.counters["goal_rss_mb"] = kProgramGoalMegabytes;
}
BENCHMARK(ProgramVersusBareQtWindow)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
