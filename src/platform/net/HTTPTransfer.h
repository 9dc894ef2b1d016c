// The state behind one HTTPReadStream, shared by the stream's owner thread and the transfer
// thread. Fields marked "owner" are used only on the thread that owns the stream, "curl" only on
// the transfer thread; the rest are guarded by `mutex`.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/HTTPReadStream.h"

namespace platform::net {

struct HTTPReadStream::Transfer : std::enable_shared_from_this<HTTPReadStream::Transfer> {
    // Receiving pauses above this many buffered bytes and goes on below the lower mark.
    static constexpr std::size_t kHighWater = 2u << 20;
    static constexpr std::size_t kLowWater = 1u << 20;
    static constexpr std::size_t kUploadChunk = 64u << 10;

    ~Transfer();

    // Configuration, owner, fixed at open().
    std::shared_ptr<const HTTPMessage> request;
    std::shared_ptr<InputStream> body;
    SSLSettings ssl;
    std::optional<ProxySetting> proxy;
    bool attemptPersistentConnection = true;
    std::optional<long> connectionIdentifier;

    // Owner.
    bool opened = false;

    // Made at open(), then used by the transfer thread; freed when the transfer is destroyed.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_slist* proxyHeaderList = nullptr;
    std::string combinedCertificateFile;
    char errorText[CURL_ERROR_SIZE] = {};

    // Curl.
    std::vector<std::pair<std::string, std::string>> pendingFields;
    std::string pendingStatusLine;
    bool inMulti = false;

    mutable std::mutex mutex;
    unsigned clientMask = 0;
    std::function<void(StreamEvent)> client;
    std::deque<std::vector<std::uint8_t>> chunks;
    std::size_t frontOffset = 0;
    std::size_t buffered = 0;
    std::uint64_t consumed = 0;
    std::shared_ptr<const HTTPMessage> head;
    bool done = false;
    std::optional<platform::Error> error;
    bool endReported = false;
    bool scheduled = false;
    std::optional<RunLoop> loop;
    bool eventPending = false;
    bool closed = false;
    bool receivePaused = false;
    bool sendPaused = false;
    bool wakeQueued = false;
    std::deque<std::uint8_t> upload;
    bool bodyEnded = false;
    bool bodyFailed = false;
    bool fillPending = false;
    std::atomic<std::uint64_t> bodyBytesWritten{0};

    // libcurl callbacks (transfer thread).
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onWrite(char* data, size_t size, size_t count, void* self);
    static size_t onRead(char* buffer, size_t size, size_t count, void* self);
    void finished(CURLcode result);

    // Owner thread.
    bool configure();
    void deliver();
    void fillUpload();
    // Under mutex: queue a delivery if there is something to tell. Answers the loop to post to.
    std::optional<RunLoop> takeDeliveryLocked();
    std::optional<RunLoop> takeFillLocked();
};

}  // namespace platform::net
