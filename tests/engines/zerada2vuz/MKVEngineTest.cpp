// The DVD to MKV engine of the bundle, loaded as the program loads it, on the test DVD: a title
// with every track, language, subtitle and chapter; a trimmed part; a stop; and the failures (a
// damaged or encrypted disc, one taken out on the way among them), each with its reason and
// nothing left behind.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>

#include "DamagedDVD.h"
#include "DiscEngineSupport.h"
#include "engines/StopDeadline.h"
#include "zerada2vuz.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qvvideocore::testing::childProcesses;
using qvvideocore::testing::fixtureFolder;
using qvvideocore::testing::fixtureImage;
using qvvideocore::testing::grayBand;
using qvvideocore::testing::words;

// Looks an exported symbol up by name and casts it to the function type the caller gives. The cast
// is unchecked, so Entry must match the signature the library was built with. A missing symbol
// throws with its name here instead of becoming a null call later.
template <typename Entry>
Entry entry(void* library, const char* name) {
    auto found = reinterpret_cast<Entry>(dlsym(library, name));
    if (!found) throw std::runtime_error(std::string("no entry point ") + name);
    return found;
}

// The engine's C entry points as plain function pointers. They stay usable because the library
// they point into is not closed again.
struct Engine {
    HBSetInfoCallbackFuncProc setInfo;
    appMainProc run;
    HBStopJobProc stop;
    HBLastErrorProc lastError;
};

// Loads the library on the first call and hands the same table to later ones. The static is
// initialised under the language's own lock, so the stop test can call this from two threads. If
// loading throws, the static stays unset and the next call tries again.
const Engine& engine() {
    static const Engine loaded = [] {
        const std::string path = std::string(VANTREL_TEST_BUNDLE_DIR) + "/Contents/fws/zerada2vuz.so";
        // RTLD_NOW resolves the library's function references at once, so an unresolved one fails
        // here with dlerror's text and not in the middle of a job. RTLD_LOCAL keeps its symbols
        // from serving libraries loaded later.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) throw std::runtime_error(dlerror());
        return Engine{entry<HBSetInfoCallbackFuncProc>(library, "HBSetInfoCallbackFunc"),
                      entry<appMainProc>(library, "appMain"), entry<HBStopJobProc>(library, "HBStopJob"),
                      entry<HBLastErrorProc>(library, "HBLastError")};
    }();
    return loaded;
}

// The latest progress report. The -1 values stand for "nothing reported", which a real report of
// zero could not be told from.
struct Report {
    float progress = -1;
    float rate = -1;
    int frames = -1;
    int totalSeconds = -1;
    int calls = 0;
};
// Guards gReport, which the stop test reads on its own thread while the job runs on another.
std::mutex gReportLock;
Report gReport;

// Each call overwrites the one before, so after a run the fields hold the last report and calls
// their number. The time is folded into seconds: 0 h, 1 min, 5 s becomes 65.
void onInfo(float progress, float rate, int32_t frames, int32_t hours, int32_t minutes, int32_t seconds) {
    std::lock_guard lock(gReportLock);
    gReport.progress = progress;
    gReport.rate = rate;
    gReport.frames = frames;
    gReport.totalSeconds = hours * 3600 + minutes * 60 + seconds;
    gReport.calls++;
}

// Returns a copy taken under the lock, so its fields come from one and the same call of onInfo.
Report lastReport() {
    std::lock_guard lock(gReportLock);
    return gReport;
}

struct RunResult {
    int result;
    std::string error;
};

// Runs one job to its end on the calling thread and pairs its result with the engine's error text.
// runLength goes to the engine beside the arguments; the trimmed backup passes 1 there for a part
// of one second.
RunResult backUp(const std::string& vector, int runLength = 0) {
    {
        // The lock must be released before the engine runs: onInfo takes the same mutex, which is
        // not recursive, and would block for good.
        std::lock_guard lock(gReportLock);
        gReport = {};
    }
    engine().setInfo(onInfo);
    // These strings own the characters argv points to, so they must outlive the run. The leading
    // word fills argv[0], the program name.
    std::vector<std::string> arguments = words("encoder " + vector);
    std::vector<char*> argv;
    // The loop takes references, since pointers into copies would dangle after each round.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    const int result = engine().run(static_cast<int>(argv.size()), argv.data(), runLength);
    return {result, engine().lastError()};
}

