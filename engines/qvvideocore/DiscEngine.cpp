// The entry points of the disc engine.
//
// A run asks the reader child for the title's facts, makes the ffmpeg command from the vector and
// those facts, and then runs the reader child (writing the title's packs into a named pipe) and
// ffmpeg (reading the pipe) side by side. The DVD libraries never enter this process, so a
// damaged disc cannot take the program down; ffmpeg runs as a child for the same reason.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "DiscArguments.h"
#include "FfmpegCommand.h"
#include "FfmpegOutput.h"
#include "JoinLength.h"
#include "JoinedSound.h"
#include "OutputFile.h"
#include "ReaderChild.h"
#include "ReaderProtocol.h"
#include "TitleDescription.h"
#include "TitleFeed.h"
#include "Workspace.h"
#include "qvvideocore.h"

namespace qvvideocore {
namespace {

using namespace std::chrono_literals;
using engine_process::OutputFile;

// After ffmpeg has ended, the reader has this long to end by itself and say why. It ends at once
// in every ordinary case; the time is for a loaded machine, where a reader that found a scrambled
// pack may still be on its way out when ffmpeg has already failed for want of input.
constexpr auto kReaderGrace = 5s;

std::atomic<QVEncoderEventFunction> gEventFunction{nullptr};
std::atomic<QVEncoderLogFunction> gLogFunction{nullptr};
std::atomic<int> gSafeMode{0};
std::atomic<bool> gBusy{false};

std::atomic<int32_t> gConvertedTime{0}, gFps{0}, gFrameNumber{0}, gPercent{0};
std::atomic<int> gVideoLength{0};

std::mutex gErrorMutex;
std::string gLastError;

void logLine(const std::string& line) {
    if (QVEncoderLogFunction function = gLogFunction.load()) function(line.c_str());
}

void sendEvent(int code) {
    if (QVEncoderEventFunction function = gEventFunction.load()) function(code);
}

int failWith(int result, const std::string& reason) {
    logLine("qvvideocore: " + reason);
    std::lock_guard lock(gErrorMutex);
    gLastError = reason;
    return result;
}

void resetProgress() {
    gConvertedTime = 0;
    gFps = 0;
    gFrameNumber = 0;
    gPercent = 0;
}

CurrentRun gRun;

// The sound a title of a merge writes beside its output (JoinedSound.h) goes with a run that fails
// or is stopped, as the output does; a stale one is gone before the run.
class SoundApart {
public:
    explicit SoundApart(std::string path) : path_(std::move(path)) { discard(); }
    ~SoundApart() {
        if (!kept_) discard();
    }
    SoundApart(const SoundApart&) = delete;
    SoundApart& operator=(const SoundApart&) = delete;
    void keep() { kept_ = true; }

private:
    void discard() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    std::string path_;
    bool kept_ = false;
};

int failWith(const FeedFailure& failure) {
    return failWith(failure.result, failure.reason);
}

std::string readerProgram() {
    return readerProgramBeside(reinterpret_cast<const void*>(&QV_Encoder_Entry));
}

// Whole cells before the start need not be read at all; the rest of the start is ffmpeg's.
std::size_t firstCellFor(const DiscJob& job, const iforead::TitlePlayback& title, double& skipped) {
    skipped = 0;
    if (job.navigation || !job.subtitleFile.empty()) return 0;
    std::size_t cell = 0;
    while (cell + 1 < title.cells.size() && skipped + title.cells[cell].seconds <= job.start)
        skipped += title.cells[cell++].seconds;
    return cell;
}

void applyProgress(std::string_view line, double videoLength, const engine_process::RunRate& rate) {
    const auto field = engine_process::progressField(line);
    if (!field) return;
    const auto [key, value] = *field;
    long long number = 0;
    const bool numeric = std::from_chars(value.data(), value.data() + value.size(), number).ec == std::errc();
    if (key == "frame" && numeric) {
        gFrameNumber = static_cast<int32_t>(number);
        gFps = static_cast<int32_t>(rate.framesPerSecond(number) + 0.5);
    } else if (key == "out_time_us" && numeric && number > 0) {
        const double seconds = number / 1e6;
        gConvertedTime = static_cast<int32_t>(seconds);
        if (videoLength > 0) gPercent = static_cast<int32_t>(std::min(100.0, seconds * 100 / videoLength));
    }
}

int convert(const DiscJob& job, int runLength, RunControl& control) {
    iforead::TitlePlayback title;
    const bool fromDisc = job.titleNumber > 0;
    if (fromDisc) {
        const FeedFailure described =
            describeTitle(readerProgram(), job.device, job.titleNumber, control, title);
        if (described.result != QVEncoderSucceeded) return failWith(described);
    }
    Workspace workspace;
    std::string error;
    if (!workspace.create(error)) return failWith(QVEncoderOutputFailed, error);
    const std::vector<JoinMember> joined = fromDisc ? std::vector<JoinMember>{} : measureJoin(job.inputs);
    CommandInput input;
    input.path = fromDisc ? workspace.makePipe(error)
                          : workspace.writeJoinList(joined, Workspace::JoinList::Pictures, error);
    if (!fromDisc && job.joinedSound)
        input.joinedSounds = joinedSoundPieces(joined);
    else if (!fromDisc && !input.path.empty())
        input.soundPath = workspace.writeJoinList(joined, Workspace::JoinList::Sound, error);
    if (input.path.empty() || (!fromDisc && !job.joinedSound && input.soundPath.empty()))
        return failWith(fromDisc ? QVEncoderOutputFailed : QVEncoderSourceUnreadable, error);
    const std::size_t firstCell = fromDisc ? firstCellFor(job, title, input.skippedSeconds) : 0;
    input.title = fromDisc ? &title : nullptr;
    input.runLength = runLength;
    input.safeMode = gSafeMode.load() != 0;

    OutputFile output(job.output);
    if (!output.prepare(error)) return failWith(QVEncoderOutputFailed, error);
    SoundApart soundApart(fromDisc && job.joinedSound ? joinedSoundPath(job.output) : std::string());
    input.outputPath = output.writingPath();
    auto command = buildCommand(job, input, error);
    if (!command) return failWith(QVEncoderBadArguments, error);
    if (!fromDisc && command->videoLength <= 0) command->videoLength = joinedSeconds(joined);
    gVideoLength = static_cast<int>(command->videoLength);
    std::string line = "qvvideocore: ffmpeg";
    for (const std::string& argument : command->arguments) line += " " + argument;
    logLine(line);

    ReaderChild reader;
    if (fromDisc) {
        std::vector<std::string> arguments = {job.navigation ? "navigate" : "play", job.device,
                                              std::to_string(job.titleNumber)};
        if (!job.navigation) arguments.push_back(std::to_string(firstCell));
        arguments.push_back(input.path);
        if (!reader.start(readerProgram(), arguments))
            return failWith(QVEncoderCannotStart, reader.lastError());
    }
    if (control.stopped()) return failWith(QVEncoderStopped, "The conversion was stopped.");
    // The pass has begun once the reader and ffmpeg start: ffmpeg reports no time before it has
    // probed the stream, and until this event the progress sheet offers no Stop.
    sendEvent(QV_ENCODER_EVENT_STARTED);
    const ConverterReport report = runConverter(
        command->arguments, control, fromDisc ? &reader : nullptr, input.path,
        [](std::string_view line) { logLine(std::string(line)); },
        [&command, rate = engine_process::RunRate()](std::string_view line) {
            applyProgress(line, command->videoLength, rate);
        });
    if (fromDisc && !reader.waitFor(kReaderGrace)) reader.end();
    control.attach(nullptr, nullptr);

    if (const FeedFailure failure = runFailure(control, fromDisc ? &reader : nullptr, report);
        failure.result != 0)
        return failWith(failure);
    if (!output.commit(error)) return failWith(QVEncoderOutputFailed, error);
    soundApart.keep();
    // ffmpeg's last report can fall short of the end by a frame or two: a finished run shows its
    // whole length beside its 100 percent.
    gConvertedTime = std::max(gConvertedTime.load(), static_cast<int32_t>(command->videoLength));
    gPercent = 100;
    return QVEncoderSucceeded;
}

}  // namespace
}  // namespace qvvideocore

