// 500 small video files dropped on the main window, through the path a drop takes: the window's
// controller, built from the interface file "MainMenu" and launched as the program launches it,
// hands the paths to the file loader, whose thread makes the nodes while the media list brings
// them in. Measured in each repetition:
//  - the longest time the main thread did not turn its event loop (a 10 ms repeating timer
//    records the largest gap between its turns), from the drop until the loader has finished
//    (in the first repetition, until the last thumbnail);
//  - the time until all 500 rows are in the list, against one mediainfo command given the same
//    files, run right after (the ratio is list time / command time);
//  - the time until the last thumbnail arrived (first repetition only).
// The files are 2 s long: a video of a second or less gets the placeholder instead of a frame.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/KeloVideoZadodededAppDelegate.h"
#include "app/NXAppController.h"
#include "assistants/DNCaptureController.h"
#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "model/DNFileNode.h"
#include "panels/NXProfileController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Window.h"
#include "tableView/NXMediaTableView.h"

#if __has_include("app/loaderPanel/DNFileLoaderPanel.h")
#include "app/loaderPanel/DNFileLoaderPanel.h"
#define VANTREL_HAS_FILE_LOADER_PANEL 1
#endif

namespace {

using bench::Clock;
using bench::secondsSince;

constexpr int kFiles = 500;
constexpr double kTurnInterval = 0.010;
constexpr double kLongestGapGoalMs = 100;
constexpr double kRatioGoal = 1.2;
constexpr double kTimeoutSeconds = 600;
const std::string kMedia = DROP_BENCH_MEDIA_DIR;

// Records the largest time between two turns of the main event loop while it lives.
class LoopTurnWatch {
public:
    LoopTurnWatch() : last_(Clock::now()) {
        timer_ = platform::RunLoop::main().scheduleRepeatingTimer(kTurnInterval, [this] {
            const Clock::time_point now = Clock::now();
            longest_ = std::max(longest_, std::chrono::duration<double>(now - last_).count());
            last_ = now;
        });
    }
    ~LoopTurnWatch() { platform::RunLoop::main().cancel(timer_); }
    double longestGapSeconds() const { return longest_; }

private:
    Clock::time_point last_;
    double longest_ = 0;
    platform::TimerId timer_ = 0;
};

std::size_t rowsInList(const NXAppController& controller) {
    return controller.tableView ? controller.tableView->datasource()->size() : 0;
}

bool everyThumbnailArrived(const NXAppController& controller) {
    for (const auto& node : *controller.mediaFiles()) {
        const auto file = std::dynamic_pointer_cast<DNFileNode>(node);
        if (!file || !file->thumbnail()) return false;
    }
    return true;
}

// The main window as a launch leaves it, shown.
std::shared_ptr<KeloVideoZadodededAppDelegate> launchMainWindow() {
    auto delegate = std::make_shared<KeloVideoZadodededAppDelegate>();
    if (!platform::Nib::loadNibNamed("MainMenu", *delegate) || !delegate->appController) return nullptr;
    delegate->applicationDidFinishLaunching();
    platform::RunLoop::main().runFor(0.3);
    return delegate;
}

// Closes the window without the quit that closing the main window asks for.
void closeMainWindow(std::shared_ptr<KeloVideoZadodededAppDelegate>& delegate) {
    if (auto window = delegate->window) {
        window->setDelegate({});
        window->close();
    }
    delegate.reset();
    platform::RunLoop::main().runFor(0.1);
}

void DropFilesOnMainWindow(benchmark::State& state) {
    bench::runFixtureScript(MODEL_FIXTURE_SCRIPT, "'" + kMedia + "'");
    const std::vector<std::string> files = bench::manyModelFiles(kMedia, kFiles);
    const std::vector<std::string> command = bench::concat({"mediainfo"}, files);

    std::vector<double> gaps, rowsSeconds, commandSeconds;
    double thumbnailSeconds = 0;
    for (auto _ : state) {
        auto delegate = launchMainWindow();
        if (!delegate) {
            state.SkipWithError("the interface file \"MainMenu\" did not build the main window");
            break;
        }
        NXAppController& controller = *delegate->appController;
        auto& loop = platform::RunLoop::main();
        // One frame grab after another takes minutes for 500 files: only the first repetition
        // waits for the thumbnails; in the others they go on behind the next steps.
        const bool waitForThumbnails = rowsSeconds.empty();
        double rows = 0, longestGap = 0;
        bool done = false;
        {
            LoopTurnWatch watch;
            const Clock::time_point dropped = Clock::now();
            controller.movieViewDragedFilesEntered_ofType(files, 1);
            const bool listed =
                loop.runUntil([&] { return rowsInList(controller) >= kFiles; }, kTimeoutSeconds);
            rows = secondsSince(dropped);
            const bool loaded =
                listed && loop.runUntil([&] { return !controller.fileLoader->isLoading(); }, 60);
            const bool pictured =
                loaded && (!waitForThumbnails ||
                           loop.runUntil([&] { return everyThumbnailArrived(controller); }, kTimeoutSeconds));
            if (waitForThumbnails) thumbnailSeconds = secondsSince(dropped);
            longestGap = watch.longestGapSeconds();
            done = listed && loaded && pictured;
            if (!done) {
                state.SkipWithError(!listed   ? "not every file reached the list"
                                    : !loaded ? "the loader did not finish"
                                              : "not every thumbnail arrived");
            }
        }
        closeMainWindow(delegate);
        if (!done) break;
        state.SetIterationTime(rows);

        const Clock::time_point start = Clock::now();
        if (bench::runQuietly(command) != 0) {
            state.SkipWithError("mediainfo command failed (is the mediainfo package installed?)");
            break;
        }
        commandSeconds.push_back(secondsSince(start));
        gaps.push_back(longestGap);
        rowsSeconds.push_back(rows);
        std::string line =
            fmt::format("repetition {}: rows {:.2f} s, mediainfo {:.2f} s, longest loop gap {:.0f} ms",
                        rowsSeconds.size(), rows, commandSeconds.back(), 1000 * longestGap);
        if (waitForThumbnails) line += fmt::format(", last thumbnail {:.1f} s", thumbnailSeconds);
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (rowsSeconds.empty()) return;
    const double rowsMedian = bench::median(rowsSeconds);
    const double commandMedian = bench::median(commandSeconds);
    state.counters["files"] = kFiles;
    state.counters["longest_gap_ms"] = 1000 * *std::max_element(gaps.begin(), gaps.end());
    state.counters["median_longest_gap_ms"] = 1000 * bench::median(gaps);
    state.counters["goal_gap_ms"] = kLongestGapGoalMs;
    state.counters["rows_s"] = rowsMedian;
    state.counters["mediainfo_s"] = commandMedian;
    state.counters["ratio"] = rowsMedian / commandMedian;
    state.counters["goal_ratio"] = kRatioGoal;
    state.counters["last_thumbnail_s"] = thumbnailSeconds;
}
BENCHMARK(DropFilesOnMainWindow)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The window runs on the offscreen platform unless another is asked for.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string folder = bench::isolate("vantrel-drop-bench");
    bench::silenceDesktopOpener(folder);
    platform::Application app(argc, argv);
    // What the program sets up before its window: frame grabs, the thumbnail queue, the sheets.
    DAZuruzivInstallBuilderServices();
    DNCaptureController::installThumbnailQueue();
    NXRegisterMainMenuNib();
    NXRegisterProgressPanelNib();
    NXRegisterProfilePanelNib();
#ifdef VANTREL_HAS_FILE_LOADER_PANEL
    DNRegisterFileLoaderNib();
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The program's own end: thumbnail jobs still queued are dropped, a running one is waited for;
    // what it handed over is delivered while the application still stands.
    app.terminateWithoutAsking();
    platform::RunLoop::main().runFor(0.5);
    std::filesystem::remove_all(folder);
    return 0;
}
