/*
 * Runs one HTTP exchange through libcurl and presents it as a stream whose events arrive on the
 * owner's run loop. On the transfer thread, libcurl's callbacks queue received bytes and take
 * upload bytes; on the run loop, deliver notifies the client and fillUpload reads the request
 * body. Both sides meet in Transfer under its mutex, and libcurl is paused when a side cannot go
 * on and woken through TransferEngine. The TLS, proxy and connection settings take effect in open,
 * so they have to be set before it.
 */
#include "platform/net/HTTPReadStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include <unistd.h>

#include "platform/foundation/ASCIICase.h"
#include "platform/foundation/TemporaryFiles.h"
#include "platform/net/CurlGlobal.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/HTTPTransfer.h"
#include "platform/net/NetError.h"
#include "platform/net/TransferEngine.h"

namespace platform::net {

using detail::TransferEngine;

namespace {

// The result is a view into the caller's text and lives no longer than that. Line ends are cut at
// the back only; text made up of blanks alone gives an empty view.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

bool contains(std::string_view haystack, std::string_view needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), [](char a, char b) {
               return lowercaseASCII(a) == lowercaseASCII(b);
           }) != haystack.end();
}

// libcurl reports failed verification under one code, so the cause is read from the message text
// and the first match wins. "certificate has expired" gives TLSCertificateExpired; a text that
// matches nothing keeps TLSNoRootCertificate.
platform::Error tlsVerificationError(std::string_view text) {
    long code = TLSNoRootCertificate;
    if (contains(text, "expired")) {
        code = TLSCertificateExpired;
    } else if (contains(text, "not yet") || contains(text, "not activated")) {
        code = TLSCertificateNotYetValid;
    } else if (contains(text, "does not match") || contains(text, "host name")) {
        code = TLSCertificateChainInvalid;
    }
    return makeError(TLSErrorDomain, code, std::string(text));
}

platform::Error errorForResult(CURLcode result, long osErrno, const char* detailText) {
    // The transfer's error buffer is more exact but may be empty; libcurl's general text for the
    // code then stands in.
    const std::string text = detailText && *detailText ? detailText : curl_easy_strerror(result);
    switch (result) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return makeError(NetworkErrorDomain, NetworkCannotFindHost, text);
        case CURLE_COULDNT_CONNECT:
            // A known system error, such as ECONNREFUSED, is passed on in the POSIX domain;
            // without one the general network code is used.
            if (osErrno > 0) return makeError(POSIXErrorDomain, osErrno, text);
            return makeError(NetworkErrorDomain, NetworkCannotConnectToHost, text);
        case CURLE_SEND_ERROR:
            // EPIPE keeps its own code, so a caller can tell a peer that closed during sending
            // from other lost connections.
            if (osErrno == EPIPE) return makeError(POSIXErrorDomain, EPIPE, text);
            return makeError(NetworkErrorDomain, NetworkConnectionLost, text);
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return makeError(NetworkErrorDomain, NetworkConnectionLost, text);
        case CURLE_PEER_FAILED_VERIFICATION:
            return tlsVerificationError(text);
        case CURLE_SSL_CONNECT_ERROR:
            return makeError(TLSErrorDomain, TLSHandshakeFailed, text);
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            return makeError(TLSErrorDomain, TLSBadCertificate, text);
        case CURLE_SSL_CIPHER:
            return makeError(TLSErrorDomain, TLSBadCipherSuite, text);
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
            return makeError(TLSErrorDomain, TLSProtocolError, text);
        case CURLE_OPERATION_TIMEDOUT:
            return makeError(NetworkErrorDomain, NetworkTimedOut, text);
        // A failed request body ends up here: onRead answers with CURL_READFUNC_ABORT, which
        // libcurl turns into CURLE_ABORTED_BY_CALLBACK.
        case CURLE_READ_ERROR:
        case CURLE_ABORTED_BY_CALLBACK:
            return makeError(NetworkErrorDomain, NetworkBodyStreamFailed, text);
        case CURLE_UNSUPPORTED_PROTOCOL:
            return makeError(NetworkErrorDomain, NetworkUnsupportedURL, text);
        case CURLE_URL_MALFORMAT:
            return makeError(NetworkErrorDomain, NetworkBadURL, text);
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
            return makeError(NetworkErrorDomain, NetworkBadServerResponse, text);
        case CURLE_PROXY:
            return makeError(NetworkErrorDomain, NetworkCannotConnectToHost, text);
        default:
            return makeError(NetworkErrorDomain, NetworkUnknown, text);
    }
}

