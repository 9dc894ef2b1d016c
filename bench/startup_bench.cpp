// Start-up of the real program against a bare Qt window, started alike in the same run: the time
// from exec to the first painted window (the program reports it through
// VANTREL_REPORT_FIRST_PAINT), and the resident memory once it is idle, the program both empty and
// with one and with eight short 1080p files on its command line (listed, with their thumbnails):
// the first file also loads the decoders and the thumbnail machinery once, so the cost of each
// further file is what eight cost beyond one; and the
// same start with an update check due on a server that answers late, with a quit during the check. Both
// run on an X server of the benchmark's own (Xvfb) or, without one, on Qt's offscreen platform;
// the label says which. Each start of the program has fresh settings, so it is a first start: its
// home page goes to a do-nothing xdg-open. Medians are reported beside the goals, with the number
// of shared libraries each process has mapped when it reports its first paint.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Task.h"

namespace {

using platform::Task;

constexpr double kProgramGoalSeconds = 0.2;
// The program's first paint may come this much later than the bare window's.
constexpr double kGoalBehindBareSeconds = 0.15;
constexpr double kProgramGoalMegabytes = 60;
constexpr double kGoalMegabytesPerListedFile = 2;
constexpr int kListedFiles = 8;
// Idle: a second in which the process used no more CPU than this and ran no child process.
constexpr double kIdleSeconds = 1.0;
constexpr double kIdleCpuSeconds = 0.02;
constexpr double kIdleTimeoutSeconds = 60;
constexpr int kFirstPaintTimeoutMs = 30000;
// The descriptor on which a started program reports (Xvfb its display, the programs their first
// paint).
constexpr int kReportDescriptor = 3;

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A program started with its output going to `output` and its report descriptor read here.
class Started {
public:
    Started(const std::vector<std::string>& command, Task::Stream output,
            std::map<std::string, std::string> environment = {}) {
        task_.setLaunchPath(command.front());
        task_.setSearchesPath(true);
        task_.setArguments({command.begin() + 1, command.end()});
        task_.setEnvironment(std::move(environment));
        task_.setStandardInput(Task::Stream::nullDevice());
        task_.setStandardOutput(std::move(output));
        task_.setStandardError(Task::Stream::standardOutput());
        task_.addOutputDescriptor(kReportDescriptor, [this](const std::string& line) {
            std::lock_guard lock(mutex_);
            if (!report_) report_ = line;
            changed_.notify_all();
        });
        task_.setTerminationHandler([this](int, Task::TerminationReason) {
            std::lock_guard lock(mutex_);
            ended_ = true;
            changed_.notify_all();
        });
        running_ = task_.launch();
    }
    // Asks the process to end, then ends it.
    ~Started() {
        task_.terminate();
        for (int waited = 0; waited < 500 && task_.isRunning(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        task_.kill();
        task_.waitUntilExit();
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool running() const { return running_; }
    int processIdentifier() const { return task_.processIdentifier(); }
    // Asks the process to end (SIGTERM) without waiting.
    void terminate() { task_.terminate(); }
    // Whether the process ended within the time.
    bool waitForEnd(int timeoutMs) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return ended_; });
    }

    // The first line reported, or nothing when the program ends first or the time runs out.
    std::optional<std::string> report(int timeoutMs) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return report_ || ended_; });
        return report_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::string> report_;
    bool ended_ = false;
    bool running_ = false;
    Task task_;  // last: its handlers use the members above until it is gone
};

double residentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

// The CPU time of the process and of its children that it waited for, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t afterName = text.rfind(')');
    if (afterName == std::string::npos) return 0;
    std::istringstream fields(text.substr(afterName + 2));
    std::string field;
    double ticks = 0;
    // Fields 14 to 17: utime, stime, cutime, cstime; the stream starts at field 3.
    for (int number = 3; number <= 17 && fields >> field; ++number) {
        if (number >= 14) ticks += std::strtod(field.c_str(), nullptr);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The shared libraries the process has mapped now.
int mappedLibraryCount(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    for (std::string line; std::getline(maps, line);) {
        const std::size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            libraries.insert(line.substr(slash + 1));
    }
    return static_cast<int>(libraries.size());
}

bool hasChildProcesses(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream children(task.path() / "children");
        std::string child;
        if (children >> child) return true;
    }
    return false;
}

// Waits until the process has been idle for a second (or the time runs out).
void waitUntilIdle(pid_t pid) {
    const double giveUp = monotonicSeconds() + kIdleTimeoutSeconds;
    double before = cpuSeconds(pid);
    while (monotonicSeconds() < giveUp) {
        std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
        const double now = cpuSeconds(pid);
        if (now - before <= kIdleCpuSeconds && !hasChildProcesses(pid)) return;
        before = now;
    }
}

