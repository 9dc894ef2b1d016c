// platform::capture devices: the cameras (V4L2 /dev/video* nodes that capture pictures, named by
// their drivers) and the sound inputs (the sound server's sources, its monitors of the outputs
// among them, else the ALSA capture devices) a recording can use, and where each one is opened.
// A test source (a generated pattern, a tone) can be registered as a camera or a sound input and
// is listed and opened like a device. Safe on any thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::capture {

enum class DeviceKind { Camera, SoundInput };

struct CaptureDevice {
    std::string uniqueId;
    std::string name;  // what a menu shows
    DeviceKind kind = DeviceKind::Camera;
    friend bool operator==(const CaptureDevice&, const CaptureDevice&) = default;
};

// How to open a device with libavdevice: the input format, its address and options.
struct DeviceSource {
    std::string format;
    std::string url;
    std::map<std::string, std::string> options;
};

// Registered test sources first, then the devices present now. The sound inputs are listed by the
// capture library, which soundInputs() loads (CaptureLibrary.h).
std::vector<CaptureDevice> cameras();
std::vector<CaptureDevice> soundInputs();
std::optional<CaptureDevice> deviceWithUniqueId(const std::string& uniqueId);
std::optional<DeviceSource> sourceForDevice(const std::string& uniqueId);

// Registers a generated source: `graph` is a libavfilter source description ("testsrc2=...",
// "sine=..."), paced to real time when opened. The same id replaces an earlier registration.
void registerTestSource(DeviceKind kind, const std::string& uniqueId, const std::string& name,
                        const std::string& graph);
void unregisterTestSource(const std::string& uniqueId);
// Registers the sources the environment names, for running the whole program without devices:
// VANTREL_TEST_CAMERA and VANTREL_TEST_SOUND_INPUT each hold a source description, listed as
// "Test Camera" and "Test Sound Input". Nothing when they are unset or empty.
void registerTestSourcesFromEnvironment();

// The camera nodes under `folder` (normally /dev) that capture pictures, in node order; what the
// camera list and the hot-plug watcher read.
std::vector<CaptureDevice> videoNodesIn(const std::string& folder);

}  // namespace platform::capture
