/*
 * Drives the engine library through one process-wide context: init loads it and resolves its
 * functions, run blocks inside the engine while the info callback fills the atomic figures, and
 * unload closes it. gRunLock spans a whole run, while gLock covers short reads and writes of the
 * context; where both are needed, gRunLock is taken first. The run, stop and event functions are
 * copied out under gLock and called after it is released, because the engine's reports take gLock
 * themselves.
 */
#include "convertAndProfile/encoder/DNDVD2MKVAdapter.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "Utilities/DNLogger.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DynamicLibrary.h"
#include "platform/foundation/FileManager.h"

namespace {

constexpr std::int32_t kStartedEvent = 3298;

struct DNDVD2MKVContext {
    // Guarded by gLock.
    bool present = false;
    platform::DynamicLibrary library;
    DNEngineEventCallback callback = nullptr;
    void* userData = nullptr;
    appMainProc run = nullptr;
    HBStopJobProc stop = nullptr;
    HBLastErrorProc lastError = nullptr;
    // Read by any thread.
    std::atomic<std::int32_t> totalSeconds{0};
    std::atomic<bool> started{false};
    std::atomic<float> percent{0};
    std::atomic<float> rate{0};
    std::atomic<std::int32_t> frames{0};
};

std::mutex gLock;
DNDVD2MKVContext gContext;
std::string gLibraryPath;  // guarded by gLock
std::string gLastError;    // guarded by gLock
// Held while a job runs, so that the library is not closed under it.
std::mutex gRunLock;

void clearFigures() {
    gContext.totalSeconds = 0;
    gContext.started = false;
    gContext.percent = 0;
    gContext.rate = 0;
    gContext.frames = 0;
}

int failToLoad(const std::string& reason) {
    std::printf("Error: %s\n", reason.c_str());
    DNLog("Error: %s", reason.c_str());
    return -1;
}

}  // namespace

std::string DNDVD2MKVLibraryPath() {
    std::lock_guard lock(gLock);
    if (!gLibraryPath.empty()) return gLibraryPath;
    return platform::FileManager::appendingPathComponent(platform::Bundle::main().frameworksPath(),
                                                         "zerada2vuz.so");
}

void DNDVD2MKVSetLibraryPath(const std::string& path) {
    std::lock_guard lock(gLock);
    gLibraryPath = path;
}

int DNDVD2MKVInit(DNEngineEventCallback callback, void* userData) {
    // Read before gLock is taken: DNDVD2MKVLibraryPath locks the same non-recursive mutex and
    // would deadlock below.
    const std::string path = DNDVD2MKVLibraryPath();
    std::lock_guard lock(gLock);
    // A second init without an unload between keeps the figures and only replaces the callback and
    // its user data.
    if (!gContext.present) {
        gContext.present = true;
        clearFigures();
    }
    gContext.callback = callback;
    gContext.userData = userData;
    if (gContext.library.isOpen()) return 0;
    // Kept local until all four functions are found, so a failed load leaves no pointers in the
    // context. The context stays present, though: a run then returns -1, while an unload still
    // clears it and returns 0.
    platform::DynamicLibrary library(path);
    if (!library.isOpen()) return failToLoad(library.errorString());
    auto setInfo = library.function<HBSetInfoCallbackFuncProc>("HBSetInfoCallbackFunc");
    auto run = library.function<appMainProc>("appMain");
    auto stop = library.function<HBStopJobProc>("HBStopJob");
    auto lastError = library.function<HBLastErrorProc>("HBLastError");
    if (!setInfo || !run || !stop || !lastError) return failToLoad(path + ": the engine's entry points are missing");
    setInfo(DNDVD2MKVInfoCallback);
    gContext.library = std::move(library);
    gContext.run = run;
    gContext.stop = stop;
    gContext.lastError = lastError;
    return 0;
}

int DNDVD2MKVRun(int argc, char** argv, int runLength) {
    std::lock_guard running(gRunLock);
    appMainProc run;
    {
        std::lock_guard lock(gLock);
        if (!gContext.present || !gContext.library.isOpen()) return -1;
        run = gContext.run;
        gLastError.clear();
    }
    const int result = run(argc, argv, runLength);
    std::lock_guard lock(gLock);
    // Asked while gRunLock is still held, so an unload cannot have closed the library yet.
    if (result != 0 && gContext.lastError) gLastError = gContext.lastError();
    return result;
}

int DNDVD2MKVStop() {
    HBStopJobProc stop;
    {
        // gRunLock is not taken here: the running job holds it until it ends, so a stop waiting
        // for it would come too late.
        std::lock_guard lock(gLock);
        if (!gContext.present || !gContext.library.isOpen()) return -1;
        stop = gContext.stop;
    }
    stop(0);
    return 0;
}

int DNDVD2MKVUnload() {
    std::lock_guard running(gRunLock);
    std::lock_guard lock(gLock);
    if (!gContext.present) return -1;
    gContext.library.close();
    gContext.run = nullptr;
    gContext.stop = nullptr;
    gContext.lastError = nullptr;
    gContext.callback = nullptr;
    gContext.userData = nullptr;
    gContext.present = false;
    clearFigures();
    return 0;
}

int DNDVD2MKVPercent() {
    return static_cast<int>(gContext.percent.load());
}

int DNDVD2MKVRate() {
    return static_cast<int>(gContext.rate.load());
}

int DNDVD2MKVElapsed() {
    // A length of 7200 s at 12.5 percent gives 900. Fractions are dropped, and the result is 0
    // until a length is reported.
    return static_cast<int>(static_cast<float>(gContext.totalSeconds.load()) * gContext.percent.load() /
                            100.0f);
}

int DNDVD2MKVFrames() {
    return gContext.frames.load();
}

std::string DNDVD2MKVLastError() {
    std::lock_guard lock(gLock);
    return gLastError;
}

void DNDVD2MKVInfoCallback(float progress, float rate, std::int32_t frames, std::int32_t hours,
                           std::int32_t minutes, std::int32_t seconds) {
    DNEngineEventCallback callback;
    void* userData;
    {
        std::lock_guard lock(gLock);
        if (!gContext.present) return;
        callback = gContext.callback;
        userData = gContext.userData;
    }
    // Reports at 0 do not reach the exchange, so they do not use up the event. The exchange
    // returns the old value, so of several reports only the first finds false.
    if (progress != 0 && !gContext.started.exchange(true) && callback) callback(userData, kStartedEvent);
    // Only a length of 0 is replaced: 1 h 30 min 5 s is stored as 5405, and later reports leave it
    // alone.
    if (gContext.totalSeconds == 0) gContext.totalSeconds = hours * 3600 + minutes * 60 + seconds;
    gContext.percent = progress * 100;
    gContext.rate = rate;
    gContext.frames = frames;
}
