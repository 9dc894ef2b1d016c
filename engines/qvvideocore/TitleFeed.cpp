#include "TitleFeed.h"

#include <dlfcn.h>
#include <libgen.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "FfmpegOutput.h"
#include "ReaderProtocol.h"
#include "TitleDescription.h"
#include "Workspace.h"
#include "qvvideocore.h"

namespace qvvideocore {

namespace {

using namespace std::chrono_literals;
using engine_process::ConverterProcess;
using engine_process::ProcessOutcome;

// Longer than any disc's information files take to read, short enough that a hung drive fails.
constexpr auto kDescribeLimit = 60s;

}  // namespace

void RunControl::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (reader_) reader_->kill();
    if (converter_) converter_->requestStop();
}

bool RunControl::stopped() {
    std::lock_guard lock(mutex_);
    return stopped_;
}

void CurrentRun::stop() {
    std::lock_guard lock(mutex_);
    if (control_) control_->stop();
}

void CurrentRun::set(RunControl* control) {
    std::lock_guard lock(mutex_);
    control_ = control;
}

std::vector<std::string> vectorArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    return arguments;
}

void RunControl::attach(ReaderChild* reader, ConverterProcess* converter) {
    std::lock_guard lock(mutex_);
    reader_ = reader;
    converter_ = converter;
    if (stopped_ && reader_) reader_->kill();
    if (stopped_ && converter_) converter_->requestStop();
}

std::string readerProgramBeside(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname) return kReaderProgram;
    std::string library = info.dli_fname;
    return std::string(dirname(library.data())) + "/" + kReaderProgram;
}

FeedFailure readerFailure(const ReaderChild& reader) {
    const int status = reader.status();
    const bool worded =
        status == kReaderUnreadable || status == kReaderEncrypted || status == kReaderReadFailed;
    const std::string reason = reader.lastError();
    if (!worded || reason.empty())
        return {QVEncoderSourceUnreadable,
                "The disc could not be read: its information files may be damaged."};
    return {status == kReaderEncrypted    ? QVEncoderEncrypted
            : status == kReaderReadFailed ? QVEncoderReadFailed
                                          : QVEncoderSourceUnreadable,
            reason};
}

FeedFailure describeTitle(const std::string& program, const std::string& device, int titleNumber,
                          RunControl& control, iforead::TitlePlayback& title) {
    ReaderChild reader;
    if (!reader.start(program, {"describe", device, std::to_string(titleNumber)}))
        return {QVEncoderCannotStart, reader.lastError()};
    control.attach(&reader, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + kDescribeLimit;
    while (!reader.waitFor(100ms)) {
        if (std::chrono::steady_clock::now() > deadline) {
            control.attach(nullptr, nullptr);
            return {QVEncoderReadFailed, "The disc took too long to answer."};
        }
    }
    control.attach(nullptr, nullptr);
    if (control.stopped()) return {QVEncoderStopped, "The conversion was stopped."};
    if (reader.status() != kReaderDone) return readerFailure(reader);
    auto decoded = decodeTitle(reader.output());
    if (!decoded) return {QVEncoderSourceUnreadable, "The disc reader's answer cannot be read."};
    title = std::move(*decoded);
    return {};
}

ConverterReport runConverter(const std::vector<std::string>& arguments, RunControl& control,
                             ReaderChild* reader, const std::string& pipe,
                             const ConverterProcess::LineHandler& onLine,
                             const ConverterProcess::LineHandler& onProgress) {
    ConverterReport report;
    ConverterProcess converter(
        [&report, &onLine](std::string_view line) {
            if (engine_process::reportsUnfinishedOutput(line)) report.outputUnfinished = true;
            report.lastLine = line;
            onLine(line);
        },
        onProgress);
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
    report.outcome = converter.run(engine_process::ffmpegProgram(), arguments);
    converterEnded = true;
    if (releaser.joinable()) releaser.join();
    control.attach(reader, nullptr);
    return report;
}

FeedFailure runFailure(RunControl& control, const ReaderChild* reader, const ConverterReport& report) {
    if (control.stopped() || report.outcome.stopped) return {QVEncoderStopped, "The conversion was stopped."};
    const int readerStatus = reader ? reader->status() : kReaderDone;
    // A reader killed after ffmpeg had ended (status -1) had nothing more to give.
    if (reader && readerStatus != kReaderDone && readerStatus != kReaderOutputClosed && readerStatus != -1)
        return readerFailure(*reader);
    switch (report.outcome.kind) {
        case ProcessOutcome::Kind::CannotStart:
            return {QVEncoderCannotStart, "ffmpeg cannot be started."};
        case ProcessOutcome::Kind::Signaled:
            return {QVEncoderKilled,
                    "ffmpeg was ended by signal " + std::to_string(report.outcome.code) + "."};
        case ProcessOutcome::Kind::Exited:
            break;
    }
    if (report.outcome.code != 0)
        return {report.outcome.code, "ffmpeg failed with status " + std::to_string(report.outcome.code) +
                                         (report.lastLine.empty() ? "." : ": " + report.lastLine)};
    if (report.outputUnfinished) return {QVEncoderOutputFailed, "The output file could not be completed."};
    return {};
}

}  // namespace qvvideocore
