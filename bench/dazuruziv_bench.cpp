// The general converter engine against the plain tools doing the same work, each comparison a
// ratio measured in one run:
// - a conversion through the engine against the same conversion by the ffmpeg program
//   (goal: at most 1.02);
// - the engine's media facts of 200 small files against one mediainfo command over the same
//   files (goal: at most 0.5).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "EngineLibrary.h"

namespace {

using bench::Clock;
using bench::concat;
using bench::median;
using bench::runQuietly;
using bench::secondsSince;

const std::string kMedia = DAZURUZIV_BENCH_MEDIA_DIR;

const DNDAZuruzivInterface& engine() {
    static const DNDAZuruzivInterface& table = dazuruziv::loadEngine(VANTREL_BUNDLE_DIR);
    return table;
}

void makeMedia() {
    static bool made = false;
    if (made) return;
    bench::runFixtureScript(DAZURUZIV_FIXTURE_SCRIPT, "'" + kMedia + "' bench");
    made = true;
}

// The AVI builder's vector (MPEG-4 video, MP3 sound, a filter graph), and the same conversion
// written for ffmpeg by hand. Two encoder threads, as the builder asks for, keep the measure steady
// on a busy machine.
std::vector<std::string> aviOptions() {
    return {"-threads",
            "2",
            "-r",
            "25",
            "-b:v",
            "1200k",
            "-aspect",
            "16:9",
            "-c:v",
            "mpeg4",
            "-mbd",
            "2",
            "-flags",
            "+mv4+aic",
            "-trellis",
            "2",
            "-cmp",
            "2",
            "-subcmp",
            "2",
            "-bf",
            "0",
            "-g",
            "250",
            "-profile:v",
            "1",
            "-level",
            "3",
            "-minrate",
            "1200k",
            "-maxrate",
            "1200k",
            "-bufsize",
            "1835k",
            "-filter_complex",
            "[0:#1]scale=640:360,hflip[video]",
            "-c:a",
            "libmp3lame",
            "-b:a",
            "128k",
            "-ar",
            "44100",
            "-ac",
            "2",
            "-metadata",
            "title=Clip",
            "-map",
            "[video]",
            "-map",
            "0:#2",
            "-sn",
            "-tag:v",
            "XVID",
            "-f",
            "avi",
            "-map_chapters",
            "-1"};
}

void ConversionEngineVersusFfmpeg(benchmark::State& state) {
    makeMedia();
    const std::string input = kMedia + "/bench-clip.mp4";
    const std::string out = kMedia + "/bench-out.avi";
    const auto engineVector = concat({"encoder", "-d", "-y", "-i", input}, concat(aviOptions(), {out}));
    const auto plainCommand =
        concat({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-i", input}, concat(aviOptions(), {out}));

    std::vector<double> engineTimes, plainTimes, ratios;
    bool engineFirst = true;
    for (auto _ : state) {
        double times[2] = {0, 0};  // engine, ffmpeg
        // Alternating the order keeps a warm or cold cache from favouring one side.
        for (int side = 0; side < 2; ++side) {
            bool throughEngine = (side == 0) == engineFirst;
            auto start = Clock::now();
            int result =
                throughEngine ? dazuruziv::runEngineVector(engine(), engineVector) : runQuietly(plainCommand);
            times[throughEngine ? 0 : 1] = secondsSince(start);
            if (result != 0) {
                state.SkipWithError(throughEngine ? "engine run failed" : "ffmpeg failed");
                return;
            }
        }
        engineFirst = !engineFirst;
        state.SetIterationTime(times[0]);
        engineTimes.push_back(times[0]);
        plainTimes.push_back(times[1]);
        ratios.push_back(times[0] / times[1]);
    }
    unlink(out.c_str());
    // Medians of pairs run back to back: other load on the machine hits a pair, not the result.
    state.counters["engine_s"] = median(engineTimes);
    state.counters["ffmpeg_s"] = median(plainTimes);
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(ConversionEngineVersusFfmpeg)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

std::vector<std::string> manyFiles() {
    std::vector<std::string> files;
    DIR* folder = opendir((kMedia + "/many").c_str());
    if (folder == nullptr) return files;
    while (dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.') files.push_back(kMedia + "/many/" + entry->d_name);
    closedir(folder);
    std::sort(files.begin(), files.end());
    return files;
}

void MediaInfoEngineVersusMediainfoCommand(benchmark::State& state) {
    makeMedia();
    const std::vector<std::string> files = manyFiles();
    const auto command = concat({"mediainfo"}, files);

    double engineSeconds = 0, commandSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (const std::string& file : files) {
            DNAVMediaInfo record;
            if (engine().mediaInfo(file.c_str(), &record) != 0) {
                state.SkipWithError("mediaInfo failed");
                return;
            }
            benchmark::DoNotOptimize(record.videoStreams);
        }
        double seconds = secondsSince(start);
        engineSeconds += seconds;
        state.SetIterationTime(seconds);

        start = Clock::now();
        if (runQuietly(command) != 0) {
            state.SkipWithError("mediainfo command failed (is the mediainfo package installed?)");
            return;
        }
        commandSeconds += secondsSince(start);
    }
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["engine_s"] = engineSeconds / static_cast<double>(state.iterations());
    state.counters["mediainfo_s"] = commandSeconds / static_cast<double>(state.iterations());
    state.counters["ratio"] = engineSeconds / commandSeconds;
}
BENCHMARK(MediaInfoEngineVersusMediainfoCommand)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
