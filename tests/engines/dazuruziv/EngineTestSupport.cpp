/*
 * Runs argument vectors through the engine library and inspects what came out. Tests build a
 * vector with words, vectorOf and media, pass it to runVector, and read the written file back with
 * probe or decodedSeconds. The engine's table, the fixtures and the recorded log lines are shared
 * by the whole process, so a LogRecorder has to be created before the run it observes, and two
 * must not overlap.
 */
#include "EngineTestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "EngineLibrary.h"
#include "support/MediaStreams.h"

extern char** environ;

namespace dazuruziv::testing {

// The library is loaded on first use, and every later call returns the same table.
const DNDAZuruzivInterface& engine() {
    static const DNDAZuruzivInterface& table = loadEngine(VANTREL_TEST_BUNDLE_DIR);
    return table;
}

std::string media(const std::string& name) {
    static std::once_flag made;
    // The script runs once per process, before the first path is handed out. If it throws, the
    // flag stays unset and the next call tries again.
    std::call_once(made, [] {
        std::string command =
            std::string("'") + DAZURUZIV_FIXTURE_SCRIPT + "' '" + DAZURUZIV_FIXTURE_DIR + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("fixture script failed");
    });
    return std::string(DAZURUZIV_FIXTURE_DIR) + "/" + name;
}

// Splits at any run of blanks and knows no quoting, so an argument that contains a blank must be
// added as a separate part through vectorOf.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word) result.push_back(word);
    return result;
}

std::vector<std::string> vectorOf(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> result;
    for (const std::vector<std::string>& part : parts) result.insert(result.end(), part.begin(), part.end());
    return result;
}

int runVector(const std::vector<std::string>& vector) {
    return runEngineVector(engine(), vector);
}

std::string ProbedStream::operator[](const std::string& key) const {
    auto found = fields.find(key);
    return found == fields.end() ? std::string() : found->second;
}

Probe probe(const std::string& path) {
    // Frames are counted because the check below reads nb_read_frames.
    const vantrel::testing::MediaStreams read =
        vantrel::testing::readMediaStreams(path, vantrel::testing::CountFrames::Yes);
    Probe result;
    if (!read.opened) return result;
    result.readable = true;
    for (const vantrel::testing::MediaFields& fields : read.streams) {
        ProbedStream entry{fields};
        const std::string type = entry["codec_type"];
        if (type == "video" || type == "audio") {
            // A missing count reads as an empty text, which atoi turns into 0, so the file counts
            // as unreadable. Other types, such as subtitles, are exempt.
            result.readable = result.readable && std::atoi(entry["nb_read_frames"].c_str()) > 0;
        }
        result.streams.push_back(std::move(entry));
    }
    result.duration = std::atof(read.format.at("duration").c_str());
    result.format = read.format.at("format_name");
    return result;
}

// The result points into the given probe, so that probe must outlive it; null means there is no
// such stream.
const ProbedStream* streamOf(const Probe& probe, const std::string& type) {
    for (const auto& entry : probe.streams)
        if (entry["codec_type"] == type) return &entry;
    return nullptr;
}

// Returns the standard output alone. A program that cannot be started gives an empty text, just
// like one that prints nothing, and the exit status is dropped.
std::string captureOutput(const std::vector<std::string>& command) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end before reading, or the loop below would never see the
    // end of the data.
    close(fds[1]);
    std::string output;
    if (error == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
        int status = 0;
        // Collects the child, so it does not linger as a zombie that childProcesses would list.
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    return output;
}

double decodedSeconds(const std::string& path) {
    return decodedSecondsInProgress(
        captureOutput({"ffmpeg", "-nostdin", "-v", "error", "-nostats", "-progress", "pipe:1", "-i", path, "-f",
                       "null", "-"}));
}

double decodedSecondsInProgress(const std::string& progress) {
    // The last report, written when the decoding ended; "N/A" before any frame.
    const std::string key = "out_time_us=";
    // The progress text repeats the key in each report, so the search runs from the end. A last
    // "out_time_us=2500000" gives 2.5; for "N/A" from_chars leaves the 0 untouched.
    const std::size_t found = progress.rfind(key);
    long long microseconds = 0;
    if (found != std::string::npos)
        std::from_chars(progress.data() + found + key.size(), progress.data() + progress.size(), microseconds);
    return microseconds / 1e6;
}

// Scans /proc for processes whose parent is this one. Ended children that nobody has collected are
// still listed there and count too.
std::vector<pid_t> childProcesses() {
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return children;
    const std::string parent = std::to_string(getpid());
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string text;
        std::getline(stat, text);
        // pid (name) state ppid ...: the name may hold blanks, so read after its last ')'.
        std::size_t close = text.rfind(')');
        // A process may end between the listing and the read; its text is then empty and it is
        // skipped.
        if (close == std::string::npos) continue;
        // For "42 (a b) S 17 ..." the rest is " S 17 ...", which gives state S and parent 17.
        std::istringstream rest(text.substr(close + 1));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == parent) children.push_back(std::atoi(entry->d_name));
    }
    closedir(proc);
    return children;
}

namespace {
std::mutex gLinesMutex;
std::vector<std::string> gLines;

// A plain function, because the callback carries no context; that is why the lines live in
// globals.
void recordLine(const char* line) {
    std::lock_guard lock(gLinesMutex);
    gLines.emplace_back(line);
}
}  // namespace

LogRecorder::LogRecorder() {
    {
        // Cleared before the callback is installed, so no line of the new recording is lost. The
        // inner block releases the lock before the engine is called.
        std::lock_guard lock(gLinesMutex);
        gLines.clear();
    }
    engine().setLogCallback(recordLine);
}

LogRecorder::~LogRecorder() {
    engine().setLogCallback(nullptr);
}

// Hands out a copy made under the lock, so the caller can walk through it while further lines
// arrive.
std::vector<std::string> LogRecorder::lines() const {
    std::lock_guard lock(gLinesMutex);
    return gLines;
}

bool LogRecorder::contains(const std::string& text) const {
    for (const std::string& line : lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace dazuruziv::testing
