// Starting a request: the operation entry points, building the message and its automatic
// headers, and opening the read stream on a (possibly kept-alive) connection.
#include <sys/utsname.h>

#include <fmt/format.h>

#include "Utilities/Utilities.h"
#include "http/NXHTTPInputStream.h"
#include "http/NXHTTPRequest.h"
#include "http/NXHTTPRequestState.h"
#include "http/NXStringEncoding.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Locale.h"
#include "platform/net/ProxySettings.h"

using platform::net::HTTPMessage;
using platform::net::HTTPReadStream;
using platform::net::StreamEvent;

namespace {

// The same mask is registered in scheduleReadStream and openReadStream, so a stream reports the
// same events whichever of the two registers its client last.
constexpr unsigned kStreamEvents = platform::net::StreamEventHasBytesAvailable |
                                   platform::net::StreamEventErrorOccurred |
                                   platform::net::StreamEventEndEncountered;

}  // namespace

// ---- Operation ----

void NXHTTPRequest::start() {
    // The flag is set before main is handed to the other thread, so the request already counts as
    // in progress while it waits there. The lambda holds a shared pointer, which keeps the request
    // alive until main has run.
    inProgress_ = true;
    auto self = shared_from_this();
    threadForRequest(self).perform([self] { self->main(); });
}

void NXHTTPRequest::startAsynchronous() {
    auto self = shared_from_this();
    // The queue counts a request as running until it is finished, as it does any operation.
    sharedQueue().addOperation([self] {
        // start only hands the work to another thread and returns, so without the wait the
        // operation would end at once and the queue would count a free place too early. The worker
        // thread stays blocked here until markAsFinished.
        self->start();
        self->waitUntilFinished();
    });
}

// Runs the whole request on the calling thread by turning that thread's own run loop until
// complete_ is set. The loop is recorded in requestThreadLoop_ before main, which would otherwise
// record the current loop itself. A request already cancelled or complete does no work.
void NXHTTPRequest::startSynchronous() {
    isSynchronous_ = true;
    runLoopMode_ = NXHTTPRequestRunLoopMode;
    inProgress_ = true;
    platform::RunLoop& loop = platform::RunLoop::current();
    requestThreadLoop_.set(loop);
    if (!isCancelled() && !complete_) {
        // Each runUntil call is given 3600 as its limit, and the outer while starts another if the
        // request is still not complete, so a long transfer is not cut off here.
        main();
        while (!complete_) loop.runUntil([this] { return complete_.load(); }, 3600);
    }
    inProgress_ = false;
}

// Blocks until markAsFinished has set finished_. The predicate makes this return at once when the
// request has already finished, and guards against spurious wake-ups.
void NXHTTPRequest::waitUntilFinished() {
    std::unique_lock lock(finishedMutex_);
    finishedCondition_.wait(lock, [this] { return finished_.load(); });
}

