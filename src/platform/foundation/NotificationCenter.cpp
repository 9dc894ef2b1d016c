#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

// One registration. The list holds it, and so does every post that is delivering to it, so the
// callback stays alive while it runs even if it is removed meanwhile.
struct Entry {
    // Set before the entry is listed and never changed after: any thread reads them.
    ObserverToken token = 0;
    std::string name;
    const void* sender = nullptr;
    std::function<void(const Notification&)> fn;

    std::mutex mutex;
    std::condition_variable idle;            // waited on with mutex held
    bool removed = false;                    // guarded by mutex
    std::vector<std::thread::id> runningOn;  // guarded by mutex; one element per call in progress

    bool matches(const Notification& n) const {
        return (name.empty() || name == n.name) && (sender == nullptr || sender == n.sender);
    }
};

// Marks a call in progress for the lifetime of the guard.
class CallGuard {
public:
    explicit CallGuard(Entry& e) : entry_(e) { entry_.runningOn.push_back(std::this_thread::get_id()); }
    ~CallGuard() {
        std::lock_guard lock(entry_.mutex);
        auto it = std::find(entry_.runningOn.begin(), entry_.runningOn.end(), std::this_thread::get_id());
        if (it != entry_.runningOn.end()) entry_.runningOn.erase(it);
        entry_.idle.notify_all();
    }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

private:
    Entry& entry_;
};

}  // namespace

struct NotificationCenter::State {
    std::mutex mutex;
    ObserverToken nextToken = 1;                  // guarded by mutex
    std::vector<std::shared_ptr<Entry>> entries;  // guarded by mutex
};

NotificationCenter::NotificationCenter() : state_(std::make_shared<State>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: objects with static storage may still remove their observers at exit.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

ObserverToken NotificationCenter::addObserver(std::string name, const void* sender,
                                              std::function<void(const Notification&)> fn) {
    if (!fn) return 0;
    auto entry = std::make_shared<Entry>();
    entry->name = std::move(name);
    entry->sender = sender;
    entry->fn = std::move(fn);
    std::lock_guard lock(state_->mutex);
    entry->token = state_->nextToken++;
    state_->entries.push_back(entry);
    return entry->token;
}

void NotificationCenter::removeObserver(ObserverToken token) {
    if (token == 0) return;
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(state_->mutex);
        auto& list = state_->entries;
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e->token == token; });
        if (it == list.end()) return;
        entry = *it;
        list.erase(it);
    }
    // Wait for calls running on other threads, so the caller may free what the callback uses.
    // Calls on this thread are the caller's own stack and cannot be waited for.
    const auto self = std::this_thread::get_id();
    std::unique_lock lock(entry->mutex);
    entry->removed = true;
    entry->idle.wait(lock, [&] {
        return std::all_of(entry->runningOn.begin(), entry->runningOn.end(),
                           [&](std::thread::id id) { return id == self; });
    });
}

void NotificationCenter::post(const Notification& n) {
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard lock(state_->mutex);
        for (const auto& e : state_->entries)
            if (e->matches(n)) targets.push_back(e);
    }
    for (const auto& e : targets) {
        std::unique_lock lock(e->mutex);
        if (e->removed) continue;
        CallGuard guard(*e);
        lock.unlock();
        e->fn(n);
    }
}

void NotificationCenter::post(std::string name, const void* sender, std::any object,
                              std::map<std::string, std::any> userInfo) {
    Notification n;
    n.name = std::move(name);
    n.sender = sender;
    n.object = std::move(object);
    n.userInfo = std::move(userInfo);
    post(n);
}

}  // namespace platform
