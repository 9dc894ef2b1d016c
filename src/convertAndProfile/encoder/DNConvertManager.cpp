#include "convertAndProfile/encoder/DNConvertManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <typeinfo>

#include <unistd.h>

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNLogger.h"
#include "Utilities/DNMainWindowSetting.h"
#include "Utilities/DNSetting.h"
#include "convertAndProfile/encoder/DNConvertManagerInternal.h"
#include "model/DNFileGroupNode.h"
#include "model/DNGraphicsNode.h"
#include "model/DNProfileProtocol.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StandardFolders.h"

using platform::FileManager;

namespace {

struct DNConvertManagerState {
    int runCounter = 0;
    bool running = false;
    bool stopRequested = false;
    DNConvertRunMode runMode = DNConvertModeNone;
    int passCount = 0;
    DNEngineType engineType = DNEngineDiscCore;
    int startedCount = 0;
    int partCount = 0;
    DNConvertEventCallback eventCallback = nullptr;
    void* callbackOwner = nullptr;
    float lastPercent = 0;
    // An engine run is between its adapter's set-up and unload: only then has it a progress.
    bool runActive = false;
    // What the last progress query handed out; answered between runs and between items.
    DNEncodeProgress lastProgress;
};

std::mutex gManagerLock;
DNConvertManagerState gState;

bool isExactly(const NXBasicMediaNode& node, const std::type_info& type) {
    return typeid(node) == type;
}

std::string outputFolderFromSettings() {
    std::string folder = DNSetting::shareSetting()->appSetting()->videoOutputDirectory();
    if (folder.empty()) folder = DNSetting::libraryFolder();
    if (folder.size() >= MaxCharLength) {
        DNLog("Warrning: the output path is too long to use for encoder, So replace it with home directory.");
        folder = platform::StandardFolders::homeFolder();
    }
    return folder;
}

DNEncoderConfig configurationFromSettings() {
    auto setting = DNSetting::shareSetting()->mainWindowSetting();
    DNEncoderConfig config;
    const bool safeMode = setting->safemode();
    config.useDVDNavigation = safeMode ? 0 : 1;
    config.deinterlace = setting->deinterlacing() ? 1 : 0;
    config.safeMode = safeMode ? 1 : 0;
    config.engineSafeMode = safeMode ? 1 : 0;
    config.highQuality = setting->highQuality() ? 1 : 0;
    config.cpuCores = setting->cpuCore();
    config.setOutputFolder(outputFolderFromSettings());
    config.twoPass = 0;
    config.passIndex = 0;
    config.passLogPath[0] = '\0';
    return config;
}

// The converter would only fail later, and with words that hide which folder is meant.
bool outputFolderIsUsable(std::string folder) {
    if (folder.empty()) folder = platform::StandardFolders::homeFolder();  // as the builders take it
    if (!FileManager::isDirectory(folder)) {
        DNLog("The output folder %s does not exist; nothing can be converted into it.", folder.c_str());
        convert_manager::noteFailure(DNFailureOutputFolderMissing);
        return false;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        DNLog("The output folder %s cannot be written to.", folder.c_str());
        convert_manager::noteFailure(DNFailureOutputFolderNotWritable);
        return false;
    }
    return true;
}

// Sets up the general engine for one run and takes it down again, whatever happens in between.
class DAZuruzivRun {
public:
    bool begin() {
        if (DAZuruzivInit(DNConvertEventRelay, nullptr) != 0) return false;
        loaded_ = true;
        DAZuruzivSetLogCallback(DNConvertLogRelay);
        convert_manager::beginEngineRun();
        std::lock_guard lock(gManagerLock);
        gState.runActive = true;
        // A stop that came while the engine was being set up has not reached it yet.
        if (gState.stopRequested) DAZuruzivStop();
        return true;
    }
    ~DAZuruzivRun() {
        if (!loaded_) return;
        {
            std::lock_guard lock(gManagerLock);
            gState.runActive = false;
        }
        DAZuruzivUnload();
    }

private:
    bool loaded_ = false;
};

std::int32_t runOnEngine(DNArgvRecord& record) {
    DNEngineType engine;
    {
        std::lock_guard lock(gManagerLock);
        engine = gState.engineType;
    }
    if (engine != DNEngineDAZuruziv) {
        std::fprintf(stderr, "No Convert Module\n");
        DNLog("No Convert Module for engine %d", static_cast<int>(engine));
        convert_manager::noteFailure(DNFailureEngineMissing);
        return -1;
    }
    DAZuruzivRun run;
    if (!run.begin()) {
        convert_manager::noteFailure(DNFailureEngineMissing);
        return -1;
    }
    const std::int32_t result = DAZuruzivEncode(record.argc, record.argv, record.runLength);
    if (result != 0) convert_manager::noteEngineFailure(result);
    return result;
}

std::int32_t convertFileNode(const std::shared_ptr<DNFileNode>& node, std::int32_t titleIndex,
                             DNEncoderConfig& config, int nestingLevel) {
    if (!FileManager::fileExists(node->path())) {
        DNLog("The source file %s is gone; it cannot be converted.", node->path().c_str());
        convert_manager::noteFailure(DNFailureSourceMissing);
        return -1;
    }
    if (::access(node->path().c_str(), R_OK) != 0) {
        DNLog("The source file %s cannot be read; it cannot be converted.", node->path().c_str());
        convert_manager::noteFailure(DNFailureSourceUnreadable);
        return -1;
    }
    // The file builders write one complete output per run, so a second pass would only write a
    // second copy: files are converted in one pass.
    if (node->profile() && node->profile()->userEnableTwopassCode())
        DNLog("two pass encode is not available for this output; converting in one pass.");
    convert_manager::setEngineType(DNEngineDAZuruziv);
    convert_manager::setRunMode(nestingLevel, DNConvertModeFile, 1);
    config.twoPass = 0;
    config.passIndex = 0;
    return convert_manager::_VideoZadodeded(node, titleIndex, config);
}

void clearStateAfterCall(std::int32_t result) {
    std::lock_guard lock(gManagerLock);
    gState.eventCallback = nullptr;
    gState.callbackOwner = nullptr;
    gState.stopRequested = false;
    gState.running = false;
    gState.passCount = 0;
    gState.runMode = DNConvertModeNone;
    gState.startedCount = 0;
    gState.engineType = DNEngineDiscCore;
    if (result == 0) {
        gState.lastPercent = 100;
        gState.lastProgress.percent = 100;
    }
}

}  // namespace

