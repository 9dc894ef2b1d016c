// A scroll view of 500 custom-drawn rows, as the media list is: each frame scrolls to a new place
// (or resizes the list, which lays every row out again) and paints the window. The time per frame
// is printed beside the 16.7 ms a frame may take at 60 frames a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/Window.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

// Builds a window holding a scroll view, whose tall document view stacks the rows, and times how
// long one change plus a full paint takes. Each benchmark makes its own List, so scroll position
// and window size do not carry over between them. The paint is forced by rendering the window to
// an image inside the timed span. main creates the GuiApplication before any benchmark runs, since
// the views and fonts depend on it.
constexpr int Rows = 500;
constexpr double RowHeight = 115;
constexpr double FrameBudgetMs = 1000.0 / 60.0;

class Row : public View {
public:
    Row(const Rect& frame, int index) : View(frame), index_(index) {}
    void drawRect(GraphicsContext& context, const Rect&) override {
        const Rect b = bounds();
        context.fillRect(b, index_ % 2 ? Color::white(0.96) : Color::whiteColor());
        context.setFillColor(Color::rgb255(70, 130, 200));
        context.fillPath(BezierPath::roundedRect(Rect(10, 10, 120, b.height() - 20), 8, 4));
        TextAttributes title;
        title.font = Font::boldSystemFont(13);
        context.drawText(AttributedString("Clip " + std::to_string(index_ + 1) + ".mov", title),
                         Rect(140, b.height() - 30, b.width() - 150, 20));
        TextAttributes detail;
        detail.font = Font::systemFont(11);
        detail.foregroundColor = Color::gray();
        context.drawText(AttributedString("1920 x 1080, 00:03:25, H.264 / AAC", detail),
                         Rect(140, b.height() - 52, b.width() - 150, 18));
        context.setStrokeColor(Color::white(0.85));
        context.strokeLine({0, 0.5}, {b.width(), 0.5});
    }

private:
    int index_;
};

struct List {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 600, 500));
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect(0, 0, 600, 500));
    // 500 rows of 115 make the document 57,500 high; its width leaves 15 of the window's 600
    // beside it.
    std::shared_ptr<View> document = std::make_shared<View>(Rect(0, 0, 585, Rows* RowHeight));

    List() {
        // Flipped, y grows downwards: row 0 lies at the top and scrolling to y = 0 shows it.
        document->setFlipped(true);
        for (int i = 0; i < Rows; ++i) {
            auto row = std::make_shared<Row>(Rect(0, i * RowHeight, 585, RowHeight), i);
            // Rows, document and scroll view all follow their parent's width. Without this chain a
            // window resize would not reach the rows, and BM_RelayoutAndPaint would measure little
            // more than a repaint.
            row->setAutoresizingMask(ViewWidthSizable);
            document->addSubview(row);
        }
        document->setAutoresizingMask(ViewWidthSizable);
        scroll->setHasVerticalScroller(true);
        scroll->setDocumentView(document);
        scroll->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        window->contentView()->addSubview(scroll);
    }
};

void report(benchmark::State& state, double totalMs) {
    // kAvgIterations divides the sum by the iteration count: 1200 ms over 100 frames shows as 12.
    state.counters["frame_ms"] = benchmark::Counter(totalMs, benchmark::Counter::kAvgIterations);
    state.counters["budget_ms"] = FrameBudgetMs;
}

void BM_ScrollAndPaint(benchmark::State& state) {
    List list;
    double y = 0, totalMs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Goes back to the top before passing 495 * 115 = 56,925, which is short of the last full
        // screen at 57,500 - 500 = 57,000. The steps reach 37 * 1538 = 56,906, and the next one
        // wraps to 0.
        y = y + 37 > (Rows - 5) * RowHeight ? 0 : y + 37;
        list.scroll->contentView()->scrollToPoint({0, y});
        benchmark::DoNotOptimize(list.window->imageOfWindow());
        totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    report(state, totalMs);
}
BENCHMARK(BM_ScrollAndPaint)->Unit(benchmark::kMillisecond);

void BM_RelayoutAndPaint(benchmark::State& state) {
    List list;
    bool wide = false;
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Flipped before use, so the first frame goes from 600 to 640 and each later one changes
        // the width again; no frame finds the size already set.
        wide = !wide;
        list.window->setContentSize({wide ? 640.0 : 600.0, 500});
        benchmark::DoNotOptimize(list.window->imageOfWindow());
        totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    report(state, totalMs);
}
BENCHMARK(BM_RelayoutAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs the graphical host; without a display it runs on the offscreen platform.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::GuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows, so whatever is left is a mistyped option and ends
    // the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