using namespace qvvideocore;

extern "C" {

__attribute__((visibility("default"))) void QV_Encoder_Callback(QVEncoderEventFunction function) {
    gEventFunction = function;
}

__attribute__((visibility("default"))) void ZLog_SetCallBackFun(QVEncoderLogFunction function) {
    gLogFunction = function;
}

__attribute__((visibility("default"))) void QV_Encoder_Config(int option) {
    gSafeMode = option != 0;
}

__attribute__((visibility("default"))) int QV_Encoder_Entry(int argc, char** argv, int runLength) {
    if (gBusy.exchange(true)) return failWith(QVEncoderBusy, "Another conversion is running.");
    {
        std::lock_guard lock(gErrorMutex);
        gLastError.clear();
    }
    resetProgress();
    gVideoLength = 0;
    std::string error;
    const auto job =
        argc >= 1 && argv ? parseDiscArguments(vectorArguments(argc, argv), error) : std::nullopt;
    int result;
    if (job) {
        const int limit = runLength > 0 ? runLength : 0;
        result = gRun.run([&](RunControl& control) { return convert(*job, limit, control); });
    } else {
        result = failWith(QVEncoderBadArguments,
                          error.empty() ? "The engine was called without a vector." : error);
    }
    gBusy = false;
    return result;
}

__attribute__((visibility("default"))) void QV_Encoder_Clear(void) {
    resetProgress();
    gVideoLength = 0;
    std::lock_guard lock(gErrorMutex);
    gLastError.clear();
}

__attribute__((visibility("default"))) void QV_Encoder_Progress(QVEncodeProgress* record) {
    if (!record) return;
    record->convertedTime = gConvertedTime;
    record->fps = gFps;
    record->frameNumber = gFrameNumber;
    record->percent = gPercent;
}

__attribute__((visibility("default"))) void QV_Encoder_Stop(void) {
    gRun.stop();
}

__attribute__((visibility("default"))) int QV_Encoder_Video_Length(void) {
    return gVideoLength;
}

__attribute__((visibility("default"))) const char* QV_Encoder_Last_Error(void) {
    // The text stays put until the next entry or clear, as the header promises.
    std::lock_guard lock(gErrorMutex);
    return gLastError.c_str();
}

}  // extern "C"
