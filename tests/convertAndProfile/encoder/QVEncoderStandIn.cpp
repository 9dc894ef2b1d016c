// A stand-in for the disc engine library: the entry points of qvvideocore.h, doing what a test
// scripts through the StandIn_ functions (which the test reaches by opening the same library).
// Built without QV_Encoder_Stop when STANDIN_WITHOUT_STOP is defined, to stand for a library that
// lacks an entry point.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qvvideocore.h"

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex gLock;
QVEncodeProgress gReport{};
int gResult = 0;
std::string gLastError;
std::string gFailingArgument;  // empty: every run ends with gResult
std::atomic<bool> gHoldUntilStopped{false};
std::atomic<bool> gStopRequested{false};
std::atomic<bool> gEntered{false};
std::atomic<QVEncoderEventFunction> gEvents{nullptr};
std::atomic<QVEncoderLogFunction> gLog{nullptr};
std::atomic<int> gProgressCalls{0};
std::atomic<int> gConfigOption{-1};
std::atomic<int> gRunLength{-1};
std::atomic<int> gVideoLength{0};
std::vector<std::string> gArguments;

}  // namespace

STANDIN_EXPORT void QV_Encoder_Callback(QVEncoderEventFunction function) {
    gEvents = function;
}

STANDIN_EXPORT void ZLog_SetCallBackFun(QVEncoderLogFunction function) {
    gLog = function;
}

STANDIN_EXPORT void QV_Encoder_Config(int option) {
    gConfigOption = option;
}

// Sends the started event and a line, then ends at once, or when stopped if the test holds it.
// A successful run writes a small file where "-o" says.
STANDIN_EXPORT int QV_Encoder_Entry(int argc, char** argv, int runLength) {
    bool scripted = true;
    std::string output;
    {
        std::lock_guard lock(gLock);
        gArguments.assign(argv, argv + argc);
        if (!gFailingArgument.empty())
            scripted = std::find(gArguments.begin(), gArguments.end(), gFailingArgument) != gArguments.end();
        const auto o = std::find(gArguments.begin(), gArguments.end(), "-o");
        if (o != gArguments.end() && o + 1 != gArguments.end()) output = *(o + 1);
    }
    gRunLength = runLength;
    gStopRequested = false;
    if (auto events = gEvents.load()) events(QV_ENCODER_EVENT_STARTED);
    if (auto log = gLog.load()) log("stand-in: converting");
    gEntered = true;
    while (gHoldUntilStopped && !gStopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    gEntered = false;
    if (gStopRequested) return QVEncoderStopped;
    std::lock_guard lock(gLock);
    if (scripted && gResult != 0) return gResult;
    if (!output.empty() && output != "/dev/null") std::ofstream(output) << "converted by the stand-in\n";
    return 0;
}

STANDIN_EXPORT void QV_Encoder_Clear(void) {
    std::lock_guard lock(gLock);
    gReport = {};
}

STANDIN_EXPORT void QV_Encoder_Progress(QVEncodeProgress* record) {
    ++gProgressCalls;
    std::lock_guard lock(gLock);
    *record = gReport;
}

#ifndef STANDIN_WITHOUT_STOP
STANDIN_EXPORT void QV_Encoder_Stop(void) {
    gStopRequested = true;
}
#endif

STANDIN_EXPORT int QV_Encoder_Video_Length(void) {
    return gVideoLength;
}

STANDIN_EXPORT const char* QV_Encoder_Last_Error(void) {
    std::lock_guard lock(gLock);
    return gLastError.c_str();
}

// The test's side.

STANDIN_EXPORT void StandIn_Report(QVEncodeProgress report) {
    std::lock_guard lock(gLock);
    gReport = report;
}

STANDIN_EXPORT void StandIn_Finish(int result, const char* lastError, const char* onlyWith) {
    std::lock_guard lock(gLock);
    gResult = result;
    gLastError = lastError;
    gFailingArgument = onlyWith;
}

STANDIN_EXPORT void StandIn_HoldUntilStopped(bool hold) {
    gHoldUntilStopped = hold;
}

STANDIN_EXPORT void StandIn_SetVideoLength(int seconds) {
    gVideoLength = seconds;
}

STANDIN_EXPORT bool StandIn_Converting(void) {
    return gEntered;
}

STANDIN_EXPORT int StandIn_ProgressCalls(void) {
    return gProgressCalls;
}

STANDIN_EXPORT int StandIn_ConfigOption(void) {
    return gConfigOption;
}

STANDIN_EXPORT int StandIn_RunLength(void) {
    return gRunLength;
}

STANDIN_EXPORT bool StandIn_HasLogFunction(void) {
    return gLog.load() != nullptr;
}

STANDIN_EXPORT bool StandIn_HasEventFunction(void) {
    return gEvents.load() != nullptr;
}

// The arguments of the last entry, one after another with a blank between.
STANDIN_EXPORT void StandIn_Arguments(char* text, int size) {
    std::lock_guard lock(gLock);
    std::string joined;
    for (const std::string& argument : gArguments) joined += (joined.empty() ? "" : " ") + argument;
    joined.resize(std::min<std::size_t>(joined.size(), static_cast<std::size_t>(size - 1)));
    joined.copy(text, joined.size());
    text[joined.size()] = '\0';
}