bool isProxyOnlyHeader(std::string_view name) {
    // The length is capped at the name's own, so a short name such as "Host" is compared whole and
    // fails, while "Proxy-Authorization" matches on its first six characters.
    return equalsIgnoringCase(name.substr(0, std::min<std::size_t>(name.size(), 6)), "Proxy-");
}

// Concatenates the identity's certificate and the further certificates into one PEM file.
std::string combinedCertificates(const SSLSettings& ssl) {
    const std::string path = platform::makeUniqueTemporaryFile("client-chain-", ".pem");
    // An empty result makes configure fall back to the identity's certificate file alone.
    if (path.empty()) return {};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The identity's own certificate has to stand first: in a PEM chain file the TLS library takes
    // the first one as the client's and those after it as the chain.
    std::vector<std::string> files{ssl.clientCertificateFile};
    files.insert(files.end(), ssl.extraCertificateFiles.begin(), ssl.extraCertificateFiles.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        // The added line break keeps the END line of one file from running into the BEGIN line of
        // the next when a file lacks a final newline.
        if (in) out << in.rdbuf() << '\n';
    }
    return path;
}

}  // namespace

// ---- Transfer: transfer thread ----

HTTPReadStream::Transfer::~Transfer() {
    // The handle goes first, because it still points at the header lists, which libcurl does not
    // copy. The combined certificate file is removed once no handle can read it.
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
    if (proxyHeaderList) curl_slist_free_all(proxyHeaderList);
    if (!combinedCertificateFile.empty()) ::unlink(combinedCertificateFile.c_str());
}

// libcurl calls this once for each header line, including the blank one that closes a head. Lines
// gather in pendingStatusLine and pendingFields until that blank line turns them into a message.
// Any return other than the full length would abort the transfer, so lines that cannot be used are
// skipped and still counted as taken.
size_t HTTPReadStream::Transfer::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t length = size * count;
    // The data is not null-terminated, so its length has to come from the two counts.
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
        // A new head starts: any earlier one was interim (100 Continue) and is dropped.
        t->pendingStatusLine = std::string(line);
        t->pendingFields.clear();
        return length;
    }
    if (t->pendingStatusLine.empty()) return length;  // trailers after the head, or noise
    if (line.empty()) {
        auto head = HTTPMessage::createResponse(t->request->url());
        if (!head->setStatusLine(t->pendingStatusLine)) {
            // With the status line cleared, the lines that follow are ignored until another one
            // starting with "HTTP/" arrives.
            t->pendingStatusLine.clear();
            return length;
        }
        t->pendingStatusLine.clear();
        // An interim head is not published. For a 100 followed by a 200, only the 200 reaches
        // headComplete, and the fields gathered for the 100 are cleared when the second status
        // line comes in.
        if (head->statusCode() >= 100 && head->statusCode() < 200) return length;
        for (auto& [name, value] : t->pendingFields) head->addHeaderFieldValue(name, value);
        t->pendingFields.clear();
        head->setHeaderComplete(true);
        t->headComplete(std::move(head));
        return length;
    }
    // A line that starts with a blank continues the field before it: "X-A: one" followed by a tab
    // and "two" gives the value "one two".
    if ((line.front() == ' ' || line.front() == '\t') && !t->pendingFields.empty()) {
        t->pendingFields.back().second.append(" ").append(trimmed(line));
        return length;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return length;
    t->pendingFields.emplace_back(std::string(trimmed(line.substr(0, colon))),
                                  std::string(trimmed(line.substr(colon + 1))));
    return length;
}

