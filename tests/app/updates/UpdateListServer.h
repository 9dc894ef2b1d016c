// A one-thread HTTP server on 127.0.0.1 for the update tests: each path answers with the status
// and body given to it, or never answers at all; every request head is kept. It listens from
// construction to destruction, and connections left without an answer are closed at the end.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace updatetest {

class UpdateListServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        bool silent = false;  // accept, read the request, never answer
    };

    UpdateListServer();
    ~UpdateListServer();
    UpdateListServer(const UpdateListServer&) = delete;
    UpdateListServer& operator=(const UpdateListServer&) = delete;

    void set(const std::string& path, Reply reply);
    std::string url(const std::string& path) const;
    std::vector<std::string> requests() const;
    // An address on 127.0.0.1 where nothing listens.
    static std::string refusedURL(const std::string& path);

private:
    void serve();
    void answer(int connection);

    int port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;  // guarded by mutex_
    std::vector<std::string> requests_;     // guarded by mutex_
    std::vector<int> silent_;               // the serving thread's
    std::thread thread_;
};

// An update list as the maker publishes it.
std::string updateList(const std::string& version, const std::string& downloadURL);

}  // namespace updatetest
