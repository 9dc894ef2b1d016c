#include "model/DNGeneralEngineMediaInfo.h"

#include <dlfcn.h>

#include <memory>

#include "Utilities/DNLogger.h"
#include "dazuruziv.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"

DNGeneralEngineMediaInfo& DNGeneralEngineMediaInfo::shared() {
    static auto* engine = new DNGeneralEngineMediaInfo(platform::FileManager::appendingPathComponent(
        platform::Bundle::main().frameworksPath(), "dazuruziv.so"));
    return *engine;
}

DNGeneralEngineMediaInfo::DNGeneralEngineMediaInfo(std::string libraryPath)
    : libraryPath_(std::move(libraryPath)) {}

DNGeneralEngineMediaInfo::~DNGeneralEngineMediaInfo() {
    if (module_) dlclose(module_);
}

bool DNGeneralEngineMediaInfo::loadLocked() {
    if (loadTried_) return interface_ != nullptr;
    loadTried_ = true;
    module_ = dlopen(libraryPath_.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module_) {
        const char* error = dlerror();
        DNLog("%s", error ? error : libraryPath_.c_str());
        return false;
    }
    auto getInterface = reinterpret_cast<DNGetDAZuruzivFunction>(dlsym(module_, "GetDAZuruziv"));
    const DNDAZuruzivInterface* table = getInterface ? getInterface() : nullptr;
    if (!table || !table->mediaInfo) {
        DNLog("%s: no engine entry points", libraryPath_.c_str());
        dlclose(module_);
        module_ = nullptr;
        return false;
    }
    interface_ = table;
    return true;
}

std::optional<DNEngineStreamCounts> DNGeneralEngineMediaInfo::streamCounts(const std::string& path) {
    std::lock_guard guard(lock_);
    if (!loadLocked()) return std::nullopt;
    auto* table = static_cast<const DNDAZuruzivInterface*>(interface_);
    auto record = std::make_unique<DNAVMediaInfo>();
    if (table->mediaInfo(path.c_str(), record.get()) != 0) return std::nullopt;
    return DNEngineStreamCounts{record->videoStreams, record->audioStreams};
}