// Decides whose head this is. For HTTPS through an HTTP proxy the first head answers the CONNECT
// and must not pass for the server's: after a CONNECT answered with 200 and a server answer of
// 404, only the 404 is published. A 407 is set aside for finished, as no server head will follow
// it.
void HTTPReadStream::Transfer::headComplete(std::shared_ptr<HTTPMessage> completed) {
    if (!tunnelAnswered) {
        // libcurl knows the answer to its CONNECT once that head is read; a transfer without a new
        // tunnel has none, and its first head is the server's.
        long connectCode = 0;
        curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        if (connectCode != 0) {
            tunnelAnswered = true;
            if (completed->statusCode() == 407) proxyChallenge = std::move(completed);
            return;
        }
    }
    // The lock is needed because the owner may call responseHeader while the head is being
    // replaced.
    std::lock_guard lock(mutex);
    head = std::move(completed);
}

// Takes one piece of the response body or pauses the transfer. On a pause libcurl keeps the piece
// and offers it again later, so nothing may be stored before that decision.
size_t HTTPReadStream::Transfer::onWrite(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t length = size * count;
    std::optional<RunLoop> post;
    {
        std::lock_guard lock(t->mutex);
        // A count short of the piece's length makes libcurl give up the transfer.
        if (t->closed) return 0;
        // The limit is tested before the piece is added, so buffered may pass readAhead by up to
        // one piece.
        if (!t->scheduled || t->buffered >= t->readAhead) {
            t->receivePaused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        t->chunks.emplace_back(reinterpret_cast<std::uint8_t*>(data),
                               reinterpret_cast<std::uint8_t*>(data) + length);
        t->buffered += length;
        post = t->takeDeliveryLocked();
    }
    // Posted after the lock is released, so the run loop is not entered with the mutex held. The
    // weak pointer lets a queued call lapse once the transfer is gone.
    if (post)
        post->perform([weak = t->weak_from_this()] {
            if (auto transfer = weak.lock()) transfer->deliver();
        });
    return length;
}

// Hands libcurl the next upload bytes without waiting for the body. It answers with a count of
// bytes, with 0 once the body has ended and everything is sent, with a pause when there is nothing
// to give yet, or with an abort.
size_t HTTPReadStream::Transfer::onRead(char* buffer, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t capacity = size * count;
    std::optional<RunLoop> fill;
    size_t given = 0;
    {
        std::lock_guard lock(t->mutex);
        if (t->closed || t->bodyFailed) return CURL_READFUNC_ABORT;
        if (!t->upload.empty() && t->scheduled) {
            given = std::min(capacity, t->upload.size());
            std::copy_n(t->upload.begin(), given, buffer);
            t->upload.erase(t->upload.begin(), t->upload.begin() + static_cast<std::ptrdiff_t>(given));
            t->bodyBytesWritten += given;
            // Asks for more while some bytes are still left, so that the body source can keep
            // ahead of the network.
            if (t->upload.size() < kUploadChunk) fill = t->takeFillLocked();
        } else if (t->upload.empty() && t->bodyEnded) {
            return 0;
        } else {
            // Set under the same lock as the fill request, so the fillUpload that follows sees it
            // and wakes the transfer.
            t->sendPaused = true;
            fill = t->takeFillLocked();
        }
    }
    if (fill)
        fill->perform([weak = t->weak_from_this()] {
            if (auto transfer = weak.lock()) transfer->fillUpload();
        });
    // Zero would tell libcurl that the body is over, so having no bytes for now must be reported
    // as a pause.
    return given > 0 ? given : CURL_READFUNC_PAUSE;
}

void HTTPReadStream::Transfer::finished(CURLcode result) {
    std::optional<platform::Error> failure;
    // When the proxy refuses the tunnel with a 407, libcurl reports a failure, but the caller
    // needs the challenge to answer it. The proxy's head becomes the response and no error is set,
    // so the stream ends normally.
    if (result != CURLE_OK && proxyChallenge) {
        std::lock_guard lock(mutex);
        head = proxyChallenge;
    } else if (result != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
        failure = errorForResult(result, osErrno, errorText);
    }
    std::optional<RunLoop> post;
    {
        // done and error change under one lock, so streamStatus cannot see a finished transfer
        // whose error is still to come.
        std::lock_guard lock(mutex);
        done = true;
        error = std::move(failure);
        post = takeDeliveryLocked();
    }
    if (post)
        post->perform([weak = weak_from_this()] {
            if (auto transfer = weak.lock()) transfer->deliver();
        });
}

// ---- Transfer: owner thread ----

std::optional<RunLoop> HTTPReadStream::Transfer::takeDeliveryLocked() {
    // The caller must hold the mutex. eventPending allows one queued deliver at a time, however
    // many pieces arrive before it runs.
    if (closed || !scheduled || eventPending || !loop) return std::nullopt;
    // There is something to tell only when bytes wait or when the end has not been reported yet.
    if (buffered == 0 && !(done && !endReported)) return std::nullopt;
    eventPending = true;
    return loop;
}

std::optional<RunLoop> HTTPReadStream::Transfer::takeFillLocked() {
    // The caller must hold the mutex here too. No fill is handed out without a body, after its end
    // or failure, or while another is queued.
    if (!body || closed || !scheduled || fillPending || bodyEnded || bodyFailed || !loop) return std::nullopt;
    fillPending = true;
    return loop;
}

// Runs on the owner's loop, tells the client about one event, and queues itself again if there is
// more to tell.
void HTTPReadStream::Transfer::deliver() {
    StreamEvent event = StreamEventNone;
    std::function<void(StreamEvent)> handler;
    std::uint64_t consumedBefore = 0;
    {
        std::lock_guard lock(mutex);
        // Cleared before the handler runs, so bytes arriving in the meantime can queue the next
        // event.
        eventPending = false;
        if (closed || !scheduled) return;
        // Waiting bytes come before the end or an error, so the client can read all that was
        // received before it learns how the transfer finished.
        if (buffered > 0) {
            event = StreamEventHasBytesAvailable;
        } else if (done && !endReported) {
            endReported = true;
            event = error ? StreamEventErrorOccurred : StreamEventEndEncountered;
        }
        // Shows afterwards whether the handler read anything. With 10 bytes waiting and 4 read,
        // consumed has moved and another event follows; with none read, repeating the event would
        // only spin the loop.
        consumedBefore = consumed;
        // A copy: the handler may replace or remove itself, or the stream be closed meanwhile.
        if (event != StreamEventNone && (clientMask & event)) handler = client;
    }
    // Called with the mutex free, because the handler will usually call read or close, and both
    // lock it.
    if (handler) handler(event);
    std::optional<RunLoop> post;
    {
        std::lock_guard lock(mutex);
        // Tell again while the reader makes progress; new bytes from the network tell anyway.
        if (buffered > 0 && consumed == consumedBefore) return;
        // Once the handler has emptied the buffer of a finished transfer, this queues the separate
        // event for the end or the error.
        post = takeDeliveryLocked();
    }
    if (post)
        post->perform([weak = weak_from_this()] {
            if (auto transfer = weak.lock()) transfer->deliver();
        });
}

// Moves up to one chunk from the body stream into upload, on the owner's loop, and wakes libcurl
// if it was waiting for it.
void HTTPReadStream::Transfer::fillUpload() {
    {
        std::lock_guard lock(mutex);
        fillPending = false;
        if (closed || !scheduled || bodyEnded || bodyFailed || upload.size() >= kUploadChunk) return;
    }
    std::vector<std::uint8_t> piece(kUploadChunk);
    // Read without the lock, so that a slow source does not hold up the transfer thread, which may
    // go on sending from upload.
    const long n = body->read(piece.data(), piece.size());
    bool wake = false;
    std::optional<RunLoop> again;
    {
        std::lock_guard lock(mutex);
        // Checked again, since the stream may have been closed while the lock was free.
        if (closed) return;
        // More than 0 is data and less than 0 a failure. Zero is ambiguous, so the body's status
        // decides between nothing yet and the end.
        if (n > 0) {
            upload.insert(upload.end(), piece.begin(), piece.begin() + n);
        } else if (n < 0) {
            bodyFailed = true;
        } else if (body->streamStatus() == StreamStatus::Open ||
                   body->streamStatus() == StreamStatus::Reading) {
            // A source with nothing yet: look again soon.
            if (!fillPending && loop) {
                // Holds the fill slot during the delay, so that onRead does not queue a second
                // fill beside this one.
                fillPending = true;
                again = loop;
            }
        } else {
            bodyEnded = true;
        }
        // The wake is needed after an end or a failure as well: only when libcurl calls onRead
        // again can it learn of either. wakeQueued keeps several reasons from queuing several
        // wakes.
        wake = sendPaused && !wakeQueued;
        if (wake) wakeQueued = true;
    }
    if (again) {
        again->performAfterDelay(0.01, [weak = weak_from_this()] {
            if (auto transfer = weak.lock()) transfer->fillUpload();
        });
    }
    if (wake) TransferEngine::shared().wake(shared_from_this());
}

// Translates the request and the settings into a libcurl handle. open calls it before the engine
// gets the transfer, so the callbacks are not running yet.
bool HTTPReadStream::Transfer::configure() {
    detail::ensureCurlInitialized();
    easy = curl_easy_init();
    if (!easy) return false;
    const URL& url = request->url();
    const bool https = url.scheme() == "https";
    // libcurl copies string options, so temporaries will do here. The error buffer, the header
    // lists and this pointer are not copied and have to outlive the handle, which is why they
    // belong to the Transfer.
    curl_easy_setopt(easy, CURLOPT_URL, url.absoluteString().c_str());
    // createRequest lets "file" addresses through; libcurl refuses them because of this list, and
    // the error becomes NetworkUnsupportedURL.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals, which would affect the whole process and not just this
    // thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A redirect reaches the caller as an ordinary response with its 3xx head.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // The body is delivered as it was sent, so it still agrees with the Content-Encoding and
    // Content-Length fields of the head.
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(
        easy, CURLOPT_HTTP_VERSION,
        request->version() == HTTPVersion::HTTP1_0 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceivePiece);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);

    const std::string& method = request->method();
    // Stays empty when the field is missing or is not a number. The size is then given as -1,
    // unknown, and libcurl sends the body chunked under HTTP/1.1.
    std::optional<long long> bodyLength;
    if (auto length = request->headerFieldValue("Content-Length")) {
        try {
            bodyLength = std::stoll(*length);
        } catch (...) {
        }
    }
    // Without NOBODY libcurl would wait for a body that the answer to a HEAD does not carry. This
    // case comes first, so a HEAD sends no body even if one was given.
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (body) {
        // POST mode is what makes libcurl send a body through onRead; for another method, such as
        // PUT, only the word in the request line is exchanged.
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::onRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyLength.value_or(-1)));
    } else if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    // The message's fields go out as they stand; libcurl's own defaults are blanked.
    const bool tunnel = proxy && https;
    bool hasAccept = false, hasExpect = false, hasContentType = false;
    for (const auto& [name, value] : request->headerFields().fields()) {
        // libcurl writes this field itself from the size set above, so passing it on would send it
        // twice.
        if (body && equalsIgnoringCase(name, "Content-Length")) continue;
        if (equalsIgnoringCase(name, "Accept")) hasAccept = true;
        if (equalsIgnoringCase(name, "Expect")) hasExpect = true;
        if (equalsIgnoringCase(name, "Content-Type")) hasContentType = true;
        // To libcurl "Name:" means leave the field out, while "Name;" sends it with an empty
        // value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        // Inside a tunnel the server would see the proxy's credentials, so these fields go with
        // the CONNECT only. Without a tunnel the proxy reads the request itself and they stay in
        // the main list.
        if (tunnel && isProxyOnlyHeader(name)) {
            proxyHeaderList = curl_slist_append(proxyHeaderList, line.c_str());
        } else {
            headerList = curl_slist_append(headerList, line.c_str());
        }
    }
    if (!hasAccept) headerList = curl_slist_append(headerList, "Accept:");
    // Otherwise libcurl may add "Expect: 100-continue" to a request with a larger body and hold
    // the body back for the server's answer.
    if (!hasExpect) headerList = curl_slist_append(headerList, "Expect:");
    // POST mode would otherwise label the body as form data.
    if (body && !hasContentType) headerList = curl_slist_append(headerList, "Content-Type:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    if (tunnel) {
        // Stops libcurl from sending the main header list to the proxy along with the CONNECT.
        curl_easy_setopt(easy, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
        if (proxyHeaderList) curl_easy_setopt(easy, CURLOPT_PROXYHEADER, proxyHeaderList);
    }

    if (https) {
        const bool verifyPeer = ssl.validatesCertificateChain && !ssl.allowsAnyRoot;
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, verifyPeer ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, ssl.checksPeerName ? 2L : 0L);
        if (!ssl.clientCertificateFile.empty()) {
            if (!ssl.extraCertificateFiles.empty()) combinedCertificateFile = combinedCertificates(ssl);
            curl_easy_setopt(
                easy, CURLOPT_SSLCERT,
                (combinedCertificateFile.empty() ? ssl.clientCertificateFile : combinedCertificateFile)
                    .c_str());
            curl_easy_setopt(easy, CURLOPT_SSLCERTTYPE, "PEM");
            // With no separate key file, the certificate's PEM file is expected to hold the key
            // too.
            const std::string& key =
                ssl.clientKeyFile.empty() ? ssl.clientCertificateFile : ssl.clientKeyFile;
            curl_easy_setopt(easy, CURLOPT_SSLKEY, key.c_str());
        }
    }

    if (proxy && !proxy->host.empty() && proxy->port > 0) {
        // With socks5h the proxy resolves the host name, so no local lookup of the server is made.
        const std::string scheme = proxy->kind == ProxyKind::SOCKS ? "socks5h://" : "http://";
        // A colon in the host marks an IPv6 address, which needs brackets to stand apart from the
        // port: "::1" with port 1080 becomes "[::1]:1080".
        const bool ipv6 = proxy->host.find(':') != std::string::npos;
        const std::string address =
            scheme + (ipv6 ? "[" + proxy->host + "]" : proxy->host) + ":" + std::to_string(proxy->port);
        curl_easy_setopt(easy, CURLOPT_PROXY, address.c_str());
    } else {
        // An empty proxy keeps libcurl from reading the proxy variables itself: the caller chose.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }

    // Without persistence the connection is new and is closed after use. With persistence but no
    // identifier it is new but may be kept for later. With an identifier, the engine's answer
    // decides whether a kept connection may serve.
    if (!attemptPersistentConnection || !connectionIdentifier) {
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        if (!attemptPersistentConnection) curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    } else if (TransferEngine::shared().claimConnectionIdentifier(*connectionIdentifier)) {
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    }
    return true;
}