// Prepares the message and hands over to startRequest. The order is fixed: body, message, headers,
// cache, authorization, then the copy of the headers into the message. cancelledLock_ is held
// throughout, and buildRequestHeaders and startRequest take it again on the same thread, so it has
// to be a lock that one thread can take more than once.
void NXHTTPRequest::main() {
    std::unique_lock lock(cancelledLock_);
    if (!requestThreadLoop_.get()) requestThreadLoop_.set(platform::RunLoop::current());
    auto& state = NXHTTPRequestClassState();
    try {
        // An error set beforehand ends the request here directly. failWithError would not do,
        // because it returns early when an error is already present and would never reach
        // markAsFinished, leaving anyone in waitUntilFinished blocked.
        if (error()) {
            complete_ = true;
            markAsFinished();
            return;
        }
        complete_ = false;
        didUseCachedResponse_ = false;
        if (!url_.isValid()) {
            failWithError(state.unableToCreateRequestError);
            return;
        }
        const auto main = mainRequest();
        if (!main) {
            buildPostBody();
            if (error()) return;  // the body could not be prepared: nothing is sent
        }
        // Only GET uses the download cache. Dropping it here means that the lookup below finds
        // none for other methods.
        if (requestMethod_ != "GET") downloadCache_.reset();
        request_.reset();
        request_ = HTTPMessage::createRequest(
            requestMethod_, url_,
            useHTTPVersionOne_ ? platform::net::HTTPVersion::HTTP1_0 : platform::net::HTTPVersion::HTTP1_1);
        if (!request_) {
            failWithError(state.unableToCreateRequestError);
            return;
        }
        // The main request's headers come first because buildRequestHeaders copies them into this
        // request. In the other order the copy would lack those that the main request adds while
        // building, such as its cookies and user agent.
        if (main) main->buildRequestHeaders();
        buildRequestHeaders();

        if (auto cache = downloadCache()) {
            if (cachePolicy_ == 0) cachePolicy_ = cache->defaultCachePolicy();
            // A usable cached response ends the work here: no stream is created and
            // configureProxies is not called.
            if (cache->canUseCachedDataForRequest(shared_from_this())) {
                useDataFromCache();
                return;
            }
            if (cachePolicy_ & 12) {
                // The validators of the stored response are sent along, so the server can answer
                // that nothing has changed instead of sending the body again. Each is added only
                // if the stored headers contain it.
                if (auto cached = cache->cachedResponseHeadersForURL(url_)) {
                    if (auto etag = cached->find("Etag"); etag != cached->end())
                        addRequestHeader("If-None-Match", etag->second);
                    if (auto modified = cached->find("Last-Modified"); modified != cached->end())
                        addRequestHeader("If-Modified-Since", modified->second);
                }
            }
        }

        // Authorization goes in before the loop that copies the headers into the message. A header
        // added to the request after that loop would not be part of this message.
        applyAuthorizationHeader();
        for (const auto& [name, value] : requestHeaders()) request_->setHeaderFieldValue(name, value);

        // A false result means that main returns without having opened a stream for this request.
        if (configureProxies()) startRequest();
    } catch (const platform::Exception& e) {
        // Exceptions are turned into an ordinary failure so that they do not escape into the
        // thread's run loop. The exception's user info travels in an underlying error, its name
        // becomes the message and its reason is stored as the localized failure reason.
        platform::Error underlying;
        underlying.domain = NXHTTPRequestErrorDomain;
        underlying.code = NXUnhandledExceptionError;
        underlying.userInfo = e.userInfo();
        auto failure = std::make_shared<platform::Error>(
            *NXHTTPRequestMakeError(NXUnhandledExceptionError, e.name(), &underlying));
        failure->userInfo[std::string(platform::LocalizedFailureReasonKey)] = e.reason();
        failWithError(failure);
    } catch (const std::exception& e) {
        // The error is copied into a new object because the reason text is still to be added to it
        // before it is passed on.
        auto failure = std::make_shared<platform::Error>(
            *NXHTTPRequestMakeError(NXUnhandledExceptionError, "std::exception"));
        failure->userInfo[std::string(platform::LocalizedFailureReasonKey)] = std::string(e.what());
        failWithError(failure);
    }
}

// ---- Request building ----

void NXHTTPRequest::buildRequestHeaders() {
    // Builds the automatic headers once per request. The flag is set before the work, so a second
    // call, for example from another request that names this one as its main request, adds nothing
    // twice.
    std::lock_guard lock(cancelledLock_);
    if (haveBuiltRequestHeaders_) return;
    haveBuiltRequestHeaders_ = true;
    // With a main request, its headers are taken over as they are and none of the automatic ones
    // below are computed for this request.
    if (auto main = mainRequest()) {
        for (const auto& [name, value] : main->requestHeaders()) addRequestHeader(name, value);
        return;
    }
    applyCookieHeader();
    if (!requestHeaders().count("User-Agent")) {
        std::optional<std::string> agent = userAgent();
        if (agent->empty()) agent = defaultUserAgentString();
        if (agent && !agent->empty()) addRequestHeader("User-Agent", *agent);
    }
    if (allowCompressedResponse_) addRequestHeader("Accept-Encoding", "gzip");
    if (shouldCompressRequestBody_) addRequestHeader("Content-Encoding", "gzip");
    // The size has to be refreshed before the test. With 500 bytes already in the temporary file
    // the header is "bytes=500-", which asks for the rest starting at offset 500; with an empty
    // file no Range header is sent.
    updatePartialDownloadSize();
    if (partialDownloadSize_ > 0)
        addRequestHeader("Range", fmt::format("bytes={}-", partialDownloadSize_.load()));
}

