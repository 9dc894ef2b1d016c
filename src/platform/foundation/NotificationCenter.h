// platform::NotificationCenter: named, synchronous broadcast between parts of the program that do
// not know each other. Observers run on the posting thread, in the order they were added.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

struct Notification {
    std::string name;
    const void* sender = nullptr;
    std::any object;
    std::map<std::string, std::any> userInfo;
};

using ObserverToken = std::uint64_t;  // 0 = none

inline constexpr const char* ApplicationWillTerminateNotification = "ApplicationWillTerminate";

class NotificationCenter {
public:
    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // sender == nullptr observes every sender; an empty name observes every name.
    ObserverToken addObserver(std::string name, const void* sender,
                              std::function<void(const Notification&)> fn);
    // Once this returns, the observer is never called again (unless it is the caller's own
    // callback that is running right now on this thread).
    void removeObserver(ObserverToken token);

    void post(const Notification& n);
    void post(std::string name, const void* sender = nullptr, std::any object = {},
              std::map<std::string, std::any> userInfo = {});

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform
