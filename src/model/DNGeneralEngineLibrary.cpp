/*
 * Opens the engine's shared library on the first request and hands out its entry points from then
 * on. Each request takes the lock and passes through loadLocked(), which makes a single attempt.
 * That attempt ends either with a table and its library kept side by side, or with a null table
 * and a reason for loadError().
 */
#include "model/DNGeneralEngineLibrary.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"

DNGeneralEngineLibrary& DNGeneralEngineLibrary::shared() {
    // Never destroyed: conversions and inspections may still run while the process ends.
    static auto* library = new DNGeneralEngineLibrary(bundledLibraryPath());
    return *library;
}

std::string DNGeneralEngineLibrary::bundledLibraryPath() {
    return platform::FileManager::appendingPathComponent(platform::Bundle::main().frameworksPath(),
                                                         "dazuruziv.so");
}

DNGeneralEngineLibrary::DNGeneralEngineLibrary(std::string libraryPath)
    : libraryPath_(std::move(libraryPath)) {}

const DNDAZuruzivInterface* DNGeneralEngineLibrary::engine() {
    std::lock_guard guard(lock_);
    loadLocked();
    return engine_;
}

std::string DNGeneralEngineLibrary::loadError() {
    std::lock_guard guard(lock_);
    return loadError_;
}

void DNGeneralEngineLibrary::loadLocked() {
    if (loadTried_) return;
    // Set before the checks, so that an early return also uses up the one attempt.
    loadTried_ = true;
    if (!platform::FileManager::fileExists(libraryPath_)) {
        loadError_ = "the general converter engine is missing: " + libraryPath_;
        return;
    }
    platform::DynamicLibrary library(libraryPath_);
    if (!library.isOpen()) {
        loadError_ = library.errorString();
        return;
    }
    auto getInterface = library.function<DNGetDAZuruzivFunction>("GetDAZuruziv");
    const DNDAZuruzivInterface* table = getInterface != nullptr ? getInterface() : nullptr;
    if (table == nullptr) {
        loadError_ = libraryPath_ + ": the engine gives no entry points";
        return;
    }
    // The member takes over the library, since the table is used long after this local is gone.
    library_ = std::move(library);
    engine_ = table;
}
