// What the disc engines share to run a title through ffmpeg: the reader child that describes the
// title and then feeds its packs into a named pipe, ffmpeg reading that pipe, and the stop that
// reaches both. Failures come back as a QVEncoderResult with the reason in words for the user.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ConverterProcess.h"
#include "ReaderChild.h"
#include "TitleReader.h"

namespace qvvideocore {

// What a stop must reach while a run lasts: the reader child and ffmpeg.
class RunControl {
public:
    void stop();
    bool stopped();
    void attach(ReaderChild* reader, engine_process::ConverterProcess* converter);

private:
    std::mutex mutex_;
    bool stopped_ = false;
    ReaderChild* reader_ = nullptr;
    engine_process::ConverterProcess* converter_ = nullptr;
};

// The run of an engine's entry point that a stop from another thread must reach, while it lasts.
class CurrentRun {
public:
    // Runs body(control) with a fresh control that stop() reaches until body returns.
    template <class Body>
    int run(Body&& body) {
        RunControl control;
        set(&control);
        const int result = body(control);
        set(nullptr);
        return result;
    }
    void stop();

private:
    void set(RunControl* control);
    std::mutex mutex_;
    RunControl* control_ = nullptr;
};

// An engine vector's arguments: those after the program's name (argv[0]); none without argv.
std::vector<std::string> vectorArguments(int argc, char** argv);

struct FeedFailure {
    int result = 0;  // a QVEncoderResult; 0 when there was no failure
    std::string reason;
};

// The reader child in the folder of the library that holds `address`.
std::string readerProgramBeside(const void* address);

// The failure of a reader child that ended badly, with its own reason; a reader that broke down
// (the DVD library can crash on damaged information files) has none worth showing.
FeedFailure readerFailure(const ReaderChild& reader);

// Reads the title's facts through the reader child.
FeedFailure describeTitle(const std::string& program, const std::string& device, int titleNumber,
                          RunControl& control, iforead::TitlePlayback& title);

struct ConverterReport {
    engine_process::ProcessOutcome outcome;
    bool outputUnfinished = false;
    std::string lastLine;
};

// Runs ffmpeg with the arguments while the reader child (if any) feeds the pipe; ffmpeg's lines
// and progress lines go to the handlers.
ConverterReport runConverter(const std::vector<std::string>& arguments, RunControl& control,
                             ReaderChild* reader, const std::string& pipe,
                             const engine_process::ConverterProcess::LineHandler& onLine,
                             const engine_process::ConverterProcess::LineHandler& onProgress);

// The failure of a finished run, from the reader's end and ffmpeg's report; 0 when it succeeded.
FeedFailure runFailure(RunControl& control, const ReaderChild* reader, const ConverterReport& report);

}  // namespace qvvideocore
