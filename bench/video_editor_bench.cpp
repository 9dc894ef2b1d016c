// The video editor's crop drag on a 1080p frame: each drag step moves the crop selection, the
// sheet hands it to the edited preview, and the preview is drawn again. Printed beside its budget
// (50 ms): the median and the worst time from a step to the redrawn preview.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "Utilities/AreaSelect/DNAreaSelectView.h"
#include "VideoEditor/DNVideoEditorController.h"
#include "VideoEditor/NXEditMovieView.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PixelImage.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

// Printed beside the result only: nothing compares a step with it, so a slow run still completes
// normally.
constexpr double kStepBudgetMs = 50;
constexpr int kSteps = 60;

// Keeps shared ownership of the loaded controller for the whole benchmark, which works through a
// plain reference to it.
struct Owner : DNVideoEditorControllerOwner {
    void setVideoEditorController(std::shared_ptr<DNVideoEditorController> made) override { editor = std::move(made); }
    std::shared_ptr<DNVideoEditorController> editor;
};

void BM_CropDragOn1080p(benchmark::State& state) {
    if (!GuiApplication::ensure()) {
        state.SkipWithError("no graphical host");
        return;
    }
    DNRegisterVideoEditorNib();
    Owner owner;
    if (!Nib::loadNibNamed("VideoEditor", owner)) {
        state.SkipWithError("the interface file cannot be loaded");
        return;
    }
    DNVideoEditorController& editor = *owner.editor;
    auto frame = std::make_shared<const PixelImage>(PixelImage::generate(1920, 1080, [](double x, double y) {
        return PixelColor{float(x), float(y), float(1 - x), 1};
    }));
    editor.originalView->setCurrentVideoFrame(frame);
    editor.effectView->setCurrentVideoFrame(frame);
    editor.effectView->setEnableCropEffect(true);
    // 400 × 225 has the frame's own shape (1920 / 1080 = 400 / 225). The preview is then drawn
    // once before timing starts, so that the cost of a first draw stays out of the steps.
    editor.selectionView->setFrame(Rect(0, 37.5, 400, 225));
    (void)editor.effectView->imageOfView();

    for (auto _ : state) {
        std::vector<double> steps;
        for (int i = 0; i < kSteps; ++i) {
            const auto started = Clock::now();
            // Right and bottom edges stay at 310 and 190 while the top left corner moves: step 0
            // selects (10, 10, 300, 180), step 59 (69, 39.5, 241, 150.5). No two steps share a
            // crop.
            editor.selectionView->setSelectionArea(Rect(10 + i, 10 + i / 2.0, 300 - i, 180 - i / 2.0));
            // Called directly, so that the change is handed on within the timed span; the drawing
            // that follows must also come before the clock is read again.
            editor.onAreaSelectDidChanged(editor.selectionView.get());
            (void)editor.effectView->imageOfView();
            steps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        }
        std::sort(steps.begin(), steps.end());
        // With 60 sorted steps this takes index 30, the upper of the two middle values, not their
        // mean.
        const double median = steps[steps.size() / 2], worst = steps.back();
        state.counters["median_ms"] = median;
        state.counters["worst_ms"] = worst;
        std::printf("crop drag step on 1080p to the redrawn preview: median %.1f ms, worst %.1f ms (budget %.0f ms)\n",
                    median, worst, kStepBudgetMs);
    }
}
// One iteration is enough, since it already times 60 steps.
BENCHMARK(BM_CropDragOn1080p)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
