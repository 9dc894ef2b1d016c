// The media list at full size: the main window, built from the interface file "MainMenu" and
// launched as the program launches it, lists 500 file rows and 20 groups of three (580 rows), all
// made by the main window's row factory, every node with a thumbnail of the size the thumbnail
// jobs make. Each frame below is timed and printed beside the 16.7 ms a frame may take at 60
// frames a second:
//  - a scroll step: the list moves by 37 points and the window paints;
//  - a whole-list relayout (every row numbered and placed again) and paint, and the same after a
//    window resize, which also widens every row;
//  - one frame of a group row's cover-flow animation: the strip's layers move on by a sixtieth
//    of a second (on the run loop's virtual clock) and the strip paints.
// Memory: the resident size the rows add, per row, against the 256 KB goal, split into what the
// thumbnails take and what the rows themselves take.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/KeloVideoZadodededAppDelegate.h"
#include "app/NXAppController.h"
#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "model/DNFileGroupNode.h"
#include "model/DNFileNode.h"
#include "panels/NXProfileController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Application.h"
#include "platform/kit/Window.h"
#include "tableView/DNGroupCell.h"
#include "tableView/NXMediaTableView.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 500;
constexpr int kGroups = 20;
constexpr int kMembers = 3;
constexpr int kRows = kFiles + kGroups * (1 + kMembers);
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr double kMemoryGoalKb = 256;
// The size a thumbnail job makes of a 4:3 video (the capture box is 342 x 222).
constexpr Size kThumbnailSize{296, 222};

double residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// The bytes the program's heap has handed out and not taken back, large blocks included: unlike
// the resident size, it does not hide what reused memory costs.
double heapInUseKb() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1024.0;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::shared_ptr<DNImage> thumbnail(int index) {
    const double hue = (index % 36) / 36.0;
    const Image picture = Image::drawn(kThumbnailSize, [&](GraphicsContext& g) {
        g.fillRect(Rect(Point(), kThumbnailSize), Color::rgb(hue, 0.5, 1 - hue));
        g.fillRect(Rect(20, 20, 120, 80), Color::rgb(1 - hue, 0.8, hue));
    });
    return std::make_shared<DNImage>(picture, kThumbnailSize);
}

std::shared_ptr<DNFileNode> fileNode(int index) {
    auto node = std::make_shared<DNFileNode>();
    node->setPath(fmt::format("/media/bench/clip {:03}.mp4", index));
    auto video = std::make_shared<DNTVideo>();
    video->setWidth(1280);
    video->setHeight(720);
    video->setDuration(125);
    video->setCodec("AVC");
    node->setVideoTracks({video});
    auto audio = std::make_shared<DNTAudio>();
    audio->setLanguage("English");
    audio->setChannel(2);
    audio->setCodec("aac");
    node->setAudioTracks({audio});
    node->nodeInfo()->setOutputName(fmt::format("clip {:03}", index));
    return node;
}

// The main window as a launch leaves it, with the list full.
struct FullList {
    std::shared_ptr<KeloVideoZadodededAppDelegate> delegate;
    NXAppController* controller = nullptr;
    std::vector<std::shared_ptr<DNGroupCell>> groupRows;
    double residentBeforeKb = 0, residentWithNodesKb = 0, residentWithRowsKb = 0;

    FullList() {
        delegate = std::make_shared<KeloVideoZadodededAppDelegate>();
        if (!Nib::loadNibNamed("MainMenu", *delegate) || !delegate->appController) return;
        delegate->applicationDidFinishLaunching();
        RunLoop::main().runFor(0.3);
        controller = delegate->appController.get();
        fill();
    }

    NXMediaTableView& list() const { return *controller->tableView; }

