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
    // The layer reads ahead of its reader by a few of the reader's reads, within these bounds,
    // plus one receive piece: a reader that reads little at a time holds the sender back, while
    // one that takes large reads keeps the connection busy. Receiving pauses when the buffer
    // reaches the read-ahead and goes on below half of it.
    static constexpr std::size_t kMinReadAhead = 64u << 10;
    static constexpr std::size_t kMaxReadAhead = 2u << 20;
    static constexpr std::size_t kReadsAhead = 8;
    static constexpr long kReceivePiece = 64L << 10;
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

    // The transfer thread (libcurl's callbacks).
    std::vector<std::pair<std::string, std::string>> pendingFields;
    std::string pendingStatusLine;
    bool inMulti = false;
    // The proxy's answer to CONNECT when it asked for credentials: handed on as the response,
    // since answering the challenge is the owner's job.
    bool tunnelAnswered = false;
    std::shared_ptr<const HTTPMessage> proxyChallenge;

    // Shared by the owner and the transfer thread: from here on guarded by mutex.
    mutable std::mutex mutex;
    unsigned clientMask = 0;
    std::function<void(StreamEvent)> client;
    std::deque<std::vector<std::uint8_t>> chunks;
    std::size_t frontOffset = 0;
    std::size_t buffered = 0;
    std::size_t readAhead = kMinReadAhead;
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
    // Counted on the transfer thread, read by the owner.
    std::atomic<std::uint64_t> bodyBytesWritten{0};

    // libcurl callbacks (transfer thread).
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onWrite(char* data, size_t size, size_t count, void* self);
    static size_t onRead(char* buffer, size_t size, size_t count, void* self);
    // A complete head: the proxy's answer to CONNECT, or the response.
    void headComplete(std::shared_ptr<HTTPMessage> completed);
    void finished(CURLcode result);

    // Owner thread.
    bool configure();
    void deliver();
    void fillUpload();
    // Under mutex: queue a delivery if there is something to tell. Answers the loop to post to.
    std::optional<RunLoop> takeDeliveryLocked();
    std::optional<RunLoop> takeFillLocked();
    // Under mutex: whether a paused receiver may take more.
    bool mayReceiveLocked() const { return scheduled && !closed && buffered < readAhead / 2; }
};

}  // namespace platform::net