// An X server of the benchmark's own, on a display it picks; DISPLAY points at it while it runs.
class PrivateXServer {
public:
    PrivateXServer()
        : server_({"Xvfb", "-displayfd", std::to_string(kReportDescriptor), "-screen", "0", "1280x800x24",
                   "-nolisten", "tcp"},
                  Task::Stream::nullDevice()) {
        const std::optional<std::string> number = server_.running() ? server_.report(10000) : std::nullopt;
        if (!number) return;
        displayed_ = true;
        setenv("DISPLAY", (":" + *number).c_str(), 1);
        unsetenv("QT_QPA_PLATFORM");
    }
    bool running() const { return displayed_; }

private:
    Started server_;
    bool displayed_ = false;
};

// The program's settings in the isolated folder: only the update list's address.
void setUpdateListAddress(const std::string& address) {
    const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Quillora";
    std::filesystem::create_directories(folder);
    if (!platform::PropertyList::writeFile(
            folder + "/Vantrel.plist",
            platform::Value(platform::Dictionary{{"DNUpdateListAddress", platform::Value(address)}})))
        throw std::runtime_error("cannot write the settings in " + folder);
}

struct Start {
    double firstPaintSeconds = 0;
    double idleMegabytes = 0;
    int librariesAtFirstPaint = 0;
};

