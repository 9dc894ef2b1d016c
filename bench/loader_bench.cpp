// Loading files through the file loader against the mediainfo command on the same files: 200
// small files of four kinds, dropped on the loader in one request (its thread makes each node and
// hands it to the main thread, waiting, before the next file), and read by one mediainfo command
// given all of them. Times are per file; the ratio is loader time / command time, measured in the
// same run. The loader's pause after each file, which only paces the interface, is set to 0.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Utilities/NXAction.h"
#include "Utilities/Utilities.h"
#include "assistants/DNFileLoader.h"
#include "model/NXBasicMediaNode.h"
#include "platform/foundation/CoreApplication.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using platform::FileManager;

constexpr int kFiles = 200;
const std::string kMedia = LOADER_BENCH_MEDIA_DIR;

// The program reads its bundle from the build tree and keeps its settings and log in a folder of
// its own, away from the user's; the loader needs the main loop.
void setUp() {
    static std::unique_ptr<platform::CoreApplication> application;
    if (application) return;
    setenv("VANTREL_BUNDLE", VANTREL_BUNDLE_DIR, 1);
    char folder[] = "/tmp/vantrel-loader-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) throw std::runtime_error("no temporary folder");
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
        std::string path = std::string(folder) + "/" + name;
        FileManager::createDirectory(path);
        setenv(name, path.c_str(), 1);
    }
    static int argc = 1;
    static char name[] = "loader_bench";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<platform::CoreApplication>(argc, argv);
    DNCreateDirectory(DNAppSupportFolder());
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
    const std::vector<std::string> files = makeFiles();
    std::vector<std::string> command{"mediainfo"};
    command.insert(command.end(), files.begin(), files.end());

    int finished = 0;
    const platform::ObserverToken observer = platform::NotificationCenter::defaultCenter().addObserver(
        "NXMediaFileLoadFinished o.o", nullptr, [&](const platform::Notification&) { ++finished; });
    auto loader = std::make_shared<DNFileLoader>();
    loader->setPacing(0, 0, 0, 0);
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
        if (runQuietly(command) != 0) {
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
