// The entry point of capture.so, and the device lookups that its sessions make, answered by the
// program that loaded it.
#include "platform/capture/CaptureLibrary.h"
#include "platform/capture/DeviceFormats.h"
#include "platform/capture/MediaCaptureSession.h"

namespace platform::capture {

namespace {

const CaptureLibraryHost* host = nullptr;

std::shared_ptr<CaptureSession> createSession() {
    return media::CaptureSession::create();
}

}  // namespace

std::optional<CaptureDevice> deviceWithUniqueId(const std::string& uniqueId) {
    return host->deviceWithUniqueId(uniqueId);
}

std::optional<DeviceSource> sourceForDevice(const std::string& uniqueId) {
    return host->sourceForDevice(uniqueId);
}

}  // namespace platform::capture

extern "C" __attribute__((visibility("default"))) const platform::capture::CaptureLibraryInterface*
VantrelCaptureLibrary(const platform::capture::CaptureLibraryHost* loader) {
    using namespace platform::capture;
    static const CaptureLibraryInterface entryPoints{&createSession, &listedSoundInputs};
    host = loader;
    return &entryPoints;
}
