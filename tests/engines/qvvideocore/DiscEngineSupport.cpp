/*
 * Drives the encoder library under test and measures what it writes. The library is opened once
 * and its entry points are kept in a table; runVector feeds it an argument vector and returns the
 * result, error text, log lines and start count. The library reports through plain function
 * pointers, so the log and the count live in globals that are emptied before a run, and two runs
 * at once would mix theirs. Outputs are judged by their stream fields, or by running ffmpeg as a
 * child and reading what it prints.
 */
#include "DiscEngineSupport.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "platform/foundation/Task.h"
#include "support/MediaStreams.h"

namespace qvvideocore::testing {

namespace {

template <class Function>
Function symbol(void* library, const char* name) {
    auto function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function) throw std::runtime_error(std::string(name) + " is missing");
    return function;
}

// Guards gLog only; gStarted is atomic and needs no lock.
std::mutex gMutex;
std::vector<std::string> gLog;
std::atomic<int> gStarted{0};

int countEvent(int code) {
    if (code == QV_ENCODER_EVENT_STARTED) ++gStarted;
    return 0;
}

// Stores a copy of the text, so the caller's buffer need not outlive the call.
void recordLine(const char* line) {
    std::lock_guard lock(gMutex);
    gLog.emplace_back(line);
}

// The program's standard output; with `errorToo`, its standard error joins it.
std::string run(const std::vector<std::string>& command, bool errorToo = false) {
    std::string output;
    platform::Task task;
    task.setLaunchPath(command.front());
    task.setSearchesPath(true);
    task.setArguments(std::vector<std::string>(command.begin() + 1, command.end()));
    // An empty input keeps the child from waiting for, or consuming, the test runner's own.
    task.setStandardInput(platform::Task::Stream::nullDevice());
    if (errorToo) task.setStandardError(platform::Task::Stream::standardOutput());
    task.setOutputDataHandler([&output](std::string_view bytes, bool isError) {
        if (!isError) output.append(bytes);
    });
    // A failed launch gives empty output and the exit status is not looked at, so callers must
    // judge by the text they get.
    if (task.launch()) task.waitUntilExit();
    return output;
}

std::string fixture(const std::string& name) {
    static std::once_flag made;
    // If the script fails the exception leaves the flag unset, and the next call runs the script
    // again.
    std::call_once(made, [] {
        const std::string command = std::string("'") + DVD_FIXTURE_SCRIPT + "' '" + DVD_FIXTURE_DIR + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("the DVD fixture script failed");
    });
    return std::string(DVD_FIXTURE_DIR) + "/" + name;
}

}  // namespace

const Engine& engine() {
    static const Engine loaded = [] {
        const std::string path = std::string(VANTREL_TEST_BUNDLE_DIR) + "/Contents/fws/qvvideocore.so";
        // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a run. The
        // handle is never closed, so the pointers in the table stay valid until the process ends.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) throw std::runtime_error(dlerror());
        // The braces fill Engine by position, so this order must follow the order of its fields.
        return Engine{symbol<QVEncoderCallbackProc>(library, "QV_Encoder_Callback"),
                      symbol<QVEncoderSetLogProc>(library, "ZLog_SetCallBackFun"),
                      symbol<QVEncoderConfigProc>(library, "QV_Encoder_Config"),
                      symbol<QVEncoderEntryProc>(library, "QV_Encoder_Entry"),
                      symbol<QVEncoderClearProc>(library, "QV_Encoder_Clear"),
                      symbol<QVEncoderProgressProc>(library, "QV_Encoder_Progress"),
                      symbol<QVEncoderStopProc>(library, "QV_Encoder_Stop"),
                      symbol<QVEncoderVideoLengthProc>(library, "QV_Encoder_Video_Length"),
                      symbol<QVEncoderLastErrorProc>(library, "QV_Encoder_Last_Error")};
    }();
    return loaded;
}

std::string fixtureFolder() {
    return fixture("TINYDVD");
}

std::string fixtureImage() {
    return fixture("TINYDVD.iso");
}

// There is no quoting: runs of blanks count as one separator, and a path holding a blank would
// fall apart into several arguments.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word) result.push_back(word);
    return result;
}

