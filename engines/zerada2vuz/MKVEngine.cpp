// The entry points of the DVD to MKV engine.
//
// A job asks the reader child for the title's facts, plans the part it backs up, and then runs
// the reader child (writing the title's packs into a named pipe) and ffmpeg (reading the pipe)
// side by side, as the disc engine does. Progress goes to the info callback from ffmpeg's
// progress lines, on the thread that reads them; none comes after appMain has returned.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <charconv>
#include <climits>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "FfmpegOutput.h"
#include "MKVJob.h"
#include "OutputFile.h"
#include "TitleFeed.h"
#include "Workspace.h"
#include "zerada2vuz.h"

namespace zerada2vuz {
namespace {

using namespace std::chrono_literals;
using qvvideocore::CurrentRun;
using qvvideocore::FeedFailure;
using qvvideocore::ReaderChild;
using qvvideocore::RunControl;
using qvvideocore::vectorArguments;

// After ffmpeg has ended, the reader has this long to end by itself and say why.
constexpr auto kReaderGrace = 5s;

// Atomic because the callback may be replaced while another thread is reporting progress.
std::atomic<DVD2MKVInfoFunction> gInfoFunction{nullptr};
std::atomic<bool> gBusy{false};

// Guards gLastError, which appMain's thread writes and HBLastError may read from another.
std::mutex gErrorMutex;
std::string gLastError;

CurrentRun gRun;

// Hands the result back so that a failing step can record its reason and return in one statement.
int failWith(int result, const std::string& reason) {
    std::lock_guard lock(gErrorMutex);
    gLastError = reason;
    return result;
}

int failWith(const FeedFailure& failure) {
    return failWith(failure.result, failure.reason);
}

// The address of a function in this library leads to the library's own folder, wherever the
// program that loaded it lies.
std::string readerProgram() {
    return qvvideocore::readerProgramBeside(reinterpret_cast<const void*>(&appMain));
}

// Tells the callback how far the backup of `seconds` has come.
void report(double done, double rate, long long frames, double seconds) {
    // Loaded once, so that the pointer tested is the pointer called even if the callback is
    // replaced in between.
    const DVD2MKVInfoFunction function = gInfoFunction.load();
    if (!function) return;
    const float progress = seconds > 0 ? static_cast<float>(std::clamp(done / seconds, 0.0, 1.0)) : 0.0f;
    // The time passed on is the length of the whole backup, not the time done: 5025 seconds go out
    // as 1, 23 and 45.
    const auto whole = static_cast<int32_t>(std::lround(seconds));
    function(progress, static_cast<float>(rate), static_cast<int32_t>(std::min<long long>(frames, INT32_MAX)),
             whole / 3600, whole / 60 % 60, whole % 60);
}

// Gathers ffmpeg's progress from single key and value lines. A "frame" line only updates the
// stored figures; the "out_time_us" line that follows in the same block sends them out with the
// time reached.
class ProgressReading {
public:
    explicit ProgressReading(double seconds) : seconds_(seconds) {}
    void take(std::string_view line) {
        const auto field = engine_process::progressField(line);
        if (!field) return;
        const auto [key, value] = *field;
        if (key == "frame") {
            long long frames = 0;
            if (std::from_chars(value.data(), value.data() + value.size(), frames).ec == std::errc() && frames >= 0) {
                frames_ = frames;
                rate_ = runRate_.framesPerSecond(frames);
            }
        } else if (key == "out_time_us") {
            long long microseconds = 0;
            // A value that is no number, or a negative one, sends no report, so progress does not
            // jump on it.
            if (std::from_chars(value.data(), value.data() + value.size(), microseconds).ec == std::errc() &&
                microseconds >= 0)
                report(static_cast<double>(microseconds) / 1e6, rate_, frames_, seconds_);
        }
    }
    // The last figures, for the report of a finished backup.
    void reportEnd() const { report(seconds_, rate_, frames_, seconds_); }

private:
    double seconds_;
    engine_process::RunRate runRate_;
    double rate_ = 0;
    long long frames_ = 0;
};

// Runs one job from the check of the output path to the finished file. Every step that fails
// returns through failWith, and the locals then clean up in reverse order: the reader goes before
// the output and the workspace, so the pipe's folder outlives it.
int backUp(const MKVJob& job, int runLength, RunControl& control) {
    // Tested before the disc is read, so that a name already taken costs no time.
    if (::access(job.output.c_str(), F_OK) == 0)
        return failWith(QVEncoderOutputFailed,
                        "A file is already at " + job.output + "; it was left as it is.");
    iforead::TitlePlayback title;
    if (const FeedFailure described =
            qvvideocore::describeTitle(readerProgram(), job.source, job.title, control, title);
        described.result != 0)
        return failWith(described);
    // The plan needs the title's facts, and its length is what progress is measured against. A
    // start at or past the end leaves 0 seconds or less.
    MKVRun run = planRun(job, title, runLength);
    if (run.seconds <= 0)
        return failWith(QVEncoderBadArguments, "The start lies beyond the end of the title.");

    qvvideocore::Workspace workspace;
    std::string error;
    if (!workspace.create(error)) return failWith(QVEncoderOutputFailed, error);
    run.pipe = workspace.makePipe(error);
    if (run.pipe.empty()) return failWith(QVEncoderOutputFailed, error);
    if (job.chapters) {
        run.chapterFile = workspace.writeText("chapters.txt", chapterMetadata(title, job, run), error);
        if (run.chapterFile.empty()) return failWith(QVEncoderOutputFailed, error);
    }
    // ffmpeg is given writingPath(), not job.output; the result counts as finished only with
    // commit() below.
    engine_process::OutputFile output(job.output);
    if (!output.prepare(error)) return failWith(QVEncoderOutputFailed, error);
    run.outputPath = output.writingPath();
    // The command is built from run, so the pipe, the chapter file and the output path must be
    // filled in by now.
    const auto command = buildMKVCommand(job, title, run, error);
    if (!command) return failWith(QVEncoderBadArguments, error);

    ReaderChild reader;
    if (!reader.start(readerProgram(), {"play", job.source, std::to_string(job.title),
                                        std::to_string(run.firstCell), run.pipe}))
        return failWith(QVEncoderCannotStart, reader.lastError());
    // A stop that came during the preparations ends the job here, before ffmpeg is started.
    if (control.stopped()) return failWith(QVEncoderStopped, "The conversion was stopped.");
    report(0, 0, 0, run.seconds);
    ProgressReading progress(run.seconds);
    const qvvideocore::ConverterReport converted = qvvideocore::runConverter(
        *command, control, &reader, run.pipe, [](std::string_view) {},
        [&progress](std::string_view line) { progress.take(line); });
    // The reader must have ended before runFailure looks at how it ended; one that overstays the
    // grace time is ended by force.
    if (!reader.waitFor(kReaderGrace)) reader.end();
    // control belongs to the caller and outlives reader, so its pointers are cleared before reader
    // is destroyed and a late stop cannot reach it.
    control.attach(nullptr, nullptr);
    if (const FeedFailure failure = qvvideocore::runFailure(control, &reader, converted); failure.result != 0)
        return failWith(failure);
    // Reached only when neither the reader nor ffmpeg counts as failed.
    if (!output.commit(error)) return failWith(QVEncoderOutputFailed, error);
    // ffmpeg's last time may fall short of the planned length; this report brings the progress to
    // exactly 1.
    progress.reportEnd();
    return QVEncoderSucceeded;
}

}  // namespace
}  // namespace zerada2vuz

