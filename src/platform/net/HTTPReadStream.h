// platform::net::HTTPReadStream: sends one HTTP request message (with an optional body pulled from
// an input stream) and gives back the response head and the body bytes as they arrive.
//
// The stream does exactly one exchange: it does not follow redirects, decode content encodings,
// answer authentication challenges, retry or time out; its owner does those things. It sends
// the message's header fields as they stand and adds only what framing needs (Host, and the
// body length).
//
// Threads: make, configure, open, read and close the stream on one thread, the thread of the
// run loop it is scheduled on. The sockets are served by the layer's own transfer thread; events
// reach the client on the scheduled loop. While the stream is unscheduled no events are
// delivered and the socket is not read, so a reader that unschedules itself slows the sender
// down (the body waits in the network's buffers). While it is scheduled, the stream reads ahead
// of its reader by a few of the reader's reads (at least 64 KiB, at most 2 MiB).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Forward.h"
#include "platform/net/Stream.h"

namespace platform::net {

// Settings of the secure connection of an https stream.
struct SSLSettings {
    bool allowsExpiredCertificates = false;
    bool allowsAnyRoot = false;
    bool validatesCertificateChain = true;
    // False sends no server name and skips the host-name check.
    bool checksPeerName = true;
    // Client identity: a PEM certificate file and its PEM private key file (the key may be in
    // the certificate file), followed by further PEM certificate files sent with it.
    std::string clientCertificateFile;
    std::string clientKeyFile;
    std::vector<std::string> extraCertificateFiles;
};

enum class ProxyKind { HTTP, HTTPS, SOCKS };

struct ProxySetting {
    ProxyKind kind = ProxyKind::HTTP;
    std::string host;
    int port = 0;
};

class HTTPReadStream {
public:
    // A stream sending the message with no body.
    static std::shared_ptr<HTTPReadStream> createForHTTPRequest(std::shared_ptr<const HTTPMessage> request);
    // A stream whose body is read from the input stream while it is sent; the body length is the
    // message's "Content-Length" field, else the body goes out in chunks.
    static std::shared_ptr<HTTPReadStream> createForStreamedHTTPRequest(
        std::shared_ptr<const HTTPMessage> request, std::shared_ptr<InputStream> body);

    ~HTTPReadStream();
    HTTPReadStream(const HTTPReadStream&) = delete;
    HTTPReadStream& operator=(const HTTPReadStream&) = delete;

    // Settings; they take effect at open().
    void setSSLSettings(SSLSettings settings);
    void setProxy(std::optional<ProxySetting> proxy);
    void setAttemptPersistentConnection(bool attempt);
    // Streams that carry the same connection identifier may hand one kept-alive connection from
    // one to the next; a stream with an identifier not seen before opens a new connection.
    void setConnectionIdentifier(std::optional<long> identifier);
    std::optional<long> connectionIdentifier() const;

    // Registers the handler for the events in the mask (StreamEventHasBytesAvailable,
    // StreamEventErrorOccurred, StreamEventEndEncountered); nullptr removes it.
    bool setClient(unsigned eventMask, std::function<void(StreamEvent)> handler);
    void scheduleInRunLoop(RunLoop& loop);
    void unscheduleFromRunLoop();
    bool isScheduled() const;

    // Starts the exchange; false when it cannot be started at all. Connection failures arrive
    // later as an ErrorOccurred event.
    bool open();
    // Ends the exchange; no event is delivered after it.
    void close();

    bool hasBytesAvailable() const;
    // Body bytes (> 0), 0 when nothing is buffered now or the body has ended, -1 after an error.
    long read(std::uint8_t* buffer, std::size_t maxLength);

    // The response head once it is complete, else nullptr. Interim (1xx) heads are dropped.
    std::shared_ptr<const HTTPMessage> responseHeader() const;
    // Body bytes of the request handed to the network so far.
    std::uint64_t requestBodyBytesWritten() const;
    StreamStatus streamStatus() const;
    std::optional<platform::Error> streamError() const;

    struct Transfer;

private:
    explicit HTTPReadStream(std::shared_ptr<Transfer> transfer);

    std::shared_ptr<Transfer> transfer_;
};

}  // namespace platform::net