void NXHTTPRequest::applyCookieHeader() {
    // Stored cookies for the URL are appended after the request's own and written back, so
    // requestCookies then lists both. A cookie present in both places appears twice, since names
    // are not compared.
    if (useCookiePersistence_) {
        auto cookies = requestCookies();
        for (const auto& cookie :
             platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(url()))
            cookies.push_back(cookie);
        setRequestCookies(std::move(cookies));
    }
    const auto main = mainRequest();
    const auto cookies = main ? main->requestCookies() : requestCookies();
    if (cookies.empty()) return;
    // The first pair stands alone and each later one is preceded by a separator, so cookies a=1
    // and b=2 give "a=1; b=2". The empty case has returned above, which makes front() valid here.
    std::string header = fmt::format("{}={}", cookies.front().name, cookies.front().value);
    for (std::size_t i = 1; i < cookies.size(); ++i)
        header = fmt::format("{}; {}={}", header, cookies[i].name, cookies[i].value);
    addRequestHeader("Cookie", header);
}

void NXHTTPRequest::updatePartialDownloadSize() {
    const std::string temporary = temporaryFileDownloadPath();
    // Resuming needs permission, a final destination, a temporary path and an existing file at
    // that path. If one of these is missing, partialDownloadSize_ keeps its present value.
    if (!allowResumeForFileDownloads_ || downloadDestinationPath().empty() || temporary.empty() ||
        !platform::FileManager::fileExists(temporary))
        return;
    auto size = platform::FileManager::fileSize(temporary);
    if (!size) {
        failWithCode(NXFileManagementError,
                     fmt::format("Failed to get attributes for file at path '{}'", temporary));
        return;
    }
    partialDownloadSize_ = *size;
}

// Builds the string once and keeps it in the shared class state under classLock; later calls
// return the stored copy. Without a bundle name it returns nullopt and stores nothing, so the next
// call tries again.
std::optional<std::string> NXHTTPRequest::defaultUserAgentString() {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.classLock);
    if (state.defaultUserAgent) return state.defaultUserAgent;

    const auto& bundle = platform::Bundle::main();
    std::string name = bundle.objectForInfoDictionaryKey("CFBundleDisplayName").toString();
    if (name.empty()) name = bundle.objectForInfoDictionaryKey("CFBundleName").toString();
    if (name.empty()) return std::nullopt;
    // The bytes of the UTF-8 name read as ISO Latin-1, each byte one character.
    name = NXLatin1ToUTF8(name);

    const std::string shortVersion =
        bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").toString();
    const std::string bundleVersion = bundle.objectForInfoDictionaryKey("CFBundleVersion").toString();
    std::string version;
    // Short version 1.2 with bundle version 45 gives "1.2 rv:45", while two equal values give just
    // one of them. If only one is present, that one is used.
    if (!shortVersion.empty() && !bundleVersion.empty()) {
        version = shortVersion == bundleVersion ? shortVersion
                                                : fmt::format("{} rv:{}", shortVersion, bundleVersion);
    } else {
        version = shortVersion.empty() ? bundleVersion : shortVersion;
    }

    // The device and system are this machine's own, so servers see a Linux desktop.
    struct utsname machine {};
    std::string systemVersion;
    if (uname(&machine) == 0) systemVersion = machine.release;
    std::string system = systemVersion.empty() ? "Linux" : "Linux " + systemVersion;

    // With the name Reader, version 1.2, kernel release 6.1 and locale en_US the result is "Reader
    // 1.2 (X11; Linux 6.1; en_US)".
    state.defaultUserAgent = fmt::format("{} {} ({}; {}; {})", name, version, "X11", system,
                                         platform::Locale::currentLocaleIdentifier());
    return state.defaultUserAgent;
}

// Replaces the stored string for all requests. Passing nullopt clears it, so the next call to
// defaultUserAgentString builds it anew.
void NXHTTPRequest::setDefaultUserAgentString(std::optional<std::string> agent) {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.classLock);
    state.defaultUserAgent = std::move(agent);
}

// ---- The read stream ----

void NXHTTPRequest::startRequest() {
    // Runs one exchange, and is called again for a retry after a time-out. The stream must exist
    // before the SSL, proxy and connection settings, which are all put on it, and these come
    // before it is opened. The status timer starts only when the stream has opened.
    std::lock_guard lock(cancelledLock_);
    if (isCancelled()) return;
    requestStarted();
    resetExchangeState();
    if (!createReadStream()) return;
    const std::string scheme = DNLowercaseASCII(url_.scheme());
    applySSLSettings(scheme);
    applyProxySetting(scheme);
    const auto replacedStream = attachToPersistentConnection();
    if (!openReadStream(replacedStream)) return;
    resetProgressIndicators();
    startStatusTimer();
}

