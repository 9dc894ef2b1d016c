// The entry points of the general converter engine.
//
// Every run starts the ffmpeg program (from $VANTREL_FFMPEG, else found on PATH) as a child process,
// so that a crashing or stuck encoder never takes the host program down and a stop can always end
// it. Runs may overlap: a frame grab or a stream merge can run beside a conversion, on other
// threads. Conversions (program-name slot other than "AVED") feed the one status record and are
// the ones that stop() ends; one-shot jobs run to their end and leave the status alone.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <signal.h>

#include "ArgumentTranslation.h"
#include "ConverterProcess.h"
#include "FfmpegOutput.h"
#include "KeyframeLookup.h"
#include "MediaInfo.h"
#include "dazuruziv.h"

namespace dazuruziv {
namespace {

using engine_process::ConverterProcess;
using engine_process::ProcessOutcome;
using engine_process::reportsUnfinishedOutput;

constexpr std::string_view kOneShotProgramName = "AVED";

std::atomic<DNDAZuruzivLogCallback> gLogCallback{nullptr};

// Guards the list of running conversions and the stop that arrived before its conversion did.
std::mutex gConversionsMutex;
std::vector<ConverterProcess*> gConversions;
bool gStopPending = false;

// Read by the host at any time from its own thread, so every field is written atomically.
DNDAZuruzivStatus gStatus{};

void setRate(float rate) {
    std::atomic_ref<float>(gStatus.rate).store(rate);
}
void setSecondsDone(int32_t seconds) {
    std::atomic_ref<int32_t>(gStatus.secondsDone).store(seconds);
}
void setFramesDone(int32_t frames) {
    std::atomic_ref<int32_t>(gStatus.framesDone).store(frames);
}

void logLine(std::string_view line) {
    DNDAZuruzivLogCallback callback = gLogCallback.load();
    if (callback == nullptr) return;
    std::string text(line);
    callback(text.c_str());
}

// Lines "key=value" of ffmpeg's -progress output, of the run that began at `rate`.
void applyProgress(std::string_view line, const engine_process::RunRate& rate) {
    const auto field = engine_process::progressField(line);
    if (!field) return;
    const auto [key, value] = *field;
    const char* first = value.data();
    const char* last = value.data() + value.size();
    if (key == "frame") {
        long long frames = 0;
        if (std::from_chars(first, last, frames).ec == std::errc() && frames >= 0) {
            setFramesDone(static_cast<int32_t>(std::min<long long>(frames, INT32_MAX)));
            setRate(static_cast<float>(rate.framesPerSecond(frames)));
        }
    } else if (key == "out_time_us") {
        long long microseconds = 0;  // "N/A" before the first packet, negative just after a seek
        if (std::from_chars(first, last, microseconds).ec == std::errc())
            setSecondsDone(static_cast<int32_t>(microseconds > 0 ? microseconds / 1000000 : 0));
    }
}

class ConversionRegistration {
public:
    explicit ConversionRegistration(ConverterProcess& process) : process_(process) {
        std::lock_guard lock(gConversionsMutex);
        if (gStopPending) {
            gStopPending = false;
            process_.requestStop();
        }
        gConversions.push_back(&process_);
    }
    ~ConversionRegistration() {
        std::lock_guard lock(gConversionsMutex);
        std::erase(gConversions, &process_);
    }
    ConversionRegistration(const ConversionRegistration&) = delete;
    ConversionRegistration& operator=(const ConversionRegistration&) = delete;

private:
    ConverterProcess& process_;
};

int resultOf(const ProcessOutcome& outcome, const std::string& program, bool outputUnfinished) {
    switch (outcome.kind) {
        case ProcessOutcome::Kind::CannotStart:
            logLine("dazuruziv: cannot start " + program + ": " + std::strerror(outcome.code));
            return DNDAZuruzivRunCannotStart;
        case ProcessOutcome::Kind::Signaled:
            if (outcome.stopped) break;
            logLine("dazuruziv: " + program + " was ended by signal " + std::to_string(outcome.code) + " (" +
                    strsignal(outcome.code) + ")");
            return DNDAZuruzivRunKilled;
        case ProcessOutcome::Kind::Exited:
            break;
    }
    // A stopped conversion did not run to its end, whatever ffmpeg's status says.
    if (outcome.stopped) {
        logLine("dazuruziv: the conversion was stopped");
        return DNDAZuruzivRunStopped;
    }
    if (outcome.code != 0) {
        logLine("dazuruziv: " + program + " failed with status " + std::to_string(outcome.code));
        return outcome.code;
    }
    if (outputUnfinished) {
        logLine("dazuruziv: the output file could not be completed");
        return DNDAZuruzivRunOutputFailed;
    }
    return DNDAZuruzivRunSucceeded;
}

void begin() {
    // The host reads the status from here on: it must not see the last conversion's figures.
    setRate(0);
    setSecondsDone(0);
    setFramesDone(0);
    // A stop meant for an earlier conversion must not end the next one.
    std::lock_guard lock(gConversionsMutex);
    gStopPending = false;
}

void end() {}

int run(int argc, char** argv) {
    if (argc < 1 || argv == nullptr) {
        logLine("dazuruziv: run without an argument vector");
        return DNDAZuruzivRunBadArguments;
    }
    for (int i = 0; i < argc; ++i) {
        if (argv[i] == nullptr) {
            logLine("dazuruziv: argument " + std::to_string(i) + " of the vector is missing");
            return DNDAZuruzivRunBadArguments;
        }
    }
    const bool conversion = argv[0] != kOneShotProgramName;
    std::vector<std::string> command = {"-hide_banner",
                                        // An output that received nothing is a failure, not a result.
                                        "-abort_on", "empty_output",
                                        // Machine-readable progress on descriptor 3.
                                        "-progress", "pipe:3"};
    std::vector<std::string> arguments(argv + 1, argv + argc);
    for (std::string& argument : translateArguments(arguments)) command.push_back(std::move(argument));

    bool outputUnfinished = false;
    ConverterProcess process(
        [&](std::string_view line) {
            if (reportsUnfinishedOutput(line)) outputUnfinished = true;
            logLine(line);
        },
        [conversion, rate = engine_process::RunRate()](std::string_view line) {
            if (conversion) applyProgress(line, rate);
        });

    const std::string program = engine_process::ffmpegProgram();
    ProcessOutcome outcome;
    if (conversion) {
        setRate(0);
        setSecondsDone(0);
        setFramesDone(0);
        ConversionRegistration registration(process);
        if (process.stopRequested()) {
            outcome.kind = ProcessOutcome::Kind::Exited;
            outcome.stopped = true;  // stopped before it started: nothing to run
        } else {
            outcome = process.run(program, command);
        }
    } else {
        outcome = process.run(program, command);
    }
    return resultOf(outcome, program, outputUnfinished);
}

void stop() {
    std::lock_guard lock(gConversionsMutex);
    if (gConversions.empty()) gStopPending = true;
    for (ConverterProcess* process : gConversions) process->requestStop();
}

DNDAZuruzivStatus* status() {
    return &gStatus;
}

void setLogCallback(DNDAZuruzivLogCallback callback) {
    gLogCallback.store(callback);
}

int mediaInfo(const char* path, DNAVMediaInfo* record) {
    routeLibraryMessages(logLine);
    return readMediaInfo(path, record);
}

int measuredMediaInfo(const char* path, DNAVMediaInfo* record) {
    routeLibraryMessages(logLine);
    return measureMediaInfo(path, record);
}

int keyframeBefore(const char* path, double seconds, double* readFromSeconds) {
    routeLibraryMessages(logLine);
    return findKeyframeBefore(path, seconds, readFromSeconds);
}

const DNDAZuruzivInterface kInterface = {
    begin, run, end, stop, status, setLogCallback, mediaInfo, measuredMediaInfo, keyframeBefore};

}  // namespace
}  // namespace dazuruziv

extern "C" __attribute__((visibility("default"))) const DNDAZuruzivInterface* GetDAZuruziv(void) {
    return &dazuruziv::kInterface;
}
