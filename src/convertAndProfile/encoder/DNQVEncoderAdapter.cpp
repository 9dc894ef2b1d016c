#include "convertAndProfile/encoder/DNQVEncoderAdapter.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "Utilities/DNLogger.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DynamicLibrary.h"
#include "platform/foundation/FileManager.h"

namespace {

// The engine's entry points, looked up once when the library opens.
struct QVEncoderEntryPoints {
    QVEncoderCallbackProc setEventFunction = nullptr;
    QVEncoderSetLogProc setLogFunction = nullptr;
    QVEncoderConfigProc config = nullptr;
    QVEncoderEntryProc entry = nullptr;
    QVEncoderClearProc clear = nullptr;
    QVEncoderProgressProc progress = nullptr;
    QVEncoderStopProc stop = nullptr;
    QVEncoderVideoLengthProc videoLength = nullptr;
    QVEncoderLastErrorProc lastError = nullptr;  // optional: the reason of a failure in words
};

struct QVEncoderState {
    std::string libraryPath;  // empty: the bundle's
    platform::DynamicLibrary library;
    QVEncoderEntryPoints engine;
    bool inRun = false;  // between a load and its unload
    bool entryEnded = false;  // the run's entry returned: the cache holds the figures of its end
    // Read without the lock by the engine's threads, so that no call into the engine made under
    // the lock can wait for one of them: the user data is set before the callback and cleared after.
    std::atomic<DNEngineEventCallback> callback{nullptr};
    std::atomic<void*> userData{nullptr};
    DNEncodeProgress cache;  // the last valid value of each field
    std::string lastError;
};

// Guards the whole state. The conversion thread alone opens the library and changes inRun, and
// the engine runs only inside a run, so a call through `engine` under the lock (or from the
// conversion thread during a run) never meets a closed library.
std::mutex gEngineLock;
QVEncoderState gEngine;

std::string bundledLibraryPath() {
    return platform::FileManager::appendingPathComponent(platform::Bundle::main().frameworksPath(),
                                                         "qvvideocore.so");
}

void reportLoadFailure(const std::string& reason) {
    DNLog("%s", reason.c_str());
    std::fprintf(stderr, "%s\n", reason.c_str());
}

// Opens the library with every entry point, or tells why not. Under the lock, outside a run.
bool openLibrary(QVEncoderState& state) {
    if (state.library.isOpen()) return true;
    const std::string path = state.libraryPath.empty() ? bundledLibraryPath() : state.libraryPath;
    if (!platform::FileManager::fileExists(path)) {
        reportLoadFailure("the disc engine is missing: " + path);
        return false;
    }
    platform::DynamicLibrary library(path);
    if (!library.isOpen()) {
        reportLoadFailure(library.errorString());
        return false;
    }
    QVEncoderEntryPoints engine;
    engine.setEventFunction = library.function<QVEncoderCallbackProc>("QV_Encoder_Callback");
    engine.setLogFunction = library.function<QVEncoderSetLogProc>("ZLog_SetCallBackFun");
    engine.config = library.function<QVEncoderConfigProc>("QV_Encoder_Config");
    engine.entry = library.function<QVEncoderEntryProc>("QV_Encoder_Entry");
    engine.clear = library.function<QVEncoderClearProc>("QV_Encoder_Clear");
    engine.progress = library.function<QVEncoderProgressProc>("QV_Encoder_Progress");
    engine.stop = library.function<QVEncoderStopProc>("QV_Encoder_Stop");
    engine.videoLength = library.function<QVEncoderVideoLengthProc>("QV_Encoder_Video_Length");
    if (!engine.setEventFunction || !engine.setLogFunction || !engine.config || !engine.entry ||
        !engine.clear || !engine.progress || !engine.stop || !engine.videoLength) {
        reportLoadFailure(library.errorString());
        return false;
    }
    engine.lastError = library.function<QVEncoderLastErrorProc>("QV_Encoder_Last_Error");
    state.library = std::move(library);
    state.engine = engine;
    return true;
}

template <class T>
void keepIfValid(T& field, T& cached, bool valid) {
    if (valid)
        cached = field;
    else
        field = cached;
}

// The engine's figures, each replaced by the last valid one where it is out of range.
DNEncodeProgress readEngine(const QVEncoderEntryPoints& engine, DNEncodeProgress& cache) {
    QVEncodeProgress reported{};
    engine.progress(&reported);
    DNEncodeProgress progress{reported.convertedTime, reported.fps, reported.frameNumber, reported.percent};
    keepIfValid(progress.convertedTime, cache.convertedTime, progress.convertedTime >= 0);
    keepIfValid(progress.fps, cache.fps, progress.fps >= 1 && progress.fps <= 9999);
    keepIfValid(progress.frameNumber, cache.frameNumber, progress.frameNumber >= 0);
    keepIfValid(progress.percent, cache.percent, progress.percent >= 0 && progress.percent <= 100);
    return progress;
}

}  // namespace