// Starts the program in a fresh settings folder with `arguments`, waits for its first paint and
// until it is idle, reads its memory and ends it.
Start measureStart(const std::string& program, const std::string& name,
                   const std::vector<std::string>& arguments = {}) {
    const std::string folder = bench::isolate("vantrel-startup-bench");
    // The program finds its bundle itself, as a user's start does.
    unsetenv("VANTREL_BUNDLE");
    const std::string log = folder + "/" + name + ".log";
    // The launch-time update check goes to a port on this machine where nothing listens.
    setUpdateListAddress("http://127.0.0.1:9/vantrel.plist");
    Start start;
    {
        const double started = monotonicSeconds();
        Started process(bench::concat({program}, arguments), Task::Stream::file(log),
                        {{"VANTREL_REPORT_FIRST_PAINT", std::to_string(kReportDescriptor)}});
        if (!process.running()) throw std::runtime_error("cannot start " + program);
        const std::optional<std::string> line = process.report(kFirstPaintTimeoutMs);
        if (line && line->rfind("first-paint ", 0) == 0) {
            start.firstPaintSeconds = std::strtod(line->c_str() + 12, nullptr) - started;
            start.librariesAtFirstPaint = mappedLibraryCount(process.processIdentifier());
            waitUntilIdle(process.processIdentifier());
            start.idleMegabytes = residentMegabytes(process.processIdentifier());
        }
    }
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

    std::vector<std::string> files;
    try {
        bench::runFixtureScript(STARTUP_FIXTURE_SCRIPT, STARTUP_BENCH_MEDIA_DIR);
        for (int n = 1; n <= kListedFiles; ++n)
            files.push_back(std::string(STARTUP_BENCH_MEDIA_DIR) + "/clip-1080p-" + std::to_string(n) + ".mp4");
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }

    std::vector<double> programSeconds, programMegabytes, listedSeconds, listedMegabytes, oneListedMegabytes,
        bareSeconds, bareMegabytes, programLibraries, bareLibraries;
    for (auto _ : state) {
        try {
            const Start program = measureStart(VANTREL_PROGRAM, "vantrel");
            const Start oneListed = measureStart(VANTREL_PROGRAM, "vantrel-one-listed", {files.front()});
            const Start listed = measureStart(VANTREL_PROGRAM, "vantrel-listed", files);
            const Start bare = measureStart(BARE_QT_WINDOW, "bare_qt_window");
            programSeconds.push_back(program.firstPaintSeconds);
            programMegabytes.push_back(program.idleMegabytes);
            listedSeconds.push_back(listed.firstPaintSeconds);
            listedMegabytes.push_back(listed.idleMegabytes);
            oneListedMegabytes.push_back(oneListed.idleMegabytes);
            bareSeconds.push_back(bare.firstPaintSeconds);
            bareMegabytes.push_back(bare.idleMegabytes);
            programLibraries.push_back(program.librariesAtFirstPaint);
            bareLibraries.push_back(bare.librariesAtFirstPaint);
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
    state.counters["listed_first_paint_ms"] = 1000 * bench::median(listedSeconds);
    state.counters["goal_first_paint_ms"] = std::min(1000 * kProgramGoalSeconds,
                                                     bareMs + 1000 * kGoalBehindBareSeconds);
    const double emptyMegabytes = bench::median(programMegabytes);
    state.counters["program_idle_rss_mb"] = emptyMegabytes;
    state.counters["bare_idle_rss_mb"] = bench::median(bareMegabytes);
    state.counters["rss_ratio"] = emptyMegabytes / bench::median(bareMegabytes);
    state.counters["goal_rss_mb"] = kProgramGoalMegabytes;
    state.counters["listed_idle_rss_mb"] = bench::median(listedMegabytes);
    state.counters["program_libraries_at_first_paint"] = bench::median(programLibraries);
    state.counters["bare_libraries_at_first_paint"] = bench::median(bareLibraries);
    const double oneListed = bench::median(oneListedMegabytes);
    state.counters["first_listed_file_mb"] = oneListed - emptyMegabytes;
    state.counters["rss_per_further_listed_file_mb"] = (bench::median(listedMegabytes) - oneListed) / (kListedFiles - 1);
    state.counters["rss_per_listed_file_mb"] = (bench::median(listedMegabytes) - emptyMegabytes) / kListedFiles;
    state.counters["goal_rss_per_listed_file_mb"] = kGoalMegabytesPerListedFile;
    // The machine's load while measuring, since the times depend on it.
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load_1min"] = load[0];
}
BENCHMARK(ProgramVersusBareQtWindow)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// A server on 127.0.0.1 that takes each request and answers it with a 404 only after `delay`
// seconds, or when it is told to stop.
class SlowServer {
public:
    explicit SlowServer(double delay) : delay_(delay) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~SlowServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/vantrel.plist"; }
    int requests() const { return requests_; }

private:
    void serve() {
        std::vector<std::pair<int, double>> waiting;
        while (!stop_) {
            pollfd listening{listener_, POLLIN, 0};
            if (::poll(&listening, 1, 20) > 0) {
                const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0) {
                    ++requests_;
                    waiting.emplace_back(connection, monotonicSeconds() + delay_);
                }
            }
            for (auto it = waiting.begin(); it != waiting.end();) {
                if (monotonicSeconds() < it->second) {
                    ++it;
                    continue;
                }
                const char answer[] =
                    "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                [[maybe_unused]] const ssize_t sent =
                    ::send(it->first, answer, sizeof answer - 1, MSG_NOSIGNAL);
                ::close(it->first);
                it = waiting.erase(it);
            }
        }
        for (const auto& [connection, due] : waiting) ::close(connection);
    }

    double delay_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// The program started with an update check due and the update list on a server that answers only
// after 5 s: the time to its first paint against the bare Qt window's, and the time from SIGTERM
// to the end of the process while the check is still waiting for its answer.
void StartWithAnUpdateCheckDueOnASlowServer(benchmark::State& state) {
    constexpr double kServerDelaySeconds = 5;
    constexpr double kQuitGoalSeconds = 0.5;
    const std::string tools = bench::isolate("vantrel-update-bench-tools");
    bench::silenceDesktopOpener(tools);
    std::optional<PrivateXServer> server;
    if (!std::getenv("VANTREL_BENCH_OFFSCREEN")) server.emplace();
    const bool onXServer = server && server->running();
    if (!onXServer) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    SlowServer updates(kServerDelaySeconds);

    std::vector<double> firstPaint, bareFirstPaint, quit;
    for (auto _ : state) {
        try {
            const std::string folder = bench::isolate("vantrel-update-bench");
            unsetenv("VANTREL_BUNDLE");
            // Fresh settings check at every launch.
            setUpdateListAddress(updates.url());
            const int requestsBefore = updates.requests();
            const double started = monotonicSeconds();
            Started process({VANTREL_PROGRAM}, Task::Stream::file(folder + "/vantrel.log"),
                            {{"VANTREL_REPORT_FIRST_PAINT", std::to_string(kReportDescriptor)}});
            const std::optional<std::string> line = process.report(kFirstPaintTimeoutMs);
            if (!line || line->rfind("first-paint ", 0) != 0)
                throw std::runtime_error("no first paint; the output is in " + folder + "/vantrel.log");
            const double painted = std::strtod(line->c_str() + 12, nullptr) - started;
            // The check starts 0.75 s after launch; quit once its request waits at the server.
            const double asked = monotonicSeconds();
            while (updates.requests() == requestsBefore && monotonicSeconds() - asked < 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (updates.requests() == requestsBefore)
                throw std::runtime_error("the update check never asked");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const double quitting = monotonicSeconds();
            process.terminate();
            if (!process.waitForEnd(10000)) throw std::runtime_error("the program did not end within 10 s");
            const double quitSeconds = monotonicSeconds() - quitting;
            bareFirstPaint.push_back(measureStart(BARE_QT_WINDOW, "bare_qt_window").firstPaintSeconds);
            firstPaint.push_back(painted);
            quit.push_back(quitSeconds);
            state.SetIterationTime(painted);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    std::filesystem::remove_all(tools);
    if (firstPaint.empty()) return;
    const double programMs = 1000 * bench::median(firstPaint);
    const double bareMs = 1000 * bench::median(bareFirstPaint);
    state.SetLabel(onXServer ? "Xvfb" : "offscreen");
    state.counters["program_first_paint_ms"] = programMs;
    state.counters["bare_first_paint_ms"] = bareMs;
    state.counters["first_paint_ratio"] = programMs / bareMs;
    state.counters["goal_first_paint_ms"] = 1000 * kProgramGoalSeconds;
    state.counters["quit_during_check_ms"] = 1000 * bench::median(quit);
    state.counters["goal_quit_ms"] = 1000 * kQuitGoalSeconds;
}
BENCHMARK(StartWithAnUpdateCheckDueOnASlowServer)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