void NXHTTPRequest::resetExchangeState() {
    downloadComplete_ = false;
    complete_ = false;
    totalBytesRead_ = 0;
    lastBytesRead_ = 0;
    // Only the first exchange records the original URL, so after a redirect it still names the
    // address first asked for.
    if (redirectCount_ == 0) setOriginalURL(url_);
    // The test must come before lastBytesSent_ is cleared on the next line; otherwise upload
    // progress reported for an earlier attempt would never be taken back.
    if (lastBytesSent_ > 0) removeUploadProgressSoFar();
    lastBytesSent_ = 0;
    contentLength_ = 0;
    responseHeaders_.set(std::nullopt);
    // An empty buffer, as opposed to none, marks a download into memory. cancelLoad later relies
    // on this difference to tell it from a download to a file.
    if (downloadDestinationPath().empty()) rawResponseData_.set(platform::Data{});
    inflatedResponseData_.set(std::nullopt);
    dataDecompressor_.set(nullptr);
    announcedBodyLength_.reset();
    announcedRangeLength_.reset();
    progressSpanStart_.reset();
    // This only clears the flag. An earlier stream must have been unscheduled already, or its
    // share of runningRequestCount would never be given back.
    readStreamIsScheduled_ = false;
}

bool NXHTTPRequest::createReadStream() {
    // The stream over the message, with the body from a file or from memory.
    const std::string bodyFile = postBodyFilePath();
    const auto body = postBody();
    std::shared_ptr<NXHTTPInputStream> bodyStream;
    // A body file that does not exist is passed over, and the body in memory is tried next. If
    // that is missing or empty too, the stream is created without a body.
    if (shouldStreamPostDataFromDisk_ && !bodyFile.empty() && platform::FileManager::fileExists(bodyFile)) {
        const bool compressed = !compressedPostBodyFilePath_.empty() &&
                                platform::FileManager::fileExists(compressedPostBodyFilePath_);
        bodyStream = NXHTTPInputStream::inputStreamWithFileAtPath_request(
            compressed ? compressedPostBodyFilePath_ : bodyFile, shared_from_this());
    } else if (body && !body->empty()) {
        const bool compressed = shouldCompressRequestBody_ && compressedPostBody_;
        bodyStream = NXHTTPInputStream::inputStreamWithData_request(compressed ? *compressedPostBody_ : *body,
                                                                    shared_from_this());
    }
    postBodyReadStream_ = bodyStream;
    readStream_ = bodyStream ? HTTPReadStream::createForStreamedHTTPRequest(request_, bodyStream)
                             : HTTPReadStream::createForHTTPRequest(request_);
    if (!readStream_) {
        failWithCode(NXInternalErrorWhileBuildingRequestType, "Unable to create read stream");
        return false;
    }
    return true;
}

void NXHTTPRequest::applySSLSettings(const std::string& scheme) {
    if (scheme != "https") return;
    platform::net::SSLSettings ssl;
    // Without certificate validation the expiry, root, chain and peer name checks are all turned
    // off together for this stream.
    if (!validatesSecureCertificate_) {
        ssl.allowsExpiredCertificates = true;
        ssl.allowsAnyRoot = true;
        ssl.validatesCertificateChain = false;
        ssl.checksPeerName = false;
    }
    if (clientCertificateIdentity_) {
        // The identity goes first, then the further certificates in order.
        ssl.clientCertificateFile = clientCertificateIdentity_->certificateFile;
        ssl.clientKeyFile = clientCertificateIdentity_->privateKeyFile;
        ssl.extraCertificateFiles = clientCertificates();
    }
    readStream_->setSSLSettings(ssl);
}

void NXHTTPRequest::applyProxySetting(const std::string& scheme) {
    const std::string host = proxyHost();
    // A proxy needs both a host and a nonzero port; otherwise the stream is left without a proxy
    // setting. An empty type is stored as HTTP on the request itself, not just used here.
    if (host.empty() || proxyPort_ == 0) return;
    if (proxyType().empty()) setProxyType(platform::net::ProxyTypeHTTP);
    platform::net::ProxySetting proxy;
    proxy.host = host;
    proxy.port = proxyPort_;
    if (proxyType() == platform::net::ProxyTypeSOCKS) {
        proxy.kind = platform::net::ProxyKind::SOCKS;
    } else {
        proxy.kind = scheme == "https" ? platform::net::ProxyKind::HTTPS : platform::net::ProxyKind::HTTP;
    }
    readStream_->setProxy(proxy);
}

