// The transfer thread of the network layer: one libcurl multi handle serving every open read
// stream of the process. Other threads hand it work through a command list and wake it up; it
// runs libcurl's callbacks, which fill the streams' buffers and post events to their run loops.
// The thread is made on first use and lives until the process ends.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/net/HTTPReadStream.h"

namespace platform::net::detail {

class TransferEngine {
public:
    static TransferEngine& shared();

    // Starts the transfer of a configured easy handle.
    void start(std::shared_ptr<HTTPReadStream::Transfer> transfer);
    // Ends it (if it still runs) and frees its handle.
    void stop(std::shared_ptr<HTTPReadStream::Transfer> transfer);
    // Asks the thread to look again at whether a paused transfer may go on.
    void wake(std::shared_ptr<HTTPReadStream::Transfer> transfer);

    // True the first time an identifier is seen: its stream must not take an older connection.
    bool claimConnectionIdentifier(long identifier);

private:
    enum class Command { Start, Stop, Wake };

    TransferEngine();
    void post(Command command, std::shared_ptr<HTTPReadStream::Transfer> transfer);
    void run();
    void finish(CURL* easy, CURLcode result);

    // Made by the constructor; the transfer thread drives it, others only wake it up.
    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    std::vector<std::pair<Command, std::shared_ptr<HTTPReadStream::Transfer>>> commands_;  // by mutex_
    std::set<long> seenIdentifiers_;                                                       // by mutex_
    // Used on the transfer thread only.
    std::unordered_map<CURL*, std::shared_ptr<HTTPReadStream::Transfer>> running_;
};

}  // namespace platform::net::detail
