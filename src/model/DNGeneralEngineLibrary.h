// The general converter engine library (Contents/fws/dazuruziv.so) and its table of entry points.
// The process loads it once, through shared(), and keeps it to the end: the media model asks it
// for stream counts and the conversion adapter runs its conversions and one-shot jobs on it.
// The first request loads it; a load that failed is not tried again, since only a broken
// installation makes it fail. Any thread may ask.
#pragma once

#include <mutex>
#include <string>

#include "dazuruziv.h"
#include "platform/foundation/DynamicLibrary.h"

class DNGeneralEngineLibrary {
public:
    // The engine in the bundle's frameworks folder.
    static DNGeneralEngineLibrary& shared();
    static std::string bundledLibraryPath();

    explicit DNGeneralEngineLibrary(std::string libraryPath);
    DNGeneralEngineLibrary(const DNGeneralEngineLibrary&) = delete;
    DNGeneralEngineLibrary& operator=(const DNGeneralEngineLibrary&) = delete;

    // The engine's table of entry points; null when the library is missing, cannot be loaded or
    // gives no table. Each caller checks the entry points it needs, since a stand-in may leave
    // some out.
    const DNDAZuruzivInterface* engine();
    const std::string& libraryPath() const { return libraryPath_; }
    // Why engine() answers null; empty before the first request and after a successful load.
    std::string loadError();

private:
    void loadLocked();

    std::mutex lock_;
    const std::string libraryPath_;
    platform::DynamicLibrary library_;
    const DNDAZuruzivInterface* engine_ = nullptr;
    std::string loadError_;
    bool loadTried_ = false;
};
