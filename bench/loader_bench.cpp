// Loading files through the file loader against the mediainfo command on the same files: 200
// small files of four kinds, dropped on the loader in one request (its thread makes each node and
// hands it to the main thread, without waiting for it, before the next file), and read by one
// mediainfo command given all of them. Times are per file; the ratio is loader time / command
// time, measured in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Utilities/NXAction.h"
#include "Utilities/Utilities.h"
#include "assistants/DNFileLoader.h"
#include "model/NXBasicMediaNode.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace {

using bench::Clock;
using bench::secondsSince;

constexpr int kFiles = 200;
const std::string kMedia = LOADER_BENCH_MEDIA_DIR;

// The loader needs the main loop.
void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    bench::isolate("vantrel-loader-bench");
    bench::keepApplication("loader_bench");
    DNCreateDirectory(DNAppSupportFolder());
}

// The media list's side: counts the nodes it is handed.
class NodeCounter : public platform::Object {
public:
    void addNode(std::shared_ptr<NXBasicMediaNode> node) {
        if (node) ++count;
    }
    int count = 0;
};

void LoaderVersusMediainfoCommand(benchmark::State& state) {
    setUp();
    bench::runFixtureScript(MODEL_FIXTURE_SCRIPT, "'" + kMedia + "'");
    const std::vector<std::string> files = bench::manyModelFiles(kMedia, kFiles);
    const std::vector<std::string> command = bench::concat({"mediainfo"}, files);

    int finished = 0;
    const platform::ObserverToken observer = platform::NotificationCenter::defaultCenter().addObserver(
        "NXMediaFileLoadFinished o.o", nullptr, [&](const platform::Notification&) { ++finished; });
    auto loader = std::make_shared<DNFileLoader>();
    auto counter = std::make_shared<NodeCounter>();
    auto action = NXAction::actionWithTarget(counter, &NodeCounter::addNode);

    double loaderSeconds = 0;
    double commandSeconds = 0;
    for (auto _ : state) {
        counter->count = 0;
        const int before = finished;
        auto start = Clock::now();
        loader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(files, action);
        platform::RunLoop::main().runUntil([&] { return finished > before; }, 600);
        double seconds = secondsSince(start);
        if (counter->count != kFiles) {
            state.SkipWithError("the loader did not hand over every file");
            break;
        }
        loaderSeconds += seconds;
        state.SetIterationTime(seconds);

        start = Clock::now();
        if (bench::runQuietly(command) != 0) {
            state.SkipWithError("mediainfo command failed (is the mediainfo package installed?)");
            break;
        }
        commandSeconds += secondsSince(start);
    }
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    const double runs = static_cast<double>(state.iterations());
    state.counters["files"] = kFiles;
    state.counters["loader_ms_per_file"] = 1000 * loaderSeconds / runs / kFiles;
    state.counters["mediainfo_ms_per_file"] = 1000 * commandSeconds / runs / kFiles;
    state.counters["ratio"] = commandSeconds > 0 ? loaderSeconds / commandSeconds : 0;
}
BENCHMARK(LoaderVersusMediainfoCommand)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
