/*
 * Gives the benchmarks their surroundings and their timing. comparePipelineWithPlainTool is the
 * core: it times a callback against an external command started through runQuietly, then hands the
 * collected times to median. isolate and silenceDesktopOpener change environment variables for the
 * whole process, so they have to run before the code that reads them.
 */
#include "BenchSupport.h"

#include "platform/foundation/CoreApplication.h"
#include "platform/foundation/Task.h"
#include "support/TestEnvironment.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace bench {

std::string isolate(const std::string& prefix) {
    setenv("VANTREL_BUNDLE", VANTREL_BUNDLE_DIR, 1);
    return vantrel::testing::redirectUserFolders("/tmp", prefix);
}

void silenceDesktopOpener(const std::string& folder) {
    const std::string opener = vantrel::testing::writeFile(folder + "/bin/xdg-open", "#!/bin/sh\nexit 0\n");
    chmod(opener.c_str(), 0755);
    const char* path = std::getenv("PATH");
    // The folder goes in front so that its script is found first; with PATH unset, the usual
    // system directories keep other tools reachable.
    setenv("PATH", (folder + "/bin:" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
}

std::vector<std::string> manyModelFiles(const std::string& media, int count) {
    namespace fs = std::filesystem;
    const char* kinds[] = {"h264-aac.mp4", "two-audio.mkv", "mpeg4-mp3.avi", "mpegts.ts"};
    const std::string many = media + "/many";
    fs::create_directories(many);
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        // The remainder picks the kind and the index keeps names apart: i = 5 copies two-audio.mkv
        // to file-005.mkv.
        const std::string kind = kinds[i % 4];
        char name[32];
        std::snprintf(name, sizeof name, "file-%03d", i);
        std::string path = many + "/" + name + fs::path(kind).extension().string();
        std::error_code error;
        // A copy left by an earlier run is kept as it is; only a failed copy throws.
        if (!fs::exists(path) && !fs::copy_file(media + "/" + kind, path, error)) {
            throw std::runtime_error("cannot copy " + kind);
        }
        files.push_back(path);
    }
    return files;
}

int runQuietly(const std::vector<std::string>& command) {
    platform::Task task;
    task.setLaunchPath(command.front());
    task.setSearchesPath(true);
    task.setArguments({command.begin() + 1, command.end()});
    task.setStandardInput(platform::Task::Stream::nullDevice());
    task.setStandardOutput(platform::Task::Stream::nullDevice());
    task.setStandardError(platform::Task::Stream::nullDevice());
    if (!task.launch()) return -1;
    task.waitUntilExit();
    // A program that did not end by exiting, such as one killed by a signal, also gives -1.
    return task.terminationReason() == platform::Task::TerminationReason::Exit ? task.terminationStatus()
                                                                               : -1;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; an even count
// averages the middle two, so 4, 1, 3, 2 gives 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void comparePipelineWithPlainTool(benchmark::State& state, const std::function<int()>& runPipeline,
                                  const std::vector<std::string>& plainCommand,
                                  const std::function<void()>& afterPipeline,
                                  const std::function<void()>& beforeEach) {
    std::vector<double> pipelineTimes, plainTimes, ratios;
    bool pipelineFirst = true;
    for (auto _ : state) {
        double times[2] = {0, 0};  // pipeline, plain tool
        for (int side = 0; side < 2; ++side) {
            // True once per pair: with pipelineFirst false, side 0 runs the plain tool and side 1
            // the pipeline.
            const bool pipeline = (side == 0) == pipelineFirst;
            beforeEach();
            const auto start = Clock::now();
            const int result = pipeline ? runPipeline() : runQuietly(plainCommand);
            times[pipeline ? 0 : 1] = secondsSince(start);
            if (result != 0) {
                state.SkipWithError(pipeline ? "the pipeline failed" : "the plain tool failed");
                return;
            }
            if (pipeline) afterPipeline();
        }
        pipelineFirst = !pipelineFirst;
        state.SetIterationTime(times[0]);
        pipelineTimes.push_back(times[0]);
        plainTimes.push_back(times[1]);
        // Taken within each pair, so the median can differ from the quotient of the medians: 2/1,
        // 3/3 and 4/2 give 2, not 3/2.
        ratios.push_back(times[0] / times[1]);
    }
    state.counters["pipeline_s"] = median(pipelineTimes);
    state.counters["plain_tool_s"] = median(plainTimes);
    state.counters["ratio"] = median(ratios);
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void keepApplication(const char* programName) {
    // Static, because the application object outlives this call and may go on using them;
    // programName counts only on the first call.
    static int argc = 1;
    static std::string name = programName;
    static char* argv[] = {name.data(), nullptr};
    [[maybe_unused]] static auto* application = new platform::CoreApplication(argc, argv);
}

}  // namespace bench
