// Media file inspection through the file node against the mediainfo command on the same files:
// 200 small files of four kinds, read by DNFileNode::fileNodeWithFile one after another (the media
// facts, the engine's stream counts, tags and default tracks) and by one mediainfo command given
// all of them. The ratio is node time / command time, measured in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchSupport.h"
#include "model/DNFileNode.h"

namespace {

using bench::Clock;
using bench::secondsSince;

constexpr int kFiles = 200;
const std::string kMedia = MODEL_BENCH_MEDIA_DIR;

void InspectionNodeVersusMediainfoCommand(benchmark::State& state) {
    static const std::string folder = bench::isolate("vantrel-model-bench");
    bench::runFixtureScript(MODEL_FIXTURE_SCRIPT, "'" + kMedia + "'");
    const std::vector<std::string> files = bench::manyModelFiles(kMedia, kFiles);
    const std::vector<std::string> command = bench::concat({"mediainfo"}, files);

    double nodeSeconds = 0;
    double commandSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (const std::string& file : files) {
            auto node = DNFileNode::fileNodeWithFile(file, false);
            if (!node) {
                state.SkipWithError(("no node for " + file).c_str());
                return;
            }
            benchmark::DoNotOptimize(node->videoTracks().size());
        }
        double seconds = secondsSince(start);
        nodeSeconds += seconds;
        state.SetIterationTime(seconds);

        start = Clock::now();
        if (bench::runQuietly(command) != 0) {
            state.SkipWithError("mediainfo command failed (is the mediainfo package installed?)");
            return;
        }
        commandSeconds += secondsSince(start);
    }
    state.counters["files"] = kFiles;
    state.counters["node_s"] = nodeSeconds / static_cast<double>(state.iterations());
    state.counters["mediainfo_s"] = commandSeconds / static_cast<double>(state.iterations());
    state.counters["ratio"] = nodeSeconds / commandSeconds;
}
BENCHMARK(InspectionNodeVersusMediainfoCommand)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
