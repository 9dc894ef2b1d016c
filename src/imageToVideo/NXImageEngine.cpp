/*
 * Builds a slideshow job and runs a separate renderer program on it. The setters fill a dictionary
 * that storage() creates on first use; beginEncoding writes it to a temporary property list, gives
 * the program that path and blocks until it exits, while its output lines go to the message
 * parser. Settings must be made before beginEncoding, which writes the job once. The lock guards
 * the dictionary, the running task and the stop flag; a stop is lasting, as nothing here clears
 * that flag.
 */
#include "imageToVideo/NXImageEngine.h"

#include <cmath>

#include <fmt/format.h>

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNLogger.h"
#include "Utilities/DNSetting.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Task.h"
#include "platform/foundation/TemporaryFiles.h"

using platform::FileManager;

namespace {

// Systems from this version on have the newer renderer.
constexpr int kFirstAVEngineSystem = 0x1070;

// A size as the job file spells it: "{720, 480}".
std::string sizeText(DNSize size) {
    // Doubled braces print one literal brace, and the g format drops a zero fraction, so 720.0 is
    // written as 720.
    return fmt::format("{{{:g}, {:g}}}", size.width, size.height);
}

template <typename T>
platform::Value arrayOf(const std::vector<T>& items) {
    // Starts from an array value, so an empty list is written as an empty array and not as null.
    platform::Value array = platform::Value::array();
    for (const T& item : items) array.append(item);
    return array;
}

// The movie's path in the output folder, stamped with the moment the job was made.
std::string targetPathFor(platform::Date now) {
    static const platform::DateFormatter formatter("yyyy-MM-dd 'at' a KK.mm.ss");
    return DNSetting::shareSetting()->appSetting()->videoOutputDirectory() + "/Kelo Zadodeded " +
           formatter.stringFromDate(now) + ".mov";
}

}  // namespace

NXImageEngine::~NXImageEngine() {
    // Ends a renderer still running. The engine must outlive beginEncoding itself, which uses the
    // lock and the pending output after the process exits.
    stopEncoding();
}

platform::Value NXImageEngine::storage() {
    std::lock_guard lock(lock_);
    // Filled only once, so the time in the target path is that of the first call. The path must
    // stay the same from then on: the renderer's result is checked against it.
    if (storage_info.isNull()) {
        const platform::Bundle& bundle = platform::Bundle::main();
        storage_info = platform::Value::dictionary();
        storage_info.set("shadingImage", bundle.pathForResource("NXI2VShading", "tiff"));
        storage_info.set("blankImage", bundle.pathForResource("NXI2VBlank", "jpg"));
        storage_info.set("targetPath", targetPathFor(platform::Date::now()));
    }
    return storage_info;
}

bool NXImageEngine::writeJobFile(const std::string& path) {
    return platform::PropertyList::writeFile(path, storage());
}

void NXImageEngine::setStorageValue(const char* key, platform::Value value) {
    // Creates the default entries first; a dictionary begun by a setter would no longer be null,
    // and storage() would never add them. Called before locking because it takes the same lock.
    storage();
    std::lock_guard lock(lock_);
    storage_info.set(key, std::move(value));
}

void NXImageEngine::setShowDuration(float seconds) {
    setStorageValue("showDuration", static_cast<double>(seconds));
}

void NXImageEngine::setEffectList(const std::vector<std::int32_t>& codes) {
    setStorageValue("effectList", arrayOf(codes));
}

void NXImageEngine::setDataSource(const std::vector<std::string>& photoPaths) {
    // The key is part of the job file's format and must keep this exact spelling.
    setStorageValue("imageSquenes", arrayOf(photoPaths));
}

void NXImageEngine::setAudioList(const std::vector<std::string>& audioPaths) {
    setStorageValue("audioList", arrayOf(audioPaths));
}

void NXImageEngine::setFrameRate(float framesPerSecond) {
    setStorageValue("videoFPS", static_cast<double>(framesPerSecond));
}

void NXImageEngine::setVideoFrameResolution(DNSize size) {
    setStorageValue("videoSize", sizeText(size));
}

std::string NXImageEngine::execute_bin_path() {
    const bool avEngine = DNSystemVersion() >= kFirstAVEngineSystem;
    const std::string name = avEngine ? "QuilloraAVEngine" : "QuilloraQTEngine";
    DNLog(avEngine ? "Convert image to video, use AV engine" : "Convert image to video, use QT engine");
    const platform::Bundle& bundle = platform::Bundle::main();
    std::string path = bundle.pathForResource(name, "");
    if (path.empty()) {
        // Programs are built into the folder of the bundle's engines.
        path = FileManager::appendingPathComponent(bundle.frameworksPath(), name);
        // The composed path is only a guess until the file is found; an empty result tells
        // beginEncoding not to start.
        if (!FileManager::fileExists(path)) path.clear();
    }
    if (path.empty()) DNLog("The slideshow renderer %s is missing from the bundle.", name.c_str());
    return path;
}

void NXImageEngine::beginEncoding() {
    const std::string program = execute_bin_path();
    if (program.empty()) return;
    // From here on, each way out that has a job file must remove it.
    const std::string jobPath = platform::makeUniqueTemporaryFile("NXImageEngine.", ".plist");
    if (jobPath.empty()) {
        DNLog("err for encode image to video: no temporary file for the job");
        return;
    }
    if (!writeJobFile(jobPath)) {
        DNLog("err for encode image to video: the job cannot be written to %s", jobPath.c_str());
        FileManager::removeItem(jobPath);
        return;
    }

    auto task = std::make_shared<platform::Task>();
    task->setLaunchPath(program);
    task->setArguments({jobPath});
    // The handler holds a bare pointer to the engine. Error output is only logged; normal lines
    // get their newline back, because the parser keeps text without one waiting.
    task->setOutputLineHandler([this](const std::string& line, bool isError) {
        if (isError)
            DNLogRaw("%s\n", line.c_str());
        else
            onQVPlayerOutputChanged(line + "\n");
    });
    bool launched = false;
    {
        // Launching under the lock: a stop either comes before (and nothing starts) or finds the
        // process to end.
        std::lock_guard lock(lock_);
        if (!isStoped) {
            launched = task->launch();
            if (launched) currentTask = task;
        }
    }
    // An early stop also leaves launched false, so a message is logged only when the launch left
    // an error text.
    if (!launched && !task->launchError().empty())
        DNLog("err for encode image to video: %s", task->launchError().c_str());
    // Waits without the lock: stopEncoding and the output handler both need it while the renderer
    // runs. The local pointer keeps the task alive even if a stop drops currentTask.
    if (launched) task->waitUntilExit();
    // Parses a last line that came without a newline, before the caller can ask for the movie's
    // path.
    onQVPlayerOutputEnded();
    {
        std::lock_guard lock(lock_);
        currentTask.reset();
    }
    FileManager::removeItem(jobPath);
}

void NXImageEngine::stopEncoding() {
    std::lock_guard lock(lock_);
    // Set even when nothing is running, so that a beginEncoding that has not launched yet starts
    // no process.
    isStoped = true;
    if (currentTask) {
        currentTask->terminate();
        currentTask.reset();
    }
}