namespace convert_manager {

void setEngineType(DNEngineType type) {
    std::lock_guard lock(gManagerLock);
    gState.engineType = type;
}

void setRunMode(int nestingLevel, DNConvertRunMode mode, std::int32_t partCount) {
    if (nestingLevel != 0) return;
    std::lock_guard lock(gManagerLock);
    gState.runMode = mode;
    gState.passCount = 1;
    gState.partCount = partCount;
}

bool stopRequested() {
    std::lock_guard lock(gManagerLock);
    return gState.stopRequested;
}

std::int32_t _VideoZadodeded_Start(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                   DNEncoderConfig& config, int nestingLevel) {
    if (!node) {
        DNLog("There is no item to convert.");
        noteFailure(DNFailureUnsupportedItem);
        return -1;
    }
    setEngineType(DNEngineDiscCore);
    if (isExactly(*node, typeid(DNFileNode)) || isExactly(*node, typeid(DNGraphicsNode))) {
        auto file = fileToConvert(node);
        return file ? convertFileNode(file, titleIndex, config, nestingLevel) : -1;
    }
    if (isExactly(*node, typeid(DNFileGroupNode)))
        return convertFileGroup(std::static_pointer_cast<DNFileGroupNode>(node), titleIndex, config,
                                nestingLevel);
    std::fprintf(stderr, "not implement(check the type of input node), return... \n");
    DNLog("An item of kind %s cannot be converted.", typeid(*node).name());
    noteFailure(DNFailureUnsupportedItem);
    return -1;
}

std::shared_ptr<DNFileNode> fileToConvert(const std::shared_ptr<NXBasicMediaNode>& node) {
    if (auto file = DNGroupMemberFile(node)) return file;
    if (auto show = std::dynamic_pointer_cast<DNGraphicsNode>(node)) {
        DNLog("The slideshow %s has not been rendered into a movie, so it cannot be converted.",
              show->path().c_str());
        noteFailure(DNFailureSlideshowNotRendered);
    } else {
        DNLog("An item of kind %s cannot be converted.", node ? typeid(*node).name() : "none");
        noteFailure(DNFailureUnsupportedItem);
    }
    return nullptr;
}

std::int32_t _VideoZadodeded(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                             const DNEncoderConfig& config) {
    try {
        if (stopRequested()) {
            DNLog("The conversion was stopped before the engine started.");
            return -1;
        }
        auto* withProfile = dynamic_cast<DNProfileProtocol*>(node.get());
        auto profile = withProfile ? withProfile->curProfileOfSelectTrack() : nullptr;
        if (!profile) {
            DNLog("The item has no output profile, so it cannot be converted.");
            noteFailure(DNFailureNoProfile);
            return -1;
        }
        const std::string name = profile->argvAssembler();
        DNArgvAssembler builder = DNFindArgvAssembler(name);
        if (builder == nullptr) {
            std::fprintf(stderr, "cannot find argument assember, check the profile configure file... \n");
            DNLog(
                "cannot find argument assember \"%s\" of the profile \"%s\", check the profile configure "
                "file...",
                name.c_str(), profile->title().c_str());
            noteFailure(DNFailureNoBuilder);
            return -1;
        }
        DNArgvRecordPtr record = builder(node, titleIndex, config);
        DNLogArgvRecord(record.get());
        if (!record) {
            noteFailure(DNFailureBuilderFailed);
            return -1;
        }

        auto* fileNode = dynamic_cast<DNFileNode*>(node.get());
        const std::string output = fileNode ? fileNode->outputName() : std::string();
        // The builder chose a free name; something there already is not this run's to remove.
        const bool outputWasThere = !output.empty() && FileManager::fileExists(output);

        const auto start = std::chrono::steady_clock::now();
        std::int32_t result = runOnEngine(*record);
        DNFreeArgvRecord(record.get());
        const auto elapsed = std::chrono::steady_clock::now() - start;
        DNLog("The encoder took %s hours",
              DNTimeStringFromSeconds(
                  static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()))
                  .c_str());

        // A stopped converter closes its file properly, so a cut-short output would look finished.
        if (result != 0 && !output.empty() && !outputWasThere && FileManager::fileExists(output)) {
            FileManager::removeItem(output);
            DNLog("The unfinished output %s was removed.", output.c_str());
        }
        return result;
    } catch (const std::exception& exception) {
        DNLog("The conversion failed: %s", exception.what());
        noteFailure(DNFailureException, exception.what());
        return -1;
    } catch (...) {
        DNLog("The conversion failed with an unknown exception.");
        noteFailure(DNFailureUnknown);
        return -1;
    }
}

}  // namespace convert_manager