    void fill() {
        residentBeforeKb = residentKb();
        // Every 25 files a group, so that groups pass by while the list scrolls.
        std::vector<std::shared_ptr<NXBasicMediaNode>> topLevel;
        std::vector<std::vector<std::shared_ptr<DNFileNode>>> groups;
        int made = 0;
        for (int i = 0; i < kFiles; ++i) {
            auto file = fileNode(made);
            file->setThumbnail(thumbnail(made++));
            topLevel.push_back(file);
            if (i % 25 == 12) {
                std::vector<std::shared_ptr<DNFileNode>> members;
                for (int m = 0; m < kMembers; ++m) {
                    members.push_back(fileNode(made));
                    members.back()->setThumbnail(thumbnail(made++));
                }
                groups.push_back(members);
                topLevel.push_back(nullptr);  // the group's place
            }
        }
        residentWithNodesKb = residentKb();

        // Members get their file rows as files, then join their group, as merging does.
        NXMediaTableView& table = list();
        std::size_t nextGroup = 0;
        for (auto& node : topLevel) {
            if (!node) {
                for (const auto& member : groups[nextGroup]) table.makeCellsForNode(member);
                node = DNFileGroupNode::fileGroupNodeWithNodes(groups[nextGroup++]);
            }
            table.datasource()->push_back(node);
            table.makeCellsForNode(node);
            if (auto row = std::dynamic_pointer_cast<DNGroupCell>(DNCell::cellOfNode(node.get())))
                groupRows.push_back(row);
        }
        table.repostionAllCellViewsWithoutAnimation();
        // The strips take their pictures on a later pass of the run loop.
        RunLoop::main().runFor(0.2);
        residentWithRowsKb = residentKb();
    }
};

FullList& fullList() {
    static FullList* list = new FullList;
    return *list;
}

void report(benchmark::State& state, double totalMs) {
    state.counters["frame_ms"] = benchmark::Counter(totalMs, benchmark::Counter::kAvgIterations);
    state.counters["budget_ms"] = kFrameBudgetMs;
}

bool ready(benchmark::State& state) {
    if (fullList().controller && fullList().groupRows.size() == kGroups) return true;
    state.SkipWithError("the main window or its group rows were not made");
    return false;
}

void BM_ScrollStepWithPaint(benchmark::State& state) {
    if (!ready(state)) return;
    FullList& full = fullList();
    Window& window = *full.controller->mainWindow;
    const double documentHeight = full.list().documentNXView().frame().height();
    double y = 0, totalMs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        y = y + 37 > documentHeight - 600 ? 0 : y + 37;
        full.list().contentView()->scrollToPoint({0, y});
        full.list().reflectScrolledClipView(*full.list().contentView());
        benchmark::DoNotOptimize(window.imageOfWindow());
        totalMs += msSince(start);
    }
    report(state, totalMs);
}
BENCHMARK(BM_ScrollStepWithPaint)->Unit(benchmark::kMillisecond);

void BM_WholeListRelayoutWithPaint(benchmark::State& state) {
    if (!ready(state)) return;
    FullList& full = fullList();
    Window& window = *full.controller->mainWindow;
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        full.list().repostionAllCellViewsWithoutAnimation();
        benchmark::DoNotOptimize(window.imageOfWindow());
        totalMs += msSince(start);
    }
    report(state, totalMs);
}
BENCHMARK(BM_WholeListRelayoutWithPaint)->Unit(benchmark::kMillisecond);

void BM_ResizeRelayoutWithPaint(benchmark::State& state) {
    if (!ready(state)) return;
    FullList& full = fullList();
    Window& window = *full.controller->mainWindow;
    const Size normal = window.contentView()->frame().size;
    bool wide = false;
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        wide = !wide;
        window.setContentSize(Size(normal.width + (wide ? 80 : 0), normal.height));
        full.list().repostionAllCellViewsWithoutAnimation();
        benchmark::DoNotOptimize(window.imageOfWindow());
        totalMs += msSince(start);
    }
    window.setContentSize(normal);
    report(state, totalMs);
}
BENCHMARK(BM_ResizeRelayoutWithPaint)->Unit(benchmark::kMillisecond);

void BM_CoverFlowAnimationFrame(benchmark::State& state) {
    if (!ready(state)) return;
    NXCoverFlowView& strip = *fullList().groupRows.front()->iconsContainer();
    VirtualClock clock;
    double totalMs = 0;
    std::int32_t selection = 0;
    int frame = 0;
    for (auto _ : state) {
        // A new turn every 0.7 s of animation, so that every frame is a moving one.
        if (frame++ % 42 == 0) {
            selection = (selection + 1) % kMembers;
            strip.setSelectionIndex(selection);
        }
        const auto start = Clock::now();
        clock.advance(1.0 / 60);
        benchmark::DoNotOptimize(strip.imageOfView());
        totalMs += msSince(start);
    }
    report(state, totalMs);
}
BENCHMARK(BM_CoverFlowAnimationFrame)->Unit(benchmark::kMillisecond);

