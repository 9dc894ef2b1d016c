#include "platform/net/TransferEngine.h"

#include <thread>

#include "platform/net/CurlGlobal.h"
#include "platform/net/HTTPTransfer.h"

namespace platform::net::detail {

TransferEngine& TransferEngine::shared() {
    // Never destroyed: the thread serves streams until the process ends.
    static TransferEngine* engine = [] {
        auto* made = new TransferEngine();
        std::thread([made] { made->run(); }).detach();
        return made;
    }();
    return *engine;
}

TransferEngine::TransferEngine() {
    ensureCurlInitialized();
    multi_ = curl_multi_init();
}

void TransferEngine::start(std::shared_ptr<HTTPReadStream::Transfer> transfer) {
    post(Command::Start, std::move(transfer));
}

void TransferEngine::stop(std::shared_ptr<HTTPReadStream::Transfer> transfer) {
    post(Command::Stop, std::move(transfer));
}

void TransferEngine::wake(std::shared_ptr<HTTPReadStream::Transfer> transfer) {
    post(Command::Wake, std::move(transfer));
}

bool TransferEngine::claimConnectionIdentifier(long identifier) {
    std::lock_guard lock(mutex_);
    return seenIdentifiers_.insert(identifier).second;
}

void TransferEngine::post(Command command, std::shared_ptr<HTTPReadStream::Transfer> transfer) {
    {
        std::lock_guard lock(mutex_);
        commands_.emplace_back(command, std::move(transfer));
    }
    curl_multi_wakeup(multi_);
}

void TransferEngine::run() {
    for (;;) {
        std::vector<std::pair<Command, std::shared_ptr<HTTPReadStream::Transfer>>> commands;
        {
            std::lock_guard lock(mutex_);
            commands.swap(commands_);
        }
        for (auto& [command, transfer] : commands) {
            switch (command) {
                case Command::Start:
                    if (curl_multi_add_handle(multi_, transfer->easy) == CURLM_OK) {
                        transfer->inMulti = true;
                        running_[transfer->easy] = transfer;
                    } else {
                        transfer->finished(CURLE_FAILED_INIT);
                    }
                    break;
                case Command::Stop:
                    if (transfer->inMulti) {
                        curl_multi_remove_handle(multi_, transfer->easy);
                        transfer->inMulti = false;
                        running_.erase(transfer->easy);
                    }
                    break;
                case Command::Wake: {
                    if (!transfer->inMulti) {
                        std::lock_guard lock(transfer->mutex);
                        transfer->wakeQueued = false;
                        break;
                    }
                    int keepPaused = 0;
                    bool resume = false;
                    {
                        std::lock_guard lock(transfer->mutex);
                        transfer->wakeQueued = false;
                        const bool mayReceive = transfer->mayReceiveLocked();
                        const bool maySend =
                            transfer->scheduled && !transfer->closed &&
                            (!transfer->upload.empty() || transfer->bodyEnded || transfer->bodyFailed);
                        if (transfer->receivePaused && mayReceive) {
                            transfer->receivePaused = false;
                            resume = true;
                        }
                        if (transfer->sendPaused && maySend) {
                            transfer->sendPaused = false;
                            resume = true;
                        }
                        if (transfer->receivePaused) keepPaused |= CURLPAUSE_RECV;
                        if (transfer->sendPaused) keepPaused |= CURLPAUSE_SEND;
                    }
                    // Unpausing may call the write callback at once, which takes the lock itself.
                    if (resume) curl_easy_pause(transfer->easy, keepPaused);
                    break;
                }
            }
        }
        commands.clear();

        int stillRunning = 0;
        curl_multi_perform(multi_, &stillRunning);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
        }
        {
            std::lock_guard lock(mutex_);
            if (!commands_.empty()) continue;
        }
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
}

void TransferEngine::finish(CURL* easy, CURLcode result) {
    auto it = running_.find(easy);
    if (it == running_.end()) return;
    auto transfer = it->second;
    running_.erase(it);
    transfer->finished(result);  // reads the handle's facts before it leaves the multi handle
    curl_multi_remove_handle(multi_, easy);
    transfer->inMulti = false;
}

}  // namespace platform::net::detail