// ---- HTTPReadStream ----

HTTPReadStream::HTTPReadStream(std::shared_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}

HTTPReadStream::~HTTPReadStream() {
    close();
}

// Gives nullptr for a missing request and for a response message.
std::shared_ptr<HTTPReadStream> HTTPReadStream::createForHTTPRequest(
    std::shared_ptr<const HTTPMessage> request) {
    if (!request || !request->isRequest()) return nullptr;
    auto transfer = std::make_shared<Transfer>();
    transfer->request = std::move(request);
    return std::shared_ptr<HTTPReadStream>(new HTTPReadStream(std::move(transfer)));
}

std::shared_ptr<HTTPReadStream> HTTPReadStream::createForStreamedHTTPRequest(
    std::shared_ptr<const HTTPMessage> request, std::shared_ptr<InputStream> body) {
    auto stream = createForHTTPRequest(std::move(request));
    if (stream) stream->transfer_->body = std::move(body);
    return stream;
}

// This and the setters after it write without the mutex, so they belong on the owner's thread.
void HTTPReadStream::setSSLSettings(SSLSettings settings) {
    transfer_->ssl = std::move(settings);
}
void HTTPReadStream::setProxy(std::optional<ProxySetting> proxy) {
    transfer_->proxy = std::move(proxy);
}
void HTTPReadStream::setAttemptPersistentConnection(bool attempt) {
    transfer_->attemptPersistentConnection = attempt;
}
void HTTPReadStream::setConnectionIdentifier(std::optional<long> identifier) {
    transfer_->connectionIdentifier = identifier;
}
std::optional<long> HTTPReadStream::connectionIdentifier() const {
    return transfer_->connectionIdentifier;
}

