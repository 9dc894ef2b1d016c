// The conversion side of the general converter engine adapter: the context of one engine run.
#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "Utilities/DNLogger.h"
#include "convertAndProfile/encoder/DNDAZuruzivLibrary.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"

namespace {

struct DNDAZuruzivContext {
    const DNDAZuruzivInterface* engine = nullptr;
    std::atomic<std::int32_t> duration{0};
    DNEngineEventCallback callback = nullptr;
    void* userData = nullptr;
    bool messageThreadStarted = false;
    std::thread messageThread;
    // The engine's status belongs to whichever conversion ran last until this run resets it.
    std::atomic<bool> runStarted{false};
    std::atomic<bool> stopRequested{false};
};

// Guards the context pointer for everyone but the conversion thread, which alone makes and
// discards it and so may read it without the lock.
std::mutex gAdapterLock;
std::unique_ptr<DNDAZuruzivContext> _dazuruzivContext;

constexpr std::int32_t kOneDay = 86400;

// Reads a field that the engine writes from its own thread.
template <class T>
T engineValue(T& field) {
    return std::atomic_ref<T>(field).load();
}

void FFMPEG_Fake_Message_Distribute(DNDAZuruzivContext* context) {
    if (context->callback != nullptr) context->callback(context->userData, DNConvertEventStarted);
}

void setEnvironment(const char* name, const std::string& value) {
    const char* current = std::getenv(name);
    if (current != nullptr && value == current) return;  // the environment is shared by every thread
    if (::setenv(name, value.c_str(), 1) != 0) std::fprintf(stderr, "set %s env failed\n", name);
}

// The converter inherits these, and with them the fonts for burning subtitles in.
void configureFonts() {
    const std::string file = DAZuruzivFontConfigFile();
    if (!platform::FileManager::fileExists(file)) {
        static std::once_flag reported;
        std::call_once(reported, [&] {
            DNLog("The font configuration %s is missing: subtitles are drawn with the system's fonts.",
                  file.c_str());
        });
        return;
    }
    setEnvironment("FONTCONFIG_PATH", DAZuruzivFontConfigFolder());
    setEnvironment("FONTCONFIG_FILE", file);
}

}  // namespace

std::string DAZuruzivFontConfigFolder() {
    return platform::FileManager::appendingPathComponent(platform::Bundle::main().resourcePath(),
                                                         "fontconfig");
}

std::string DAZuruzivFontConfigFile() {
    return platform::FileManager::appendingPathComponent(DAZuruzivFontConfigFolder(), "fonts/fonts.conf");
}

int DAZuruzivInit(DNEngineEventCallback callback, void* userData) {
    {
        std::lock_guard lock(gAdapterLock);
        if (_dazuruzivContext) {
            std::fprintf(stderr, "DAZuruzivInit Error...\n");
            return 0;
        }
    }
    auto context = std::make_unique<DNDAZuruzivContext>();
    context->engine = DNDAZuruzivEngine();
    if (context->engine == nullptr) return -1;
    context->callback = callback;
    context->userData = userData;
    std::lock_guard lock(gAdapterLock);
    _dazuruzivContext = std::move(context);
    return 0;
}

void DAZuruzivSetLogCallback(DNDAZuruzivLogCallback callback) {
    std::lock_guard lock(gAdapterLock);
    if (_dazuruzivContext) _dazuruzivContext->engine->setLogCallback(callback);
}

int DAZuruzivEncode(int argc, char** argv, int runLength) {
    DNDAZuruzivContext* context = _dazuruzivContext.get();
    if (context == nullptr) return -1;
    const DNDAZuruzivInterface& engine = *context->engine;
    context->duration = runLength;
    engine.begin();
    // begin() forgets a stop that reached the engine before it; this run must still honour it.
    if (context->stopRequested) engine.stop();
    configureFonts();
    if (!context->messageThreadStarted) {
        context->messageThreadStarted = true;
        context->messageThread = std::thread(FFMPEG_Fake_Message_Distribute, context);
    }
    context->runStarted = true;
    int result = engine.run(argc, argv);
    engine.end();
    if (context->messageThread.joinable()) context->messageThread.join();
    return result;
}

int DAZuruzivUnload() {
    std::unique_ptr<DNDAZuruzivContext> context;
    {
        std::lock_guard lock(gAdapterLock);
        context = std::move(_dazuruzivContext);
    }
    if (!context) return -1;
    if (context->messageThread.joinable()) context->messageThread.join();
    // Lines of later jobs must not reach this conversion's log.
    context->engine->setLogCallback(nullptr);
    return 0;
}

int DAZuruzivStop() {
    std::lock_guard lock(gAdapterLock);
    if (_dazuruzivContext) {
        _dazuruzivContext->stopRequested = true;
        _dazuruzivContext->engine->stop();
    }
    return 0;
}

int DAZuruzivProgress() {
    std::lock_guard lock(gAdapterLock);
    const DNDAZuruzivContext* context = _dazuruzivContext.get();
    if (context == nullptr || !context->runStarted || context->duration == 0) return 0;
    DNDAZuruzivStatus* status = context->engine->status();
    float done = static_cast<float>(engineValue(status->secondsDone));
    return static_cast<int>(done / static_cast<float>(context->duration.load()) * 100.0f);
}

int DAZuruzivElapsed() {
    std::lock_guard lock(gAdapterLock);
    const DNDAZuruzivContext* context = _dazuruzivContext.get();
    if (context == nullptr || !context->runStarted) return 0;
    std::int32_t seconds = engineValue(context->engine->status()->secondsDone);
    return seconds > kOneDay ? context->duration.load() : seconds;
}

int DAZuruzivRate() {
    std::lock_guard lock(gAdapterLock);
    const DNDAZuruzivContext* context = _dazuruzivContext.get();
    if (context == nullptr || !context->runStarted) return 0;
    float rate = engineValue(context->engine->status()->rate);
    return std::isfinite(rate) && rate > 0 ? static_cast<int>(std::lround(rate)) : 0;
}

int DAZuruzivFrames() {
    std::lock_guard lock(gAdapterLock);
    const DNDAZuruzivContext* context = _dazuruzivContext.get();
    if (context == nullptr || !context->runStarted) return 0;
    return engineValue(context->engine->status()->framesDone);
}
