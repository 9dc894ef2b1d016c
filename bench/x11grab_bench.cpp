// Ten seconds of a 1280 × 720 part of the screen recorded through our capture session (x11grab
// input, H.264 movie writer) against the ffmpeg program's x11grab doing the same with the same
// encoder settings, at 10 and at 30 frames a second, in one run on a private X server. Printed:
// the CPU time of each side, their ratio (goal: at most 1.10), and the frames each wrote against
// the frames expected (goal: all).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/capture/CaptureSession.h"
#include "platform/capture/X11Screen.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kSeconds = 10;
constexpr const char* kDisplay = ":87";

// A private X server for the whole run, larger than the recorded part, that keeps running between
// clients (no reset when the last one leaves); stopped at exit.
bool startServer() {
    static const bool started = [] {
        const pid_t pid = fork();
        if (pid == 0) {
            execlp("Xvfb", "Xvfb", kDisplay, "-screen", "0", "1600x900x24", "-nolisten", "tcp", "-noreset",
                   nullptr);
            _exit(127);
        }
        if (pid < 0) return false;
        static pid_t server = pid;
        std::atexit([] {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        });
        setenv("DISPLAY", kDisplay, 1);
        for (int i = 0; i < 100; ++i) {
            if (platform::capture::screenCaptureProblem().empty()) return true;
            usleep(100000);
        }
        return false;
    }();
    return started;
}

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int framesIn(const std::string& path) {
    const std::string command =
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=nb_read_frames -of csv=p=0 '" +
        path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    int frames = -1;
    if (std::fscanf(pipe, "%d", &frames) != 1) frames = -1;
    pclose(pipe);
    return frames;
}

// Our side: the session records the part of the screen for ten seconds; its CPU time.
double recordThroughSession(int rate, const std::string& path, std::string& error) {
    auto session = platform::capture::CaptureSession::create();
    platform::capture::ScreenInput input;
    input.area = {0, 0, kWidth, kHeight};
    input.frameRateLimit = rate;
    if (!session->setScreenInput(input, error)) return -1;
    bool finished = false;
    session->setFinishedHandler([&](const std::string&, const std::string& failure) {
        error = failure;
        finished = true;
    });
    const double before = cpuSeconds(RUSAGE_SELF);
    if (!session->startRecording(path, error)) return -1;
    platform::RunLoop::main().runFor(kSeconds);
    session->stopRecording();
    platform::RunLoop::main().runUntil([&] { return finished; }, 30);
    session->removePictureInput();
    const double used = cpuSeconds(RUSAGE_SELF) - before;
    return finished && error.empty() ? used : -1;
}

// The plain side: ffmpeg's x11grab and libx264 with the movie writer's settings; its CPU time.
double recordThroughFfmpeg(int rate, const std::string& path) {
    const std::string r = std::to_string(rate);
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    const int status =
        bench::runQuietly({"ffmpeg",      "-hide_banner",
                           "-nostdin",    "-y",
                           "-f",          "x11grab",
                           "-framerate",  r,
                           "-video_size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                           "-draw_mouse", "1",
                           "-i",          std::string(kDisplay) + "+0,0",
                           "-t",          std::to_string(kSeconds),
                           "-c:v",        "libx264",
                           "-preset",     "veryfast",
                           "-crf",        "23",
                           "-pix_fmt",    "yuv420p",
                           "-g",          r,
                           "-f",          "mov",
                           path});
    return status == 0 ? cpuSeconds(RUSAGE_CHILDREN) - before : -1;
}

void ScreenCaptureVersusFfmpeg(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const std::string root = bench::isolate("vantrel-x11grab-bench");
    bench::keepApplication("x11grab_bench");
    if (!startServer()) {
        state.SkipWithError("no private X server (Xvfb) could be started");
        return;
    }
    const std::string ours = root + "/session.mov", plain = root + "/ffmpeg.mov";
    std::vector<double> ratios, oursCpu, plainCpu;
    int oursFrames = 0, plainFrames = 0;
    for (auto _ : state) {
        std::string error;
        const auto start = bench::Clock::now();
        const double session = recordThroughSession(rate, ours, error);
        state.SetIterationTime(bench::secondsSince(start));
        const double ffmpeg = recordThroughFfmpeg(rate, plain);
        if (session < 0 || ffmpeg < 0) {
            state.SkipWithError(session < 0 ? ("the session failed: " + error).c_str() : "ffmpeg failed");
            return;
        }
        oursCpu.push_back(session);
        plainCpu.push_back(ffmpeg);
        ratios.push_back(session / ffmpeg);
        oursFrames = framesIn(ours);
        plainFrames = framesIn(plain);
        platform::FileManager::removeItem(ours);
        platform::FileManager::removeItem(plain);
    }
    state.counters["session_cpu_s"] = bench::median(oursCpu);
    state.counters["ffmpeg_cpu_s"] = bench::median(plainCpu);
    state.counters["cpu_ratio"] = bench::median(ratios);
    state.counters["frames_expected"] = rate * kSeconds;
    state.counters["session_frames"] = oursFrames;
    state.counters["ffmpeg_frames"] = plainFrames;
}
BENCHMARK(ScreenCaptureVersusFfmpeg)
    ->Arg(10)
    ->Arg(30)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kSecond);

}  // namespace