RunReport runVector(const std::vector<std::string>& vector, int runLength, bool safeMode) {
    {
        // Held only for the clearing: recordLine takes the same mutex during the run, so holding
        // it across the entry call would block the first log line.
        std::lock_guard lock(gMutex);
        gLog.clear();
    }
    gStarted = 0;
    std::vector<std::string> texts = {"encoder"};
    texts.insert(texts.end(), vector.begin(), vector.end());
    // The program's record always has a buffer after the last argument.
    texts.emplace_back();
    std::vector<char*> argv;
    // Taken only once texts is complete, since a later insertion could move the strings and leave
    // these pointers dangling.
    for (std::string& text : texts) argv.push_back(text.data());
    const Engine& qv = engine();
    qv.setEventFunction(countEvent);
    qv.setLogFunction(recordLine);
    qv.config(safeMode ? 1 : 0);
    RunReport report;
    // The count leaves out the empty string at the end: three words make five texts with "encoder"
    // and the trailing buffer, and the count passed is 4.
    report.result = qv.entry(static_cast<int>(texts.size() - 1), argv.data(), runLength);
    report.error = qv.lastError();
    qv.clear();
    qv.setLogFunction(nullptr);
    report.startedEvents = gStarted;
    std::lock_guard lock(gMutex);
    report.log = gLog;
    return report;
}

// The first match in stream order wins, and a stream without a codec_type is passed over. The
// pointer leads into this Probe's own vector, so it must not outlive the Probe.
const std::map<std::string, std::string>* Probe::stream(const std::string& type) const {
    for (const auto& entry : streams)
        if (auto found = entry.find("codec_type"); found != entry.end() && found->second == type)
            return &entry;
    return nullptr;
}

Probe probe(const std::string& path) {
    vantrel::testing::MediaStreams read = vantrel::testing::readMediaStreams(path);
    Probe result;
    // A file that cannot be opened gives an empty Probe with duration 0, not an exception.
    if (!read.opened) return result;
    result.streams = std::move(read.streams);
    result.format = read.format["format_name"];
    result.duration = std::atof(read.format["duration"].c_str());
    for (const char* tag : {"title", "artist", "genre"})
        result.tags[tag] = read.format[std::string("tag:") + tag];
    return result;
}

double meanVolume(const std::string& path) {
    // volumedetect prints its result on standard error, hence the joined streams; the null format
    // throws the decoded sound away.
    const std::string output = run(
        {"ffmpeg", "-hide_banner", "-nostdin", "-i", path, "-vn", "-af", "volumedetect", "-f", "null", "-"},
        true);
    std::smatch match;
    if (!std::regex_search(output, match, std::regex("mean_volume: (-?[0-9.]+) dB")))
        throw std::runtime_error("no volume measured in " + path);
    return std::stod(match[1]);
}

// Each byte is one pixel, row after row: a band 16 rows high of a picture 320 wide gives 5120
// bytes. With top 40 and height 16 the filter reads crop=iw:16:0:40.
std::string grayBand(const std::string& path, double second, int top, int height) {
    const std::string output =
        run({"ffmpeg", "-v", "error", "-nostdin", "-ss", std::to_string(second), "-i", path, "-frames:v", "1",
             "-vf", "crop=iw:" + std::to_string(height) + ":0:" + std::to_string(top) + ",format=gray", "-f",
             "rawvideo", "-"});
    if (output.empty()) throw std::runtime_error("no picture at that time in " + path);
    return output;
}

double bandBrightness(const std::string& path, double second, int top, int height) {
    const std::string output = grayBand(path, second, top, height);
    double sum = 0;
    // Read as unsigned, since a plain char may be signed and would turn a level of 200 into -56.
    // The division below is never by zero, because grayBand throws on empty output.
    for (unsigned char value : output) sum += value;
    return sum / static_cast<double>(output.size());
}

// Gives bare names in no particular order, subfolders included; a folder that does not exist
// throws.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    return names;
}

// Looks through /proc for entries whose parent id is ours. A child that has ended but was not
// waited for still has its entry there, so it is counted too.
std::vector<pid_t> childProcesses() {
    std::vector<pid_t> children;
    const std::string parent = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        // pid (name) state ppid: the name may hold blanks, so read after its last ')'.
        const std::size_t close = text.rfind(')');
        // A process may end between the listing and the read; its stat then yields no text and it
        // is skipped.
        if (close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 1));
        std::string state, ppid;
        // For "42 (a b) S 17" the rest is " S 17", which gives state S and parent 17.
        rest >> state >> ppid;
        if (ppid == parent) children.push_back(std::stoi(name));
    }
    return children;
}

}  // namespace qvvideocore::testing