bool HTTPReadStream::setClient(unsigned eventMask, std::function<void(StreamEvent)> handler) {
    std::function<void(StreamEvent)> old;
    {
        std::lock_guard lock(transfer_->mutex);
        // An empty handler clears the mask as well, so deliver has no event left to pass on.
        transfer_->clientMask = handler ? eventMask : 0;
        old = std::exchange(transfer_->client, std::move(handler));
    }
    return true;  // the old handler is released outside the lock
}

// Besides storing the loop, this restarts whatever stopped while the stream was unscheduled: an
// event not yet told, a body read, and a paused transfer.
void HTTPReadStream::scheduleInRunLoop(RunLoop& loop) {
    auto& t = *transfer_;
    std::optional<RunLoop> deliver, fill;
    bool wake = false;
    {
        std::lock_guard lock(t.mutex);
        if (t.closed) return;
        t.scheduled = true;
        t.loop = loop;
        deliver = t.takeDeliveryLocked();
        if (t.sendPaused) fill = t.takeFillLocked();
        // Before open the engine has not been given this transfer, so there is nothing to wake.
        wake = t.opened && (t.receivePaused || t.sendPaused) && !t.wakeQueued;
        if (wake) t.wakeQueued = true;
    }
    std::weak_ptr<Transfer> weak = transfer_;
    if (deliver)
        deliver->perform([weak] {
            if (auto transfer = weak.lock()) transfer->deliver();
        });
    if (fill)
        fill->perform([weak] {
            if (auto transfer = weak.lock()) transfer->fillUpload();
        });
    if (wake) TransferEngine::shared().wake(transfer_);
}

