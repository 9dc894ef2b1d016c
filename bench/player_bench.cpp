// The player program with the preview's receiver against a plain decode of the same file, in one
// run: a 1080p H.264 clip played at its full rate, its frames handed over to a receiver in this
// process that, as the preview's does, leaves them where the player wrote them (the preview turns
// each into its picture from there), against "ffmpeg -i CLIP -f null -". Reported: the ratio of processor
// time, player and receiver together against ffmpeg (goal: at most 1.10; the receiver's share is
// reported too), and the frames the receiver got against the frames of the clip (goal: all).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <string>

#include "BenchSupport.h"
#include "platform/foundation/Task.h"
#include "shared/frameHandover/FrameReceiver.h"

namespace {

constexpr int kClipFrames = 8 * 25;

double processorSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string clip() {
    static const std::string path = [] {
        bench::runFixtureScript(PLAYER_FIXTURE_SCRIPT, "'" + std::string(PLAYER_BENCH_MEDIA_DIR) + "' bench");
        return std::string(PLAYER_BENCH_MEDIA_DIR) + "/bench-1080p.mp4";
    }();
    return path;
}

class CountingTarget : public handover::FrameReceiver::Target {
public:
    void receiverDidRender(const handover::RunFacts&, bool) override { ++frames; }
    std::atomic<int> frames{0};
};

void BM_PlayerAgainstPlainDecode(benchmark::State& state) {
    bench::isolate("player-bench");
    const std::string path = clip();
    const std::string player = std::string(VANTREL_BUNDLE_DIR) + "/Contents/fws/QVPlayer";
    double playerSeconds = 0, receiverSeconds = 0, plainSeconds = 0;
    int delivered = 0, expected = 0, runs = 0;
    for (auto _ : state) {
        CountingTarget target;
        const std::string name = "player-bench-" + std::to_string(runs);
        handover::FrameReceiver receiver(name, &target);
        receiver.setCopiesFrames(false);
        const double childrenBefore = processorSeconds(RUSAGE_CHILDREN);
        const double selfBefore = processorSeconds(RUSAGE_SELF);
        const int status = bench::runQuietly({player, path, "-nosound", "-vo",
                                              "corevideo:shared_buffer:buffer_name=\"" + name + "\""});
        receiver.terminateConnection();
        const double receiving = processorSeconds(RUSAGE_SELF) - selfBefore;
        receiverSeconds += receiving;
        playerSeconds += processorSeconds(RUSAGE_CHILDREN) - childrenBefore + receiving;
        if (status != 0) state.SkipWithError("the player failed");
        delivered += target.frames;
        expected += kClipFrames;

        const double plainBefore = processorSeconds(RUSAGE_CHILDREN);
        if (bench::runQuietly({"ffmpeg", "-nostdin", "-threads", "2", "-i", path, "-f", "null", "-"}) != 0)
            state.SkipWithError("ffmpeg failed");
        plainSeconds += processorSeconds(RUSAGE_CHILDREN) - plainBefore;
        ++runs;
    }
    state.counters["player_cpu_s"] = playerSeconds / runs;
    state.counters["receiver_cpu_s"] = receiverSeconds / runs;
    state.counters["ffmpeg_cpu_s"] = plainSeconds / runs;
    state.counters["ratio"] = playerSeconds / plainSeconds;
    state.counters["frames_delivered"] = double(delivered) / runs;
    state.counters["frames_expected"] = double(expected) / runs;
}

BENCHMARK(BM_PlayerAgainstPlainDecode)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
