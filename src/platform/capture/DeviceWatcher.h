// platform::capture::DeviceWatcher: tells its owner when the cameras may have changed: a video
// node appearing, going or changing its permissions in the device folder (normally /dev), or a
// test source registered or removed. The handler runs on the main thread, some time after the
// change; it reads the lists again itself. Make and destroy it on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform::capture {

class DeviceWatcher {
public:
    explicit DeviceWatcher(std::function<void()> changed, const std::string& folder = "/dev");
    // Once this returns the handler is not called again.
    ~DeviceWatcher();
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

    // Whether the device folder is being watched (the test sources are watched either way).
    bool watchesFolder() const { return inotify_ >= 0; }

    struct Shared;

private:
    void run();

    std::shared_ptr<Shared> shared_;
    int inotify_ = -1;
    int wake_ = -1;  // an eventfd that ends the thread
    std::thread thread_;
};

// Tells every watcher that the test sources changed (CaptureDevices calls it).
void testSourcesChanged();

}  // namespace platform::capture
