// platform::InstanceChannel: keeps the program to one running copy per user. A launch either hands
// its files to the copy already listening on the user's local socket, or becomes that copy and
// listens there for the files of later launches.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class InstanceChannel {
public:
    using Receiver = std::function<void(std::vector<std::string> files)>;
    enum class Outcome {
        Listening,   // this is the running copy now
        HandedOver,  // a running copy took the files: this one should stop
        Alone,       // neither (reported on stderr): run without the channel
    };

    // "<runtime folder>/<name>-<uid>.socket".
    static std::string socketPathFor(const std::string& name);

    // `receiver` gets each list a later launch sends, in the order they come, on the thread that
    // calls start() (which must run an event loop when it listens).
    InstanceChannel(std::string socketPath, Receiver receiver);
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // Hands `files` to the copy that answers on the socket, waiting a few seconds at most for it
    // to confirm; when none answers, the socket file (left by a copy that crashed, if any) is
    // replaced and this one listens.
    Outcome start(const std::vector<std::string>& files);

private:
    struct Listener;
    std::string socketPath_;
    Receiver receiver_;
    std::unique_ptr<Listener> listener_;
};

}  // namespace platform
