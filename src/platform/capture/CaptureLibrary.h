// platform::capture::CaptureLibrary: the capture code that reads and writes media lives in
// capture.so in the bundle's fws folder, with FFmpeg's libraries, SDL2 and the sound server and
// device libraries they bring; the process loads it on first use (the first session, the first
// list of sound inputs) and keeps it to the end, so that a start that records nothing never loads
// them. Any thread may ask.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/CaptureDevices.h"
#include "platform/foundation/DynamicLibrary.h"

namespace platform::capture {

class CaptureSession;

// The library's entry points. Both sides are built from this tree together, so C++ types cross.
struct CaptureLibraryInterface {
    std::shared_ptr<CaptureSession> (*createSession)();
    std::vector<CaptureDevice> (*listedSoundInputs)();
};

// What the library asks of the program that loads it: devices are looked up in the program's one
// registry, which holds the test sources.
struct CaptureLibraryHost {
    std::optional<CaptureDevice> (*deviceWithUniqueId)(const std::string& uniqueId);
    std::optional<DeviceSource> (*sourceForDevice)(const std::string& uniqueId);
};

// The one symbol the library exports, of this type.
inline constexpr const char* kCaptureLibraryEntryName = "VantrelCaptureLibrary";
using CaptureLibraryEntry = const CaptureLibraryInterface* (*)(const CaptureLibraryHost* host);

class CaptureLibrary {
public:
    // capture.so of the main bundle.
    static CaptureLibrary& shared();

    explicit CaptureLibrary(std::string path);
    CaptureLibrary(const CaptureLibrary&) = delete;
    CaptureLibrary& operator=(const CaptureLibrary&) = delete;

    // Loads the library on the first call. Throws std::runtime_error naming the library and the
    // reason when it cannot be loaded (a broken installation); a failed load is not tried again.
    const CaptureLibraryInterface& entryPoints();
    const std::string& path() const { return path_; }

private:
    std::mutex mutex_;
    const std::string path_;
    DynamicLibrary library_;
    const CaptureLibraryInterface* entryPoints_ = nullptr;
    std::string loadError_;
    bool loadTried_ = false;
};

}  // namespace platform::capture
