// Media file inspection through the file node against the mediainfo command on the same files:
// 200 small files of four kinds, read by DNFileNode::fileNodeWithFile one after another (the media
// facts, the engine's stream counts, tags and default tracks) and by one mediainfo command given
// all of them. The ratio is node time / command time, measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/DNFileNode.h"
#include "platform/foundation/FileManager.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using platform::FileManager;

constexpr int kFiles = 200;
const std::string kMedia = MODEL_BENCH_MEDIA_DIR;

// The program reads its bundle from the build tree and keeps its settings and log in a folder of
// its own, away from the user's.
void isolate() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("VANTREL_BUNDLE", VANTREL_BUNDLE_DIR, 1);
    char folder[] = "/tmp/vantrel-model-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) throw std::runtime_error("no temporary folder");
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
        std::string path = std::string(folder) + "/" + name;
        FileManager::createDirectory(path);
        setenv(name, path.c_str(), 1);
    }
}

std::vector<std::string> makeFiles() {
    std::string command = std::string("'") + MODEL_FIXTURE_SCRIPT + "' '" + kMedia + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("fixture script failed");
    const char* kinds[] = {"h264-aac.mp4", "two-audio.mkv", "mpeg4-mp3.avi", "mpegts.ts"};
    std::string many = kMedia + "/many";
    FileManager::createDirectory(many);
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) {
        const std::string kind = kinds[i % 4];
        char name[32];
        std::snprintf(name, sizeof name, "file-%03d.", i);
        std::string path = many + "/" + name + FileManager::pathExtension(kind);
        if (!FileManager::fileExists(path) && !FileManager::copyItem(kMedia + "/" + kind, path)) {
            throw std::runtime_error("cannot copy " + kind);
        }
        files.push_back(path);
    }
    return files;
}

int runQuietly(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void InspectionNodeVersusMediainfoCommand(benchmark::State& state) {
    isolate();
    const std::vector<std::string> files = makeFiles();
    std::vector<std::string> command{"mediainfo"};
    command.insert(command.end(), files.begin(), files.end());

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
        if (runQuietly(command) != 0) {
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