std::int32_t DNVideoZadodededStart(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                   DNConvertEventCallback callback, void* owner) {
    int runNumber;
    {
        std::lock_guard lock(gManagerLock);
        runNumber = gState.runCounter + 1;
    }
    DNLog("======================================== The %d Times Video Encode Will Start \n", runNumber);
    {
        std::lock_guard lock(gManagerLock);
        if (gState.running) {
            std::fprintf(stderr,
                         "It seems that the encoder is running, you can NOT set up multiple conversion "
                         "simultaneously! \n");
            return -1;
        }
        gState.running = true;
        gState.stopRequested = false;
        gState.eventCallback = callback;
        gState.callbackOwner = owner;
        gState.passCount = 1;
        gState.engineType = DNEngineDiscCore;
        gState.startedCount = 0;
        gState.runActive = false;
        gState.lastProgress = DNEncodeProgress{};
    }
    convert_manager::resetFailure();

    DNEncoderConfig config = configurationFromSettings();
    std::int32_t result = outputFolderIsUsable(config.outputFolderPath())
                              ? convert_manager::_VideoZadodeded_Start(node, titleIndex, config, 0)
                              : -1;
    convert_manager::settleFailure(result, convert_manager::stopRequested());
    clearStateAfterCall(result);

    int finished;
    {
        std::lock_guard lock(gManagerLock);
        finished = ++gState.runCounter;
    }
    DNLog("======================================== The %d Times Video Encode Did Finished \n", finished);
    return result;
}

void DNVideoZadodededStop() {
    std::lock_guard lock(gManagerLock);
    if (!gState.running) return;
    if (gState.engineType == DNEngineDAZuruziv) DAZuruzivStop();
    gState.stopRequested = true;
}

float DNGroupProgress(std::int32_t partCount, std::int32_t startedCount, float percent) {
    if (partCount < 2 || startedCount < 1) return percent;
    const float parts = static_cast<float>(partCount - 1);
    if (startedCount < partCount)
        return static_cast<float>(startedCount - 1) / parts * 98.0f + percent / 100.0f * (98.0f / parts);
    return percent * 2.0f / 100.0f + 98.0f;
}

void DNVideoZadodededProgress(DNEncodeProgress* record) {
    if (record == nullptr) return;
    std::lock_guard lock(gManagerLock);
    if (!gState.running || !gState.runActive || gState.engineType != DNEngineDAZuruziv) {
        *record = gState.lastProgress;
        return;
    }
    DNEncodeProgress progress;
    float percent = static_cast<float>(DAZuruzivProgress());
    progress.convertedTime = DAZuruzivElapsed();
    progress.fps = DAZuruzivRate();
    if (gState.runMode == DNConvertModeGroup)
        percent = DNGroupProgress(gState.partCount, gState.startedCount, percent);
    if (percent >= 0 && percent <= 100)
        gState.lastPercent = percent;
    else
        percent = gState.lastPercent;
    progress.percent = std::max(static_cast<std::int32_t>(percent), gState.lastProgress.percent);
    gState.lastProgress = progress;
    *record = progress;
}

void DNConvertEventRelay(void* /*userData*/, std::int32_t code) {
    DNConvertEventCallback callback;
    void* owner;
    {
        std::lock_guard lock(gManagerLock);
        if (code == DNConvertEventStarted) ++gState.startedCount;
        callback = gState.eventCallback;
        owner = gState.callbackOwner;
    }
    if (callback != nullptr) callback(owner, code);
}

void DNConvertLogRelay(const char* line) {
    if (line == nullptr) return;
    if (std::strlen(line) >= 7 && std::strncmp(line, "frame=", 6) == 0) return;
    convert_manager::noteEngineLine(line);
    // The engine's lines come without their line end.
    DNLogRaw("\t%s\n", line);
}
