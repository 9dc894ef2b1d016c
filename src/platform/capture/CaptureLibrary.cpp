/*
 * Loads the capture library on demand and hands out its function table. Callers go through
 * CaptureLibrary::shared().entryPoints(), as CaptureSession::create does, and the program passes
 * its own device lookups to the library in return.
 */
#include "platform/capture/CaptureLibrary.h"

#include <stdexcept>

#include "platform/capture/CaptureSession.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"

namespace platform::capture {

CaptureLibrary& CaptureLibrary::shared() {
    // Never destroyed: sessions made by the library may outlive every other static.
    static auto* library = new CaptureLibrary(
        FileManager::appendingPathComponent(Bundle::main().frameworksPath(), "capture.so"));
    return *library;
}

CaptureLibrary::CaptureLibrary(std::string path) : path_(std::move(path)) {}

const CaptureLibraryInterface& CaptureLibrary::entryPoints() {
    // The lock is held throughout the load, so threads that ask meanwhile wait for the one attempt
    // and share its outcome.
    std::lock_guard lock(mutex_);
    if (!loadTried_) {
        loadTried_ = true;
        // Static, so the pointer given to the library stays valid after this call returns.
        static const CaptureLibraryHost host{&deviceWithUniqueId, &sourceForDevice};
        library_ = DynamicLibrary(path_);
        auto entry =
            library_.isOpen() ? library_.function<CaptureLibraryEntry>(kCaptureLibraryEntryName) : nullptr;
        entryPoints_ = entry ? entry(&host) : nullptr;
        // Tells a library that loaded but returned no table from one that could not be opened or
        // lacks the symbol. The text is kept because later calls throw it again.
        if (!entryPoints_) loadError_ = entry ? "it gives no entry points" : library_.errorString();
    }
    if (!entryPoints_)
        throw std::runtime_error("The capture library " + path_ + " cannot be loaded: " + loadError_);
    return *entryPoints_;
}

// Throws like entryPoints() when the library cannot be loaded, so callers get no session in that
// case.
std::shared_ptr<CaptureSession> CaptureSession::create() {
    return CaptureLibrary::shared().entryPoints().createSession();
}

}  // namespace platform::capture
