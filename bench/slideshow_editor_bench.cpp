// The slideshow editor sheet on a slideshow of 500 photos of 2000 x 1500 pixels (JPEGs made once
// and kept in the build tree), as the main window opens it. Printed beside their budgets:
//  - the time until the sheet is first drawn (0.5 s);
//  - inside the folder of the 500 photos, the time until every thumbnail is shown;
//  - the longest the main thread was kept from its run loop while the thumbnails came (50 ms),
//    from the gaps between the beats of a 5 ms timer.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "imageToVideo/editor/DNImageEditor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PhotoThumbnailCache.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

constexpr int kPhotos = 500;
constexpr double kFirstDrawBudgetMs = 500;
constexpr double kStallBudgetMs = 50;
constexpr double kBeatSeconds = 0.005;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The folder of photos, made on the first run.
std::string photoFolder() {
    const std::string folder = std::string(SLIDESHOW_BENCH_MEDIA_DIR) + "/photos";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kPhotos; ++i) {
        const std::string path = fmt::format("{}/photo{:03}.jpg", folder, i);
        if (std::filesystem::exists(path)) continue;
        const double hue = (i % 50) / 50.0;
        Image::drawn({2000, 1500}, [&](GraphicsContext& g) {
            g.fillRect(Rect(0, 0, 2000, 1500), Color::rgb(hue, 0.6, 1 - hue));
            g.fillRect(Rect(300, 200, 1200, 900), Color::rgb(1 - hue, 0.3, hue));
        }).saveJPEG(path, 0.85);
    }
    return folder;
}

struct Owner : DNImageEditorOwner {
    std::shared_ptr<DNImageEditor> editor;
    void setImageEditor(std::shared_ptr<DNImageEditor> made) override { editor = std::move(made); }
};

// The longest gap between the beats of a repeating timer while it runs.
struct StallWatch {
    Clock::time_point last = Clock::now();
    double longestMs = 0;
    TimerId timer = RunLoop::main().scheduleRepeatingTimer(kBeatSeconds, [this] {
        longestMs = std::max(longestMs, msSince(last) - kBeatSeconds * 1000);
        last = Clock::now();
    });
    ~StallWatch() { RunLoop::main().cancel(timer); }
};

void BM_SlideshowEditorOpens(benchmark::State& state) {
    bench::isolate("slideshow-editor-bench");
    // Drawing needs the graphical host; without a display it runs on the offscreen platform.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!GuiApplication::ensure()) {
        state.SkipWithError("no graphical host");
        return;
    }
    const std::string folder = photoFolder();
    DNRegisterImageEditorNib();
    for (auto _ : state) {
        PhotoThumbnailCache::shared().clear();
        auto show = DNGraphicsNode::graphicsNodeWithDir(folder);
        RunLoop::main().runUntil([&] { return show->thumbnail() != nullptr; }, 60);
        Owner owner;
        if (!Nib::loadNibNamed("DNImageEditor", owner)) {
            state.SkipWithError("the interface file cannot be loaded");
            return;
        }
        DNImageEditor& editor = *owner.editor;

        const auto opened = Clock::now();
        editor.setGraphicsNode(show);
        editor.displayOnWindow(nullptr);
        (void)editor.panel->contentView()->imageOfView();  // everything drawn once
        const double firstDrawMs = msSince(opened);

        StallWatch watch;
        const auto entered = Clock::now();
        editor.photoGridCellWasDoubleClicked(*editor.imageBrowserView, 0);
        RunLoop::main().runUntil([&] { return editor.imageBrowserView->allThumbnailsShown(); }, 120);
        RunLoop::main().runFor(0.05);  // the last thumbnails painted
        const double thumbnailsMs = msSince(entered);
        editor.onDone(nullptr);

        state.counters["first_draw_ms"] = firstDrawMs;
        state.counters["all_thumbnails_ms"] = thumbnailsMs;
        state.counters["longest_stall_ms"] = watch.longestMs;
        std::printf("sheet first drawn: %.0f ms (budget %.0f ms)\n", firstDrawMs, kFirstDrawBudgetMs);
        std::printf("all %d thumbnails shown: %.0f ms\n", kPhotos, thumbnailsMs);
        std::printf("longest main-thread stall: %.1f ms (budget %.0f ms)\n", watch.longestMs, kStallBudgetMs);
    }
}
BENCHMARK(BM_SlideshowEditorOpens)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
