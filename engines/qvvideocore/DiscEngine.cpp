// The entry points of the disc engine.
//
// A run asks the reader child for the title's facts, makes the ffmpeg command from the vector and
// those facts, and then runs the reader child (writing the title's packs into a named pipe) and
// ffmpeg (reading the pipe) side by side. The DVD libraries never enter this process, so a
// damaged disc cannot take the program down; ffmpeg runs as a child for the same reason.
#include <dlfcn.h>
#include <libgen.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ConverterProcess.h"
#include "DiscArguments.h"
#include "FfmpegCommand.h"
#include "FfmpegOutput.h"
#include "JoinLength.h"
#include "OutputFile.h"
#include "ReaderChild.h"
#include "ReaderProtocol.h"
#include "TitleDescription.h"
#include "Workspace.h"
#include "qvvideocore.h"

namespace qvvideocore {
namespace {

using namespace std::chrono_literals;
using engine_process::ConverterProcess;
using engine_process::OutputFile;
using engine_process::ProcessOutcome;

// Longer than any disc's information files take to read, short enough that a hung drive fails.
constexpr auto kDescribeLimit = 60s;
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

// What a stop must reach while a run lasts: the reader child and ffmpeg.
class RunControl {
public:
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        if (reader_) reader_->kill();
        if (converter_) converter_->requestStop();
    }
    bool stopped() {
        std::lock_guard lock(mutex_);
        return stopped_;
    }
    void attach(ReaderChild* reader, ConverterProcess* converter) {
        std::lock_guard lock(mutex_);
        reader_ = reader;
        converter_ = converter;
        if (stopped_ && reader_) reader_->kill();
        if (stopped_ && converter_) converter_->requestStop();
    }

private:
    std::mutex mutex_;
    bool stopped_ = false;
    ReaderChild* reader_ = nullptr;
    ConverterProcess* converter_ = nullptr;
};

std::mutex gControlMutex;
RunControl* gControl = nullptr;

std::string readerProgram() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&QV_Encoder_Entry), &info) == 0 || !info.dli_fname)
        return kReaderProgram;
    std::string library = info.dli_fname;
    return std::string(dirname(library.data())) + "/" + kReaderProgram;
}

// Fails the run with the reader's own reason; a reader that broke down (the DVD library can
// crash on damaged information files) has none worth showing.
int readerFailure(const ReaderChild& reader) {
    const int status = reader.status();
    const bool worded =
        status == kReaderUnreadable || status == kReaderEncrypted || status == kReaderReadFailed;
    const std::string reason = reader.lastError();
    if (!worded || reason.empty())
        return failWith(QVEncoderSourceUnreadable,
                        "The disc could not be read: its information files may be damaged.");
    return failWith(status == kReaderEncrypted    ? QVEncoderEncrypted
                    : status == kReaderReadFailed ? QVEncoderReadFailed
                                                  : QVEncoderSourceUnreadable,
                    reason);
}