// Picks or creates the pool record for this server and claims it for this request. It returns the
// stream that the record held before, which openReadStream closes after opening the new one.
// Expired records are swept before connectionsLock is taken here, as the sweep takes that lock
// itself.
std::shared_ptr<HTTPReadStream> NXHTTPRequest::attachToPersistentConnection() {
    // Reuse a kept-alive connection to the same server when one is free.
    expirePersistentConnections();
    auto& state = NXHTTPRequestClassState();
    std::shared_ptr<HTTPReadStream> replacedStream;
    std::lock_guard connections(state.connectionsLock);
    if (url_.host().empty() || url_.scheme().empty()) {
        connectionInfo_.reset();
        shouldAttemptPersistentConnection_ = false;
    }
    if (!shouldAttemptPersistentConnection_) {
        readStream_->setAttemptPersistentConnection(false);
        return replacedStream;
    }
    // A URL without a port counts as port 0, and records are compared by that number. So a URL
    // with no port and one that spells out port 80 do not share a connection.
    const int port = url_.port().value_or(0);
    // A record kept from an earlier exchange is used again only if host, scheme and port still
    // match, it has not expired and no request holds it. Otherwise it is let go and the pool is
    // searched.
    if (connectionInfo_) {
        const auto now = platform::Date::now();
        if (connectionInfo_->host != url_.host() || connectionInfo_->scheme != url_.scheme() ||
            connectionInfo_->port != port) {
            connectionInfo_.reset();
        } else if (connectionInfo_->expires && *connectionInfo_->expires < now) {
            std::erase(state.persistentConnectionsPool, connectionInfo_);
            connectionInfo_.reset();
        } else if (connectionInfo_->request) {
            connectionInfo_.reset();
        }
    }
    if (!connectionInfo_ && !url_.host().empty() && !url_.scheme().empty()) {
        for (const auto& record : state.persistentConnectionsPool) {
            if (!record->request && record->host == url_.host() && record->scheme == url_.scheme() &&
                record->port == port)
                connectionInfo_ = record;  // the last match wins
        }
    }
    if (connectionInfo_ && connectionInfo_->stream) replacedStream = connectionInfo_->stream;
    if (!connectionInfo_) {
        connectionInfo_ = std::make_shared<NXConnectionRecord>();
        connectionInfo_->id = ++state.nextConnectionNumberToCreate;
        connectionInfo_->host = url_.host();
        connectionInfo_->port = port;
        connectionInfo_->scheme = url_.scheme();
        state.persistentConnectionsPool.push_back(connectionInfo_);
    }
    // The request ID marks the record as taken: the search above and expirePersistentConnections
    // both pass over records whose request is set. An ID already given is kept across retries and
    // redirects.
    if (!requestID()) requestID_.set(++state.nextRequestID);
    connectionInfo_->request = requestID();
    connectionInfo_->stream = readStream_;
    readStream_->setAttemptPersistentConnection(true);
    readStream_->setConnectionIdentifier(connectionInfo_->id);
    return replacedStream;
}

bool NXHTTPRequest::openReadStream(const std::shared_ptr<HTTPReadStream>& replacedStream) {
    auto& state = NXHTTPRequestClassState();
    bool sleeping = false;
    {
        std::lock_guard bandwidth(state.bandwidthLock);
        sleeping = state.throttleWakeUpTime && *state.throttleWakeUpTime > platform::Date::now();
    }
    // While the throttle's wake-up time lies ahead, the stream is not scheduled here. The client
    // is still registered below, as scheduleReadStream would otherwise have been the only place to
    // do it.
    if (!readStreamIsScheduled_ && !sleeping) scheduleReadStream();

    // The stream belongs to the request, so its callback holds only a weak pointer. A shared one
    // would form a cycle that keeps both alive.
    std::weak_ptr<NXHTTPRequest> weak = shared_from_this();
    const bool registered = readStream_->setClient(kStreamEvents, [weak](StreamEvent event) {
        if (auto self = weak.lock()) self->handleNetworkEvent(event);
    });
    const bool opened = registered && readStream_->open();

    // The earlier stream on this connection is closed only after the new one has tried to open
    // under the same connection identifier.
    if (replacedStream && replacedStream != readStream_) replacedStream->close();

    if (!opened) {
        // Clearing the flag first makes destroyReadStream close the stream instead of leaving it
        // open for reuse.
        connectionCanBeReused_ = false;
        destroyReadStream();
        failWithCode(NXInternalErrorWhileBuildingRequestType, "Unable to start HTTP connection");
        return false;
    }
    return true;
}

