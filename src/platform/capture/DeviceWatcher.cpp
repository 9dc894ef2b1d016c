/*
 * Watches a folder with inotify on a thread of its own and has the owner's handler called on the
 * main run loop when a video node changes there; test-source changes reach the same handler
 * without that thread. Both routes end in Shared::post, whose queued task holds only a weak
 * reference, so a task that outlives the watcher calls nothing. Destruction clears the handler,
 * then wakes and joins the thread, and closes the descriptors last.
 */
#include "platform/capture/DeviceWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace platform::capture {

// What the thread and the test-source registry share with the owner: the handler, until the
// owner goes.
struct DeviceWatcher::Shared {
    std::mutex mutex;
    std::function<void()> changed;

    void post(const std::shared_ptr<Shared>& self) {
        RunLoop::main().perform([weak = std::weak_ptr<Shared>(self)] {
            auto shared = weak.lock();
            if (!shared) return;
            std::function<void()> handler;
            {
                // The handler is copied out and called without the lock: if it destroyed the
                // watcher, the destructor would lock this same mutex again.
                std::lock_guard lock(shared->mutex);
                handler = shared->changed;
            }
            if (handler) handler();
        });
    }
};

namespace {

std::mutex& watchersMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::weak_ptr<DeviceWatcher::Shared>>& watchers() {
    static std::vector<std::weak_ptr<DeviceWatcher::Shared>> list;
    return list;
}

bool isVideoNode(const char* name) {
    return std::strncmp(name, "video", 5) == 0;
}

}  // namespace

void testSourcesChanged() {
    // Strong references are gathered under the registry lock and posted to after its release. The
    // destructor leaves its entry behind, so expired ones are swept here.
    std::vector<std::shared_ptr<DeviceWatcher::Shared>> live;
    {
        std::lock_guard lock(watchersMutex());
        auto& list = watchers();
        std::erase_if(list, [](const auto& weak) { return weak.expired(); });
        for (const auto& weak : list)
            if (auto shared = weak.lock()) live.push_back(shared);
    }
    for (const auto& shared : live) shared->post(shared);
}

DeviceWatcher::DeviceWatcher(std::function<void()> changed, const std::string& folder)
    : shared_(std::make_shared<Shared>()) {
    shared_->changed = std::move(changed);
    {
        std::lock_guard lock(watchersMutex());
        watchers().push_back(shared_);
    }
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ >= 0 &&
        inotify_add_watch(inotify_, folder.c_str(),
                          IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO) < 0) {
        ::close(inotify_);
        inotify_ = -1;
    }
    if (inotify_ < 0) return;
    wake_ = eventfd(0, EFD_CLOEXEC);
    // Started last, because run() reads both descriptors without a lock.
    thread_ = std::thread([this] { run(); });
}

DeviceWatcher::~DeviceWatcher() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->changed = nullptr;
    }
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        (void)!::write(wake_, &one, sizeof one);
        thread_.join();
    }
    if (wake_ >= 0) ::close(wake_);
    if (inotify_ >= 0) ::close(inotify_);
}

void DeviceWatcher::run() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        // One flag for the whole drain, so a burst of events posts once.
        bool camera = false;
        ssize_t length;
        while ((length = ::read(inotify_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len && isVideoNode(event->name)) camera = true;
                // Records vary in length: a 16-byte header and a padded name, so "video0" padded
                // to 16 bytes advances 32.
                at += sizeof(inotify_event) + event->len;
            }
        }
        if (camera) shared_->post(shared_);
    }
}

}  // namespace platform::capture