void HTTPReadStream::unscheduleFromRunLoop() {
    std::lock_guard lock(transfer_->mutex);
    // Calls already queued still run but return at once, and onWrite and onRead pause the transfer
    // until it is scheduled again.
    transfer_->scheduled = false;
}

bool HTTPReadStream::isScheduled() const {
    std::lock_guard lock(transfer_->mutex);
    return transfer_->scheduled;
}

// Works once per stream. The body is opened before the transfer starts, and opened is set only
// after both steps have succeeded, so after a failure close does not stop a transfer that was
// never started.
bool HTTPReadStream::open() {
    auto& t = *transfer_;
    if (t.opened) return false;
    {
        std::lock_guard lock(t.mutex);
        if (t.closed) return false;
    }
    if (!t.configure()) return false;
    if (t.body) {
        t.body->open();
        if (t.body->streamStatus() == StreamStatus::Error) return false;
    }
    t.opened = true;
    TransferEngine::shared().start(transfer_);
    return true;
}

void HTTPReadStream::close() {
    auto& t = *transfer_;
    {
        std::lock_guard lock(t.mutex);
        if (t.closed) return;
        // Set before anything is torn down, so callbacks on the other thread and calls queued on
        // the loop see it and back out. A second close returns above.
        t.closed = true;
        t.scheduled = false;
    }
    // Drops the handler and whatever it captured. setClient locks the mutex itself, so this stands
    // outside the block.
    setClient(0, nullptr);
    if (t.opened) TransferEngine::shared().stop(transfer_);
}