void NXHTTPRequest::resetProgressIndicators() {
    // A request with a main request leaves the indicators alone. With accurate progress the upload
    // total grows by the body length, otherwise by 1, so each request then weighs the same. A
    // resumed download does not set its indicator back to 0.
    if (mainRequest()) return;
    if (shouldResetUploadProgress_) {
        incrementUploadSizeBy(showAccurateProgress_ ? static_cast<std::int64_t>(postLength_.load()) : 1);
        updateProgressIndicator([self = shared_from_this()] { return self->uploadProgressReceiver(); }, 0, 1);
    }
    if (shouldResetDownloadProgress_ && partialDownloadSize_ == 0)
        updateProgressIndicator([self = shared_from_this()] { return self->downloadProgressReceiver(); }, 0,
                                1);
}

void NXHTTPRequest::startStatusTimer() {
    // The idle clock starts now, so time spent before the stream opened does not count towards the
    // time-out. The timer fires every quarter second and holds the request alive until
    // updateStatus removes it.
    lastActivityTime_ = platform::Date::now();
    platform::RunLoop& loop = platform::RunLoop::current();
    statusTimerLoop_ = loop;
    setStatusTimer(loop.scheduleRepeatingTimer(0.25, [self = shared_from_this()] { self->updateStatus(); }));
}

// Pairs with unscheduleReadStream. The flag check lets a stream be counted once in
// runningRequestCount however often this is called, and the count decides when the network
// indicator is hidden.
void NXHTTPRequest::scheduleReadStream() {
    if (!readStream_ || readStreamIsScheduled_) return;
    auto& state = NXHTTPRequestClassState();
    {
        std::lock_guard connections(state.connectionsLock);
        ++state.runningRequestCount;
        if (state.shouldUpdateNetworkActivityIndicator) showNetworkActivityIndicator();
    }
    lastActivityTime_ = platform::Date::now();
    std::weak_ptr<NXHTTPRequest> weak = shared_from_this();
    readStream_->setClient(kStreamEvents, [weak](StreamEvent event) {
        if (auto self = weak.lock()) self->handleNetworkEvent(event);
    });
    readStream_->scheduleInRunLoop(platform::RunLoop::current());
    readStreamIsScheduled_ = true;
}

void NXHTTPRequest::unscheduleReadStream() {
    if (!readStream_ || !readStreamIsScheduled_) return;
    auto& state = NXHTTPRequestClassState();
    {
        std::lock_guard connections(state.connectionsLock);
        --state.runningRequestCount;
        if (state.shouldUpdateNetworkActivityIndicator && state.runningRequestCount == 0)
            platform::RunLoop::main().perform([] { hideNetworkActivityIndicatorAfterDelay(); });
    }
    // The client is removed before the stream leaves the run loop, so no further events reach this
    // request through it.
    readStream_->setClient(0, nullptr);
    readStream_->unscheduleFromRunLoop();
    readStreamIsScheduled_ = false;
}

void NXHTTPRequest::destroyReadStream() {
    // Safe to call repeatedly, since a missing stream returns at once. Unscheduling comes first
    // because it needs readStream_, which is dropped at the end.
    if (!readStream_) return;
    unscheduleReadStream();
    // A reusable connection's stream stays open for the next request on that connection.
    if (!connectionCanBeReused_) readStream_->close();
    readStream_.reset();
}

void NXHTTPRequest::expirePersistentConnections() {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard connections(state.connectionsLock);
    const auto now = platform::Date::now();
    auto& pool = state.persistentConnectionsPool;
    for (std::size_t i = 0; i < pool.size();) {
        const auto& record = pool[i];
        // Only idle records with a passed expiry time are removed; one held by a request or
        // without an expiry stays. After an erase the index is not advanced, because the next
        // record has moved into that place: removing index 1 of 3 leaves the old index 2 at 1.
        if (!record->request && record->expires && *record->expires <= now) {
            if (record->stream) record->stream->close();
            pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}