// Returns what a shell command writes to standard output. A pipe that cannot be opened gives an
// empty string and the exit status is dropped, so callers meet a failed command as missing text,
// which atoi and atof turn into 0.
std::string capture(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    // Appending by count keeps zero bytes; a count of 0 ends the loop at the end of the output.
    for (std::size_t count; (count = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, count);
    pclose(pipe);
    return output;
}

// Empty lines are dropped, so a command that printed nothing gives an empty list and not one blank
// entry.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (!line.empty()) result.push_back(line);
    return result;
}

// ffprobe's fields, one line a stream: codec, channels, language.
std::vector<std::string> streamsOf(const std::string& path) {
    // A field the stream lacks is left out with its separator: the video gives "mpeg4", the sound
    // "ac3|6|eng". The path stands in single quotes and so must not contain one.
    return lines(
        capture("ffprobe -v error -show_entries stream=codec_name,channels:stream_tags=language -of "
                "compact=nk=1:p=0 '" +
                path + "'"));
}

int videoFramesOf(const std::string& path) {
    // Counts packets without decoding them, which equals the frames as long as each packet holds
    // one.
    return std::atoi(capture("ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets "
                             "-of csv=p=0 '" + path + "'").c_str());
}

double secondsOf(const std::string& path) {
    return std::atof(
        capture("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'").c_str());
}

// The video's bitrate in kbit/s from the sizes of its packets.
double videoKbps(const std::string& path) {
    double bytes = 0;
    for (const std::string& size : lines(capture(
             "ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 '" + path + "'")))
        bytes += std::atof(size.c_str());
    // 300000 bytes over 3 s are 2400 kbit, so 800 kbit/s. A duration that could not be read is 0
    // and gives infinity or NaN, which fails the caller's EXPECT_NEAR.
    return bytes * 8 / 1000 / secondsOf(path);
}

// Mean difference of two equally sized grey pictures.
double difference(const std::string& one, const std::string& other) {
    // 255 is the largest mean two 8-bit pictures can reach, so a missing picture counts as wholly
    // different and not as a match.
    if (one.size() != other.size() || one.empty()) return 255;
    double sum = 0;
    // The bytes go through unsigned char because char may be signed: 200 would read as -56 and
    // differ from 100 by 156 instead of 100.
    for (std::size_t i = 0; i < one.size(); ++i)
        sum += std::abs(static_cast<int>(static_cast<unsigned char>(one[i])) -
                        static_cast<unsigned char>(other[i]));
    return sum / static_cast<double>(one.size());
}

// Gives each test an empty-handed start in its own output folder under TMPDIR, which must be set,
// and checks after each that no child process survives.
class MKVEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        output_ = fs::path(std::getenv("TMPDIR")) / "out";
        fs::create_directories(output_);
    }
    // Runs after a failed ASSERT too, so a test that ends early is still checked for children and
    // cleared away.
    void TearDown() override {
        EXPECT_TRUE(childProcesses().empty()) << "a child process was left behind";
        fs::remove_all(output_);
    }
    // The tracks text goes in as it stands, so it can carry other options as well, such as
    // "--start 1", or be empty.
    std::string vectorFor(int title, const std::string& tracks, const std::string& output,
                          const std::string& source = fixtureFolder()) const {
        return "-i " + source + " -m -f mkv -e ffmpeg4 -b 800 -E copy:aac -t " + std::to_string(title) + " " +
               tracks + " -o " + (output_ / output).string();
    }
    // Lists hidden files too, so a partial file left under a dotted name is noticed. The order is
    // unspecified, so the tests compare with one name at most.
    std::vector<std::string> outputs() const {
        std::vector<std::string> names;
        for (const auto& file : fs::directory_iterator(output_)) names.push_back(file.path().filename());
        return names;
    }

    fs::path output_;
};

}  // namespace