// Reads the title's facts through the reader child; a result other than 0 on failure.
int describeTitle(const DiscJob& job, RunControl& control, iforead::TitlePlayback& title) {
    ReaderChild reader;
    if (!reader.start(readerProgram(), {"describe", job.device, std::to_string(job.titleNumber)}))
        return failWith(QVEncoderCannotStart, reader.lastError());
    control.attach(&reader, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + kDescribeLimit;
    while (!reader.waitFor(100ms)) {
        if (std::chrono::steady_clock::now() > deadline) {
            control.attach(nullptr, nullptr);
            return failWith(QVEncoderReadFailed, "The disc took too long to answer.");
        }
    }
    control.attach(nullptr, nullptr);
    if (control.stopped()) return failWith(QVEncoderStopped, "The conversion was stopped.");
    if (reader.status() != kReaderDone) return readerFailure(reader);
    auto decoded = decodeTitle(reader.output());
    if (!decoded) return failWith(QVEncoderSourceUnreadable, "The disc reader's answer cannot be read.");
    title = std::move(*decoded);
    return QVEncoderSucceeded;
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

struct ConverterReport {
    ProcessOutcome outcome;
    bool outputUnfinished = false;
    std::string lastLine;
};

void applyProgress(std::string_view line, double videoLength) {
    const auto field = engine_process::progressField(line);
    if (!field) return;
    const auto [key, value] = *field;
    long long number = 0;
    const bool numeric = std::from_chars(value.data(), value.data() + value.size(), number).ec == std::errc();
    if (key == "frame" && numeric) {
        gFrameNumber = static_cast<int32_t>(number);
    } else if (key == "fps") {
        double rate = 0;
        if (std::from_chars(value.data(), value.data() + value.size(), rate).ec == std::errc())
            gFps = static_cast<int32_t>(rate + 0.5);
    } else if (key == "out_time_us" && numeric && number > 0) {
        const double seconds = number / 1e6;
        gConvertedTime = static_cast<int32_t>(seconds);
        if (videoLength > 0) gPercent = static_cast<int32_t>(std::min(100.0, seconds * 100 / videoLength));
    }
}

// Runs ffmpeg while the reader child (if any) feeds the pipe.
ConverterReport runConverter(const Command& command, RunControl& control, ReaderChild* reader,
                             const std::string& pipe) {
    ConverterReport report;
    ConverterProcess converter(
        [&report](std::string_view line) {
            if (engine_process::reportsUnfinishedOutput(line)) report.outputUnfinished = true;
            report.lastLine = line;
            logLine(std::string(line));
        },
        [&report, &command](std::string_view line) { applyProgress(line, command.videoLength); });
    control.attach(reader, &converter);

    // Once the reader has ended, ffmpeg may still wait to open the pipe (the reader failed before
    // opening it) or hold it open: releasing it lets ffmpeg see the end of the title.
    std::atomic<bool> converterEnded{false};
    std::thread releaser;
    if (reader) {
        releaser = std::thread([&] {
            while (!converterEnded.load()) {
                if (reader->waitFor(50ms)) {
                    releasePipeReader(pipe);
                    std::this_thread::sleep_for(50ms);
                }
            }
        });
    }
    report.outcome = converter.run(engine_process::ffmpegProgram(), command.arguments);
    converterEnded = true;
    if (releaser.joinable()) releaser.join();
    control.attach(reader, nullptr);
    return report;
}

int convert(const DiscJob& job, int runLength, RunControl& control) {
    iforead::TitlePlayback title;
    const bool fromDisc = job.titleNumber > 0;
    if (fromDisc) {
        if (int result = describeTitle(job, control, title); result != QVEncoderSucceeded) return result;
    }
    Workspace workspace;
    std::string error;
    if (!workspace.create(error)) return failWith(QVEncoderOutputFailed, error);
    CommandInput input;
    input.path = fromDisc ? workspace.makePipe(error) : workspace.writeJoinList(job.inputs, error);
    if (input.path.empty())
        return failWith(fromDisc ? QVEncoderOutputFailed : QVEncoderSourceUnreadable, error);
    const std::size_t firstCell = fromDisc ? firstCellFor(job, title, input.skippedSeconds) : 0;
    input.title = fromDisc ? &title : nullptr;
    input.runLength = runLength;
    input.safeMode = gSafeMode.load() != 0;

    OutputFile output(job.output);
    if (!output.prepare(error)) return failWith(QVEncoderOutputFailed, error);
    input.outputPath = output.writingPath();
    auto command = buildCommand(job, input, error);
    if (!command) return failWith(QVEncoderBadArguments, error);
    if (!fromDisc && command->videoLength <= 0) command->videoLength = joinedSeconds(job.inputs);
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
    const ConverterReport report = runConverter(*command, control, fromDisc ? &reader : nullptr, input.path);
    if (fromDisc && !reader.waitFor(kReaderGrace)) reader.end();
    control.attach(nullptr, nullptr);

    if (control.stopped() || report.outcome.stopped)
        return failWith(QVEncoderStopped, "The conversion was stopped.");
    const int readerStatus = fromDisc ? reader.status() : kReaderDone;
    // A reader killed after ffmpeg had ended (status -1) had nothing more to give.
    if (fromDisc && readerStatus != kReaderDone && readerStatus != kReaderOutputClosed && readerStatus != -1)
        return readerFailure(reader);
    switch (report.outcome.kind) {
        case ProcessOutcome::Kind::CannotStart:
            return failWith(QVEncoderCannotStart, "ffmpeg cannot be started.");
        case ProcessOutcome::Kind::Signaled:
            return failWith(QVEncoderKilled,
                            "ffmpeg was ended by signal " + std::to_string(report.outcome.code) + ".");
        case ProcessOutcome::Kind::Exited:
            break;
    }
    if (report.outcome.code != 0)
        return failWith(report.outcome.code, "ffmpeg failed with status " +
                                                 std::to_string(report.outcome.code) +
                                                 (report.lastLine.empty() ? "." : ": " + report.lastLine));
    if (report.outputUnfinished)
        return failWith(QVEncoderOutputFailed, "The output file could not be completed.");
    if (!output.commit(error)) return failWith(QVEncoderOutputFailed, error);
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
    int result;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    std::string error;
    const auto job = argc >= 1 && argv ? parseDiscArguments(arguments, error) : std::nullopt;
    if (!job) {
        result = failWith(QVEncoderBadArguments,
                          error.empty() ? "The engine was called without a vector." : error);
    } else {
        RunControl control;
        {
            std::lock_guard lock(gControlMutex);
            gControl = &control;
        }
        result = convert(*job, runLength > 0 ? runLength : 0, control);
        std::lock_guard lock(gControlMutex);
        gControl = nullptr;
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
    std::lock_guard lock(gControlMutex);
    if (gControl) gControl->stop();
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
