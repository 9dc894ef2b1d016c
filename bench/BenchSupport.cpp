#include "BenchSupport.h"

#include "platform/foundation/CoreApplication.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace bench {

std::string isolate(const std::string& prefix) {
    setenv("VANTREL_BUNDLE", VANTREL_BUNDLE_DIR, 1);
    std::string folder = "/tmp/" + prefix + "-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("no temporary folder");
    for (const char* variable :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        std::string path = folder + "/" + variable;
        mkdir(path.c_str(), 0700);
        setenv(variable, path.c_str(), 1);
    }
    return folder;
}

void silenceDesktopOpener(const std::string& folder) {
    const std::string bin = folder + "/bin";
    mkdir(bin.c_str(), 0700);
    const std::string opener = bin + "/xdg-open";
    FILE* file = std::fopen(opener.c_str(), "w");
    if (file == nullptr) throw std::runtime_error("cannot write " + opener);
    std::fputs("#!/bin/sh\nexit 0\n", file);
    std::fclose(file);
    chmod(opener.c_str(), 0755);
    const char* path = std::getenv("PATH");
    setenv("PATH", (bin + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
}

void runFixtureScript(const std::string& script, const std::string& arguments) {
    std::string command = "'" + script + "' " + arguments;
    if (std::system(command.c_str()) != 0) throw std::runtime_error("fixture script failed");
}

std::vector<std::string> manyModelFiles(const std::string& media, int count) {
    namespace fs = std::filesystem;
    const char* kinds[] = {"h264-aac.mp4", "two-audio.mkv", "mpeg4-mp3.avi", "mpegts.ts"};
    const std::string many = media + "/many";
    fs::create_directories(many);
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        const std::string kind = kinds[i % 4];
        char name[32];
        std::snprintf(name, sizeof name, "file-%03d", i);
        std::string path = many + "/" + name + fs::path(kind).extension().string();
        std::error_code error;
        if (!fs::exists(path) && !fs::copy_file(media + "/" + kind, path, error)) {
            throw std::runtime_error("cannot copy " + kind);
        }
        files.push_back(path);
    }
    return files;
}

int runQuietly(const std::vector<std::string>& command) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void keepApplication(const char* programName) {
    static int argc = 1;
    static std::string name = programName;
    static char* argv[] = {name.data(), nullptr};
    [[maybe_unused]] static auto* application = new platform::CoreApplication(argc, argv);
}

}  // namespace bench