// Title 1: 3 s, two chapters, English AC-3 5.1, German MP2 stereo and a French subpicture stream.
TEST_F(MKVEngineTest, TitleKeepsEveryTrackWithItsLanguageTheSubtitlesAndTheChapters) {
    const RunResult run = backUp(vectorFor(1, "-a 1,2 -s 1", "T1.mkv"));
    ASSERT_EQ(run.result, 0) << run.error;
    const std::string output = (output_ / "T1.mkv").string();
    EXPECT_EQ(outputs(), std::vector<std::string>{"T1.mkv"});
    // The sound keeps the disc's codecs, though the vector says copy:aac. The languages appear as
    // Matroska's bibliographic codes, "ger" and "fre", not "deu" and "fra".
    EXPECT_EQ(streamsOf(output),
              (std::vector<std::string>{"mpeg4", "ac3|6|eng", "mp2|2|ger", "dvd_subtitle|fre"}));
    EXPECT_NEAR(secondsOf(output), 3.0, 0.25);
    // Anything from 400 to 1200 kbit/s passes, enough to catch a rate taken in the wrong unit.
    EXPECT_NEAR(videoKbps(output), 800, 400);
    const std::vector<std::string> chapters =
        lines(capture("ffprobe -v error -show_entries chapter=start_time -of csv=p=0 '" + output + "'"));
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_NEAR(std::atof(chapters[0].c_str()), 0.0, 0.01);
    EXPECT_NEAR(std::atof(chapters[1].c_str()), 1.2, 0.1);
    // VobSub in Matroska keeps its palette in the track's private data; the bar is white.
    std::ifstream file(output, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("palette: "), std::string::npos);
    const Report report = lastReport();
    EXPECT_FLOAT_EQ(report.progress, 1.0f);
    EXPECT_EQ(report.totalSeconds, 3);
    // The last report holds what was written, and the rate of a run too short for ffmpeg's own.
    EXPECT_EQ(report.frames, videoFramesOf(output));
    EXPECT_GT(report.rate, 0);
}

// The part from second 1 to second 2 of title 1: a second long, beginning with the picture of
// the title's second 1.
TEST_F(MKVEngineTest, TrimmedBackupHoldsTheTrimmedPart) {
    ASSERT_EQ(backUp(vectorFor(1, "-a 1", "whole.mkv")).result, 0);
    const RunResult run = backUp(vectorFor(1, "-a 1 --start 1", "part.mkv"), 1);
    ASSERT_EQ(run.result, 0) << run.error;
    const std::string whole = (output_ / "whole.mkv").string(), part = (output_ / "part.mkv").string();
    EXPECT_NEAR(secondsOf(part), 1.0, 0.15);
    const std::string first = grayBand(part, 0, 0, 576);
    // The pictures are lossily encoded, so the test is relative: if the part's first picture
    // differs by 20 from second 0, it must differ by less than 10 from second 1. Missing pictures
    // fail as well, since 255 is not below 127.5.
    EXPECT_LT(difference(first, grayBand(whole, 1.0, 0, 576)),
              difference(first, grayBand(whole, 0.0, 0, 576)) / 2);
    EXPECT_EQ(lastReport().totalSeconds, 1) << "the progress is of the part";
    EXPECT_EQ(lastReport().frames, videoFramesOf(part));
}