void BM_MemoryPerRow(benchmark::State& state) {
    if (!ready(state)) return;
    const FullList& full = fullList();
    for (auto _ : state) benchmark::DoNotOptimize(full.residentWithRowsKb);
    const double nodesKb = full.residentWithNodesKb - full.residentBeforeKb;
    const double rowsKb = full.residentWithRowsKb - full.residentWithNodesKb;
    const double thumbnailKb = kThumbnailSize.width * kThumbnailSize.height * 4 / 1024;
    state.counters["rows"] = kRows;
    state.counters["kb_per_row"] = (nodesKb + rowsKb) / kRows;
    state.counters["nodes_and_thumbnails_kb_per_row"] = nodesKb / kRows;
    state.counters["row_views_kb_per_row"] = rowsKb / kRows;
    state.counters["thumbnail_pixels_kb"] = thumbnailKb;
    state.counters["goal_kb_per_row"] = kMemoryGoalKb;
    std::fprintf(stderr,
                 "resident growth over %d rows: %.0f KB a row (goal %.0f KB): nodes with their thumbnails "
                 "%.0f KB a row (a thumbnail's pixels alone %.0f KB), row views %.0f KB a row\n",
                 kRows, (nodesKb + rowsKb) / kRows, kMemoryGoalKb, nodesKb / kRows, thumbnailKb,
                 rowsKb / kRows);
}
BENCHMARK(BM_MemoryPerRow)->Iterations(1);

// Where the rows' own memory goes: rows of each kind made by the factory off the list, each kind
// measured alone by the heap it takes. The members of the groups share one thumbnail, so that only
// the rows' own copies count.
void BM_MemoryByRowKind(benchmark::State& state) {
    if (!ready(state)) return;
    NXAppController& controller = *fullList().controller;
    constexpr int kSample = 40;
    const auto shared = thumbnail(0);
    std::vector<std::shared_ptr<NXBasicMediaNode>> nodes;
    std::vector<std::shared_ptr<DNCell>> rows;
    const auto perRow = [&](const std::function<std::shared_ptr<NXBasicMediaNode>(int)>& make,
                            bool withRow = true) {
        const double before = heapInUseKb();
        for (int i = 0; i < kSample; ++i) {
            nodes.push_back(make(i));
            if (withRow) rows.push_back(controller.needNodeCellForNode(nodes.back()));
        }
        RunLoop::main().runFor(0.1);
        return (heapInUseKb() - before) / kSample;
    };
    double fileNodeKb = 0, fileRowKb = 0, fileRowWithThumbnailKb = 0, groupRowKb = 0;
    for (auto _ : state) {
        fileNodeKb = perRow([](int i) { return fileNode(5000 + i); }, false);
        fileRowKb = perRow([](int i) { return fileNode(10000 + i); });
        fileRowWithThumbnailKb = perRow([&](int i) {
            auto file = fileNode(20000 + i);
            file->setThumbnail(shared);
            return file;
        });
        groupRowKb = perRow([&](int i) {
            std::vector<std::shared_ptr<DNFileNode>> members;
            for (int m = 0; m < kMembers; ++m) {
                members.push_back(fileNode(30000 + i * kMembers + m));
                members.back()->setThumbnail(shared);
            }
            return DNFileGroupNode::fileGroupNodeWithNodes(members);
        });
    }
    state.counters["file_node_alone_kb"] = fileNodeKb;
    state.counters["file_row_kb"] = fileRowKb;
    state.counters["file_row_with_thumbnail_kb"] = fileRowWithThumbnailKb;
    state.counters["group_row_kb"] = groupRowKb;
    std::fprintf(
        stderr,
        "heap of one: file node alone %.0f KB; with its row: file row %.0f KB, with a thumbnail %.0f KB, "
        "group row of %d %.0f KB\n",
        fileNodeKb, fileRowKb, fileRowWithThumbnailKb, kMembers, groupRowKb);
}
BENCHMARK(BM_MemoryByRowKind)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string folder = bench::isolate("vantrel-group-list-bench");
    bench::silenceDesktopOpener(folder);
    platform::Application app(argc, argv);
    DAZuruzivInstallBuilderServices();
    NXRegisterMainMenuNib();
    NXRegisterProgressPanelNib();
    NXRegisterProfilePanelNib();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The list is filled before the first measurement, with a resident size not yet grown by
    // the benchmarks' own work.
    (void)fullList();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app.terminateWithoutAsking();
    platform::RunLoop::main().runFor(0.2);
    std::filesystem::remove_all(folder);
    return 0;
}
