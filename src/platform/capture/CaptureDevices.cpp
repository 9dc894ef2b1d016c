/*
 * Lists capture devices and translates their ids into what libavdevice needs to open them.
 * Generated test sources live in one registry guarded by registryMutex; cameras and soundInputs
 * put its entries before the real devices, which are looked up afresh on each call. The prefix of
 * a unique id carries the input format and the remainder the address, so sourceForDevice can work
 * from the id alone, after checking the registry.
 */
#include "platform/capture/CaptureDevices.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/capture/CaptureLibrary.h"
#include "platform/capture/DeviceFormats.h"
#include "platform/capture/DeviceWatcher.h"

namespace platform::capture {

namespace {

struct TestSource {
    CaptureDevice device;
    std::string graph;
};

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

// The reference is unguarded: callers hold registryMutex for as long as they use it.
std::vector<TestSource>& registry() {
    static std::vector<TestSource> sources;
    return sources;
}

// Returns copies, so the lock is released before the caller goes on to the slower device listing.
std::vector<CaptureDevice> registered(DeviceKind kind) {
    std::lock_guard lock(registryMutex());
    std::vector<CaptureDevice> devices;
    for (const auto& source : registry())
        if (source.device.kind == kind) devices.push_back(source.device);
    return devices;
}

constexpr const char* kCameraPrefix = "v4l2:";

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

std::vector<CaptureDevice> videoNodesIn(const std::string& folder) {
    std::vector<std::string> nodes;
    std::error_code ec;
    // With the error code passed in, a folder that cannot be read gives an empty list instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (startsWith(name, "video")) nodes.push_back(entry.path().string());
    }
    std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
        // Shorter paths sort first so that numbers keep their order: /dev/video2 comes before
        // /dev/video10, which plain text order would reverse.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::vector<CaptureDevice> devices;
    for (const auto& node : nodes) {
        const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        v4l2_capability caps{};
        const bool answered = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
        ::close(fd);
        if (!answered) continue;
        // A driver can serve several nodes, and capabilities then describes the device as a whole.
        // device_caps, valid only when the flag is set, describes this node, so a metadata node
        // beside a camera's picture node is left out.
        const unsigned own =
            (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
        if (!(own & V4L2_CAP_VIDEO_CAPTURE)) continue;
        // The length is bounded by the field's size, so the read stays inside card even if no
        // terminating zero is found.
        std::string name(reinterpret_cast<const char*>(caps.card),
                         strnlen(reinterpret_cast<const char*>(caps.card), sizeof caps.card));
        if (name.empty()) name = node;
        devices.push_back({kCameraPrefix + node, name, DeviceKind::Camera});
    }
    return devices;
}

std::vector<CaptureDevice> cameras() {
    auto devices = registered(DeviceKind::Camera);
    for (auto& device : videoNodesIn("/dev")) devices.push_back(std::move(device));
    return devices;
}

std::vector<CaptureDevice> soundInputs() {
    auto devices = registered(DeviceKind::SoundInput);
    for (auto& device : CaptureLibrary::shared().entryPoints().listedSoundInputs())
        devices.push_back(std::move(device));
    return devices;
}

std::optional<CaptureDevice> deviceWithUniqueId(const std::string& uniqueId) {
    // Both lists are built before the first comparison, so looking up a camera also lists the
    // sound inputs, which loads the capture library and can throw if that fails.
    for (const auto& list : {cameras(), soundInputs()})
        for (const auto& device : list)
            if (device.uniqueId == uniqueId) return device;
    return std::nullopt;
}

// Apart from test sources, the id is not checked against the devices present: an unplugged
// camera's id still gives a source, and the failure shows up on opening.
std::optional<DeviceSource> sourceForDevice(const std::string& uniqueId) {
    {
        std::lock_guard lock(registryMutex());
        for (const auto& source : registry()) {
            if (source.device.uniqueId != uniqueId) continue;
            // lavfi generates frames as fast as they are read; the realtime filter, or arealtime
            // for sound, holds them to their timestamps. A graph "sine=440" opens as
            // "sine=440,arealtime".
            const char* pace = source.device.kind == DeviceKind::Camera ? ",realtime" : ",arealtime";
            return DeviceSource{"lavfi", source.graph + pace, {}};
        }
    }
    // The number cut off must equal the prefix's length: "v4l2:/dev/video0" without its first 5
    // characters is "/dev/video0". The same holds for the two prefixes below.
    if (startsWith(uniqueId, kCameraPrefix)) return DeviceSource{"v4l2", uniqueId.substr(5), {}};
    if (startsWith(uniqueId, kPulsePrefix))
        return DeviceSource{"pulse", uniqueId.substr(6), {{"fragment_size", "4096"}}};
    if (startsWith(uniqueId, kAlsaPrefix)) return DeviceSource{"alsa", uniqueId.substr(5), {}};
    return std::nullopt;
}

void registerTestSource(DeviceKind kind, const std::string& uniqueId, const std::string& name,
                        const std::string& graph) {
    std::lock_guard lock(registryMutex());
    auto& sources = registry();
    // The id alone decides, so an entry of the other kind is replaced too, and the new one goes to
    // the end of the list.
    std::erase_if(sources, [&](const TestSource& s) { return s.device.uniqueId == uniqueId; });
    sources.push_back({{uniqueId, name, kind}, graph});
    testSourcesChanged();
}

void unregisterTestSource(const std::string& uniqueId) {
    std::lock_guard lock(registryMutex());
    std::erase_if(registry(), [&](const TestSource& s) { return s.device.uniqueId == uniqueId; });
    testSourcesChanged();
}

void registerTestSourcesFromEnvironment() {
    const struct {
        const char* variable;
        DeviceKind kind;
        const char* uniqueId;
        const char* name;
    } sources[] = {{"VANTREL_TEST_CAMERA", DeviceKind::Camera, "test:camera", "Test Camera"},
                   {"VANTREL_TEST_SOUND_INPUT", DeviceKind::SoundInput, "test:sound", "Test Sound Input"}};
    for (const auto& source : sources) {
        const char* graph = std::getenv(source.variable);
        // An empty variable counts as unset, so no source with an empty graph is registered.
        if (graph && *graph) registerTestSource(source.kind, source.uniqueId, source.name, graph);
    }
}

}  // namespace platform::capture