std::string DNQVEncoderLibraryPath() {
    std::lock_guard lock(gEngineLock);
    return gEngine.libraryPath.empty() ? bundledLibraryPath() : gEngine.libraryPath;
}

void DNQVEncoderSetLibraryPath(const std::string& path) {
    std::lock_guard lock(gEngineLock);
    if (gEngine.inRun || path == gEngine.libraryPath) return;
    gEngine.libraryPath = path;
    gEngine.engine = {};
    gEngine.library.close();
}

int DNQVEncoderLoad(DNEngineEventCallback callback, void* userData) {
    std::lock_guard lock(gEngineLock);
    if (!gEngine.inRun && !openLibrary(gEngine)) return -1;
    gEngine.inRun = true;
    gEngine.userData = userData;
    gEngine.callback = callback;
    gEngine.cache = {};
    gEngine.entryEnded = false;
    gEngine.lastError.clear();
    gEngine.engine.setEventFunction(DNQVEncoderEventRelay);
    return 0;
}

void DNQVEncoderSetLogCallback(QVEncoderLogFunction callback) {
    std::lock_guard lock(gEngineLock);
    if (callback != nullptr && gEngine.inRun) gEngine.engine.setLogFunction(callback);
}

void DNQVEncoderConfig(int option) {
    std::lock_guard lock(gEngineLock);
    if (gEngine.inRun) gEngine.engine.config(option);
}

int Encoder_Start(int argc, char** argv, int runLength) {
    QVEncoderEntryPoints engine;
    {
        std::lock_guard lock(gEngineLock);
        if (!gEngine.inRun) return -1;
        engine = gEngine.engine;
    }
    // The engine converts without the lock, so that stop and progress reach it meanwhile.
    int result = -1;
    std::thread encoding([&] { result = engine.entry(argc, argv, runLength); });
    encoding.join();

    std::lock_guard lock(gEngineLock);
    const char* reason = result != 0 && engine.lastError ? engine.lastError() : nullptr;
    gEngine.lastError = reason != nullptr ? reason : "";
    // The figures of the run's end outlast the engine's clearing of them.
    readEngine(engine, gEngine.cache);
    gEngine.entryEnded = true;
    engine.clear();
    return result;
}

void DNQVEncoderUnload() {
    std::lock_guard lock(gEngineLock);
    if (gEngine.inRun) {
        // Events and lines of the engine must not reach a job that has ended.
        gEngine.engine.setEventFunction(nullptr);
        gEngine.engine.setLogFunction(nullptr);
    }
    gEngine.inRun = false;
    gEngine.callback = nullptr;
    gEngine.userData = nullptr;
    gEngine.cache = {};
}

void DNQVEncoderProgress(DNEncodeProgress* record) {
    if (record == nullptr) return;
    std::lock_guard lock(gEngineLock);
    if (!gEngine.inRun || gEngine.entryEnded) {
        *record = gEngine.cache;
        return;
    }
    *record = readEngine(gEngine.engine, gEngine.cache);
}

void DNQVEncoderStop() {
    std::lock_guard lock(gEngineLock);
    if (gEngine.inRun) gEngine.engine.stop();
}

int DNQVEncoderVideoLength() {
    std::lock_guard lock(gEngineLock);
    return gEngine.inRun ? gEngine.engine.videoLength() : 0;
}

std::string DNQVEncoderLastError() {
    std::lock_guard lock(gEngineLock);
    return gEngine.lastError;
}

int DNQVEncoderEventRelay(int code) {
    if (DNEngineEventCallback callback = gEngine.callback.load()) callback(gEngine.userData.load(), code);
    return 0;
}
