// A plain HTTP server on 127.0.0.1 for the download benchmarks: it accepts connections on a thread
// of its own, reads each request's head and hands the connection to `answer`, each on a thread
// that it joins before it goes.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class LoopbackServer {
public:
    // Writes the reply to `client`; the server closes it after.
    using Answer = std::function<void(int client, const std::string& head)>;

    explicit LoopbackServer(Answer answer);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // "http://127.0.0.1:PORT" followed by `path`.
    std::string url(const std::string& path) const;

private:
    void serve();

    Answer answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex answersLock_;
    std::vector<std::thread> answers_;
    std::thread thread_;
};

// Writes all of `bytes` to `client`; false once the peer stops taking them.
bool writeAll(int client, const char* bytes, std::size_t size);

}  // namespace bench