bool HTTPReadStream::hasBytesAvailable() const {
    std::lock_guard lock(transfer_->mutex);
    return transfer_->buffered > 0;
}

// Copies what is buffered and never waits. A result of 0 means either nothing yet or the end, and
// streamStatus tells which.
long HTTPReadStream::read(std::uint8_t* buffer, std::size_t maxLength) {
    auto& t = *transfer_;
    std::size_t copied = 0;
    bool wake = false;
    {
        std::lock_guard lock(t.mutex);
        while (copied < maxLength && !t.chunks.empty()) {
            auto& front = t.chunks.front();
            // One call may cross chunks: with chunks of 5 and 8 bytes and room for 10, it takes 5
            // and 5, and frontOffset stays at 5 for the next call.
            const std::size_t n = std::min(maxLength - copied, front.size() - t.frontOffset);
            std::memcpy(buffer + copied, front.data() + t.frontOffset, n);
            copied += n;
            t.frontOffset += n;
            if (t.frontOffset == front.size()) {
                t.chunks.pop_front();
                t.frontOffset = 0;
            }
        }
        t.buffered -= copied;
        t.consumed += copied;
        // The limit for onWrite follows the size of the caller's reads, so a reader with a large
        // buffer gets more data ahead, within fixed bounds.
        t.readAhead =
            std::clamp(maxLength * Transfer::kReadsAhead, Transfer::kMinReadAhead, Transfer::kMaxReadAhead);
        // Bytes copied in this call are returned first; the error shows only when there were none.
        if (copied == 0 && t.done && t.error) return -1;
        // Reading may have made room, so a paused transfer is resumed, with a single wake until
        // that one has been handled.
        if (t.receivePaused && t.mayReceiveLocked() && !t.wakeQueued) {
            t.wakeQueued = true;
            wake = true;
        }
    }
    if (wake) TransferEngine::shared().wake(transfer_);
    return static_cast<long>(copied);
}

std::shared_ptr<const HTTPMessage> HTTPReadStream::responseHeader() const {
    std::lock_guard lock(transfer_->mutex);
    // Null until a final head has arrived.
    return transfer_->head;
}

std::uint64_t HTTPReadStream::requestBodyBytesWritten() const {
    return transfer_->bodyBytesWritten.load();
}

StreamStatus HTTPReadStream::streamStatus() const {
    const auto& t = *transfer_;
    std::lock_guard lock(t.mutex);
    if (t.closed) return StreamStatus::Closed;
    if (!t.opened) return StreamStatus::NotOpen;
    // A finished transfer with bytes still buffered counts as open, so a reader that stops at
    // AtEnd or Error does not lose the rest.
    if (t.done && t.buffered == 0) return t.error ? StreamStatus::Error : StreamStatus::AtEnd;
    return StreamStatus::Open;
}

std::optional<platform::Error> HTTPReadStream::streamError() const {
    std::lock_guard lock(transfer_->mutex);
    // May be set before streamStatus says Error, since that waits for the buffer to empty.
    return transfer_->error;
}

}  // namespace platform::net