TEST_F(MKVEngineTest, FailuresAreNamedAndLeaveNothing) {
    // Lies beside output_ and not in it, so the prepared discs do not show up in outputs().
    const fs::path discs = fs::path(std::getenv("TMPDIR")) / "discs";
    fs::create_directories(discs);
    const std::string damaged = dvd_damage::makeDamagedCopy(fixtureFolder(), (discs / "DAMAGED").string(),
                                                            dvd_damage::damages().front());
    const std::string scrambled =
        dvd_damage::makeScrambledCopy(fixtureFolder(), (discs / "SCRAMBLED").string());
    // A disc taken out of its drive on the way hands over no more sectors: the image ends in the
    // middle of title 3's video, which lies at its end.
    const std::string cut = (discs / "cut.iso").string();
    {
        std::ifstream image(fixtureImage(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(image)), std::istreambuf_iterator<char>());
        std::ifstream video(fixtureFolder() + "/VIDEO_TS/VTS_02_1.VOB", std::ios::binary);
        const std::string title3((std::istreambuf_iterator<char>(video)), std::istreambuf_iterator<char>());
        // Finds the video in the image by its first 64 KiB. With a start at byte 4000000 and a
        // length of 2000000, the image is cut to 5000000 bytes, keeping what lies before the video
        // whole.
        const std::size_t start = bytes.find(title3.substr(0, 64 * 1024));
        ASSERT_NE(start, std::string::npos);
        // The temporary stream is closed at the end of the statement, so the image is fully
        // written before the engine opens it.
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, start + title3.size() / 2);
    }
    struct Case {
        const char* what;
        std::string vector;
        int result;
        std::string reason;
    };
    // Cases can share an output name because each must leave the folder empty for the next. The
    // last expects the container to be refused, not the source /x, so the arguments must be judged
    // before the disc is opened.
    const Case cases[] = {
        {"a title the disc lacks", vectorFor(9, "", "T9.mkv"), QVEncoderSourceUnreadable,
         "The disc has no title 9 (it has 3)."},
        {"a sound track the title lacks", vectorFor(3, "-a 1,2", "T3.mkv"), QVEncoderBadArguments,
         "The title has no audio track 2 (it has 1)."},
        {"a subtitle track the title lacks", vectorFor(3, "-s 1", "T3.mkv"), QVEncoderBadArguments,
         "The title has no subtitle track 1 (it has 0)."},
        {"no DVD there",
         "-i /nonexistent -f mkv -e ffmpeg4 -b 800 -E copy:aac -t 1 -o " + (output_ / "x.mkv").string(),
         QVEncoderSourceUnreadable, "There is no DVD at /nonexistent."},
        {"damaged information files", vectorFor(1, "-a 1", "T1.mkv", damaged), QVEncoderSourceUnreadable,
         "The disc could not be read: its information files may be damaged."},
        {"an encrypted disc", vectorFor(1, "-a 1", "T1.mkv", scrambled), QVEncoderEncrypted,
         "This disc is encrypted: encrypted discs are not supported."},
        {"a disc taken out on the way", vectorFor(3, "-a 1", "T3.mkv", cut), QVEncoderReadFailed,
         "The disc could not be read to the end of title 3: it may be damaged or cut short."},
        {"another container",
         "-i /x -f mp4 -e ffmpeg4 -b 800 -E copy:aac -t 1 -o " + (output_ / "x.mkv").string(),
         QVEncoderBadArguments, "The value mp4 of -f is not one the engine makes."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const RunResult run = backUp(test.vector);
        EXPECT_EQ(run.result, test.result);
        EXPECT_EQ(run.error, test.reason);
        EXPECT_TRUE(outputs().empty());
        // Checked per case, so a leftover process is reported under the case that caused it and
        // not only in TearDown.
        EXPECT_TRUE(childProcesses().empty());
    }
    // A file already at the output path must make the job fail and keep its content, with no
    // partial file beside it.
    std::ofstream(output_ / "T1.mkv") << "the user's own file";
    const RunResult run = backUp(vectorFor(1, "-a 1", "T1.mkv"));
    EXPECT_EQ(run.result, QVEncoderOutputFailed);
    EXPECT_EQ(outputs(), std::vector<std::string>{"T1.mkv"});
    std::ifstream kept(output_ / "T1.mkv");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own file");
}

// backUp blocks until the job ends, so it runs on a second thread while this one sends the stop
// and measures how long the job takes to return.
TEST_F(MKVEngineTest, StopEndsTheJobPromptlyAndLeavesNothing) {
    const auto launched = std::chrono::steady_clock::now();
    // Written by the job's thread and read only after running.get(), which orders the two
    // accesses, so it needs no lock. It must be declared before running: if an ASSERT leaves the
    // test early, the destructor of an async future waits for the thread, which still writes here.
    std::chrono::steady_clock::time_point ended;
    auto running = std::async(std::launch::async, [&] {
        const RunResult result = backUp(vectorFor(1, "-a 1,2 -s 1", "T1.mkv"));
        ended = std::chrono::steady_clock::now();
        return result;
    });
    // Bounds the polling, so a job that never reports cannot hang the test.
    const auto started = launched + 30s;
    while (lastReport().calls == 0 && std::chrono::steady_clock::now() < started)
        std::this_thread::sleep_for(5ms);
    const auto stopAt = std::chrono::steady_clock::now();
    const auto startup = stopAt - launched;
    enginetest::StallWatch stalls;
    engine().stop(0);
    ASSERT_EQ(running.wait_for(30s), std::future_status::ready) << "the job outlived the stop";
    const RunResult run = running.get();
    const auto longestStall = stalls.stop();
    // The limit is worked out from the stall and startup measured in this run, not fixed. The end
    // is taken on the job's thread, so a late wake-up of this one does not count.
    EXPECT_LE(ended - stopAt, enginetest::longestStop(longestStall, startup))
        << "starting the job took " << std::chrono::duration<double>(startup).count()
        << " s, the longest stall " << std::chrono::duration<double>(longestStall).count() << " s";
    EXPECT_EQ(run.result, QVEncoderStopped);
    EXPECT_TRUE(outputs().empty());
}