using namespace zerada2vuz;

extern "C" {

// Takes effect from the next report on, even during a run; null ends the reports.
__attribute__((visibility("default"))) void HBSetInfoCallbackFunc(DVD2MKVInfoFunction function) {
    gInfoFunction = function;
}

__attribute__((visibility("default"))) int appMain(int argc, char** argv, int runLength) {
    // The exchange tests and claims the engine in one step, so two callers cannot both get in. The
    // refused one leaves gLastError alone, as it belongs to the running job.
    if (gBusy.exchange(true)) return QVEncoderBusy;
    {
        std::lock_guard lock(gErrorMutex);
        gLastError.clear();
    }
    std::string error;
    // Without a vector the parser is not called and error stays empty, which is how the failure
    // below tells the two cases apart.
    const auto job = argc >= 1 && argv ? parseMKVJob(vectorArguments(argc, argv), error) : std::nullopt;
    int result;
    if (job) {
        // A negative length counts as 0.
        const int limit = runLength > 0 ? runLength : 0;
        // While backUp runs, gRun knows its control, which is how HBStopJob reaches it from
        // another thread.
        result = gRun.run([&](RunControl& control) { return backUp(*job, limit, control); });
    } else {
        result = failWith(QVEncoderBadArguments,
                          error.empty() ? "The engine was called without a vector." : error);
    }
    // Released last, once the result and its reason are in place.
    gBusy = false;
    return result;
}

__attribute__((visibility("default"))) void HBStopJob(int) {
    gRun.stop();
}

// The pointer leads into gLastError itself, so the text holds only until appMain next clears or
// sets it; a caller that needs it longer must copy it.
__attribute__((visibility("default"))) const char* HBLastError(void) {
    std::lock_guard lock(gErrorMutex);
    return gLastError.c_str();
}

}  // extern "C"
