// The receiving half of a request: stream events, reading the body in chunks into memory (within
// its limit) or the download's files, finishing the exchange, stream errors, the body's accessors.
#include <fmt/format.h>

#include "http/NXDataDecompressor.h"
#include "http/NXHTTPRequest.h"
#include "http/NXHTTPRequestState.h"
#include "platform/net/NetError.h"

using platform::net::StreamEvent;

namespace {

// Tells a connection that went away from other failures. handleStreamError tries once more on a
// new connection for these errors only.
bool isDroppedConnection(const platform::Error& error) {
    using namespace platform::net;
    if (error.domain == POSIXErrorDomain) return error.code == ENOTCONN || error.code == EPIPE;
    return error.domain == NetworkErrorDomain && error.code == NetworkConnectionLost;
}

}  // namespace

// ---- Events ----

void NXHTTPRequest::handleNetworkEvent(StreamEvent event) {
    auto self = shared_from_this();  // the handlers may end the request
    {
        // Keeps a cancel or a supplied credential from cutting into a running handler. Events that
        // come after completion or a cancel are dropped.
        std::lock_guard lock(cancelledLock_);
        if (complete_ || isCancelled()) return;
        switch (event) {
            case platform::net::StreamEventEndEncountered:
                handleStreamComplete();
                break;
            case platform::net::StreamEventErrorOccurred:
                handleStreamError();
                break;
            case platform::net::StreamEventHasBytesAvailable:
                handleBytesAvailable();
                break;
            default:
                break;
        }
        performThrottling();
    }
    // Follow-ups run after the lock is released. handleStreamComplete leaves redirects and
    // challenges unfinished for this place, and a redirect goes first if both are set.
    if (downloadComplete_ && needsRedirect_) {
        if (!willAskDelegateToConfirmRedirect()) performRedirect();
    } else if (downloadComplete_ && authenticationNeeded_ != 0) {
        attemptToApplyCredentialsAndResume();
    }
}

void NXHTTPRequest::handleBytesAvailable() {
    // The head is read at the first bytes that arrive. Doing so can end the request or drop its
    // stream, hence the check that follows.
    if (!responseHeaders_.read([](const auto& headers) { return headers.has_value(); }))
        readResponseHeaders();
    if (complete_ || !readStream_) return;
    if (!readStream_->hasBytesAvailable()) return;

    // The buffer grows with the announced length: 50000 bytes are read in steps of up to 16384,
    // 100000 in steps of 65536 and 300000 in steps of 262144.
    std::size_t size = 16384;
    if (contentLength_ > 262144) {
        size = 262144;
    } else if (contentLength_ > 65536) {
        size = 65536;
    }
    if (isBandwidthThrottled()) {
        auto& state = NXHTTPRequestClassState();
        std::lock_guard bandwidth(state.bandwidthLock);
        if (state.maxBandwidthPerSecond > 0) {
            // Signed, because the bytes already used can exceed the cap and the difference then
            // falls below 0.
            const std::int64_t allowance = static_cast<std::int64_t>(state.maxBandwidthPerSecond) -
                                           static_cast<std::int64_t>(state.bandwidthUsedInLastSecond);
            if (allowance < 0) {
                size = 1;
            } else if (static_cast<std::size_t>(allowance / 4) < size) {
                size = static_cast<std::size_t>(allowance / 4);
            }
        }
        // 3 bytes left would give a quarter of 0, and a read of 0 bytes makes no progress.
        if (size < 1) size = 1;
    }

    std::vector<std::uint8_t> buffer(size);
    const long count = readStream_->read(buffer.data(), size);
    if (count < 0) {
        handleStreamError();
        return;
    }
    if (count == 0) return;
    const auto length = static_cast<std::size_t>(count);

    std::optional<platform::Data> inflated;
    if (isResponseCompressed() && !shouldWaitToInflateCompressedResponses_) {
        // One decompressor serves the whole body, since the compressed stream runs on across
        // chunks. The output limit is set once, when it is made.
        auto decompressor = dataDecompressor_.get();
        if (!decompressor) {
            decompressor = NXDataDecompressor::decompressor();
            decompressor->setOutputLimit(maximumInflatedResponseBytes_);
            dataDecompressor_.set(decompressor);
        }
        NXErrorPtr failure;
        inflated = decompressor->uncompressBytes(buffer.data(), length, &failure);
        if (failure) {
            refuseResponse(failure);
            return;
        }
        // A chunk may yield no output yet. An empty block still marks it as inflated; without it
        // the code below would store the compressed bytes.
        if (!inflated) inflated = platform::Data{};
    }

    // Counts bytes as they came over the network, before inflating, in the same measure as the
    // announced length.
    totalBytesRead_ += length;
    lastActivityTime_ = platform::Date::now();
    incrementBandwidthUsedInLastSecond(static_cast<std::uint32_t>(length));

    // The body of a response that only leads elsewhere is not the body asked for.
    if (needsRedirect_ && shouldRedirect_) return;

    // A delegate that takes the data itself gets every chunk, and nothing is kept in memory or
    // written to the download file.
    if (auto receiver = delegate(); receiver && receiver->respondsToSelector(didReceiveDataSelector())) {
        passOnReceivedData(inflated ? *inflated : platform::Data(buffer.begin(), buffer.begin() + count));
        return;
    }

    if (!downloadDestinationPath().empty()) {
        // An authentication challenge or an error page is not the file: the temporary file keeps
        // what it had (a partial download stays resumable).
        if (authenticationNeeded_ != 0 || responseStatusCode_ >= 400) return;
        // Opened only when the first chunk that belongs in the file arrives.
        if (!fileDownloadOutputStream_) {
            if (auto failure = openDownloadFiles()) {
                cancelLoad();
                failWithError(failure);
                return;
            }
        }
        writeDownloadChunk(buffer.data(), length, inflated);
    } else {
        // The limit applies to what is kept, so to inflated bytes where there are any; 0 means no
        // limit. With a limit of 1000 and 900 bytes held, a chunk of 200 is refused before it is
        // added.
        const std::uint64_t limit = maximumResponseBytesInMemory_;
        bool overLimit = false;
        rawResponseData_.modify([&](std::optional<platform::Data>& data) {
            if (!data) data.emplace();
            const platform::Data::const_iterator first = inflated ? inflated->begin() : buffer.begin();
            const platform::Data::const_iterator last = inflated ? inflated->end() : buffer.begin() + count;
            overLimit = limit > 0 && data->size() + static_cast<std::size_t>(last - first) > limit;
            if (!overLimit) data->insert(data->end(), first, last);
        });
        if (overLimit)
            refuseResponse(NXHTTPRequestMakeError(
                NXResponseTooLargeErrorType,
                fmt::format("The response is larger than {} bytes, the most this request keeps in memory",
                            limit)));
    }
}

// Settles the counters, checks the body, closes the files, fills the cache and frees the
// connection, in that order. Redirects and challenges are only prepared here and go on in
// handleNetworkEvent.
void NXHTTPRequest::handleStreamComplete() {
    setStatusTimer(0);
    downloadComplete_ = true;
    // A response without a body may bring no bytes event, so its head has not been read yet.
    if (!responseHeaders_.get()) {
        readResponseHeaders();
        if (error()) return;  // the head was refused
    }
    auto& state = NXHTTPRequestClassState();
    // A redirect or a challenge is followed by another answer, whose body is the one that counts.
    const bool decides = !needsRedirect_ && authenticationNeeded_ == 0;
    NXErrorPtr fileError;
    {
        std::lock_guard progress(state.progressLock);
        lastBytesSent_ = totalBytesSent_;
        if (readStream_) totalBytesSent_ = readStream_->requestBodyBytesWritten();
        complete_ = true;
        // Without an announced length the bytes received become the total, so that progress can
        // end at its full value.
        if (contentLength_ == 0) contentLength_ = totalBytesRead_.load();
        updateProgressIndicators();
        if (postBodyReadStream_) {
            postBodyReadStream_->close();
            postBodyReadStream_.reset();
        }
        if (decides && !didUseCachedResponse_) fileError = checkReceivedBody();
        dataDecompressor_.set(nullptr);
        // After a challenge the same body has to be sent again, so its temporary files must stay.
        if (didCreateTemporaryPostDataFile_ && authenticationNeeded_ == 0) {
            removeTemporaryUploadFile();
            removeTemporaryCompressedUploadFile();
        }
        // A body that failed the check must not reach the caller or the cache, and its connection
        // is not used again.
        if (fileError) {
            connectionCanBeReused_ = false;
            rawResponseData_.set(std::nullopt);
            discardAnswerFromDownloadFiles();
        } else if (!downloadDestinationPath().empty() || fileDownloadOutputStream_) {
            // Finishing the files can itself set fileError, which then keeps the response out of
            // the cache and fails the request below.
            finishDownloadFiles(&fileError);
        }
        if (auto cache = downloadCache(); cache && !didUseCachedResponse_ && !fileError)
            cache->storeResponseForRequest(shared_from_this(), secondsToCache_);
    }
    {
        std::lock_guard connections(state.connectionsLock);
        if (!connectionCanBeReused_) unscheduleReadStream();
        if (connectionInfo_) {
            // Clearing the request frees the connection for another one, and its time to expire
            // starts now.
            connectionInfo_->request.reset();
            connectionInfo_->expires =
                platform::Date{platform::Date::now().secondsSince1970 + persistentConnectionTimeoutSeconds_};
        }
    }
    // A challenge keeps the stream, because answerChallenge still reads the response header from
    // it.
    if (authenticationNeeded_ == 0) destroyReadStream();
    if (!needsRedirect_ && authenticationNeeded_ == 0 && !didUseCachedResponse_) {
        if (fileError) {
            failWithError(fileError);
        } else {
            requestFinished();
        }
        markAsFinished();
    }
}

void NXHTTPRequest::handleStreamError() {
    // Fetched before cancelLoad, which ends the stream it comes from.
    std::optional<platform::Error> underlying = readStream_ ? readStream_->streamError() : std::nullopt;
    // The request has already failed for a known reason; this error must not replace it.
    if (error()) {
        cancelLoad();
        return;
    }
    // A kept-alive connection may have been closed by the server in the meantime, so the first
    // drop is answered with a fresh one and not reported.
    if (underlying && isDroppedConnection(*underlying) && retryUsingNewConnection()) return;
    std::string reason = "A connection failure occurred";
    if (underlying && underlying->domain == platform::net::TLSErrorDomain &&
        underlying->code >= platform::net::TLSErrorFirst && underlying->code <= platform::net::TLSErrorLast) {
        reason = fmt::format(
            "{}: SSL problem (Possible causes may include a bad/expired/self-signed certificate, "
            "clock set to wrong date)",
            reason);
    } else if (const auto announced = announcedRangeLength_ ? announcedRangeLength_ : announcedBodyLength_;
               announced && totalBytesRead_ < *announced) {
        // A body cut short says how far it came: what arrived may be kept for a resume.
        reason = fmt::format("{}: cut off after {} of {} bytes", reason, totalBytesRead_.load(), *announced);
    }
    cancelLoad();
    failWithCode(NXConnectionFailureErrorType, reason, underlying ? &*underlying : nullptr);
    checkRequestStatus();
}

// Allowed once per request: the count goes up before the restart, so a second drop is reported as
// a failure.
bool NXHTTPRequest::retryUsingNewConnection() {
    if (retryCount_ != 0) return false;
    // The flag is up only while cancelLoad runs, which marks this teardown as part of a retry.
    willRetryRequest_ = true;
    cancelLoad();
    willRetryRequest_ = false;
    {
        auto& state = NXHTTPRequestClassState();
        std::lock_guard connections(state.connectionsLock);
        if (connectionInfo_) {
            connectionInfo_->request.reset();
            // Taken out of the pool so that the new start cannot pick the dead connection again.
            std::erase(state.persistentConnectionsPool, connectionInfo_);
            connectionInfo_.reset();
        }
    }
    ++retryCount_;
    startRequest();
    return true;
}

// ---- Body access ----

bool NXHTTPRequest::isResponseCompressed() const {
    // Only gzip counts; a response sent as deflate is handled as plain data.
    const auto encoding = NXResponseHeaderValue(responseHeaders_.get(), "Content-Encoding");
    return encoding && encoding->find("gzip") != std::string::npos;
}

std::optional<platform::Data> NXHTTPRequest::responseData() const {
    if (auto inflated = inflatedResponseData_.get()) return inflated;
    auto data = rawResponseData_.get();
    // Raw data is inflated only if that was put off until now. Otherwise the chunks were inflated
    // on arrival, and doing it again would fail. The result is not stored, so each call inflates
    // anew.
    if (data && isResponseCompressed() && shouldWaitToInflateCompressedResponses_) {
        if (data->empty()) return data;
        return NXDataDecompressor::uncompressData(*data, nullptr, maximumInflatedResponseBytes_);
    }
    return data;
}

std::optional<std::string> NXHTTPRequest::responseString() const {
    auto data = responseData();
    if (!data) return std::nullopt;
    return NXStringFromData(*data, responseEncoding_);
}

void NXHTTPRequest::passOnReceivedData(const platform::Data& data) {
    auto self = shared_from_this();
    // Off the main thread the call posts itself there with its own copy of the data and a hold on
    // the request. The delegate is looked up again when it runs.
    if (!platform::RunLoop::isMainThread()) {
        platform::RunLoop::main().perform([self, data] { self->passOnReceivedData(data); });
        return;
    }
    const NXSelector selector = didReceiveDataSelector();
    if (auto receiver = delegate(); receiver && receiver->respondsToSelector(selector))
        receiver->requestDidReceiveData(selector, self, data);
}

void NXHTTPRequest::useDataFromCache() {
    auto cache = downloadCache();
    if (!cache) return;
    // If this request works for a main request, the cached answer is put into that one.
    const auto main = mainRequest();
    NXHTTPRequest& target = main ? *main : *this;
    const auto headers = cache->cachedResponseHeadersForURL(url_);
    const std::string dataPath = cache->pathToCachedResponseDataForURL(url_);
    if (headers && !dataPath.empty()) {
        if (auto status = headers->find("X-NXHTTPRequest-Response-Status-Code"); status != headers->end())
            target.responseStatusCode_ = std::atoi(status->second.c_str());
        target.didUseCachedResponse_ = true;
        target.responseHeaders_.set(*headers);
        target.inflatedResponseData_.set(std::nullopt);
        if (!target.downloadDestinationPath().empty()) {
            // The path is pointed at the cache's own file; nothing is copied to the place the
            // caller named.
            target.setDownloadDestinationPath(dataPath);
        } else {
            target.rawResponseData_.set(cache->cachedResponseDataForURL(url_));
        }
        if (auto length = headers->find("Content-Length"); length != headers->end()) {
            target.contentLength_ = std::strtoull(length->second.c_str(), nullptr, 10);
            // Nothing is received, so the count is set to the full length for progress to show the
            // body as complete.
            target.totalBytesRead_ = target.contentLength_.load();
        }
        target.parseStringEncodingFromHeaders();
        if (auto cookies = headers->find("Set-Cookie"); cookies != headers->end()) {
            platform::net::HTTPHeaderFields fields;
            fields.add("Set-Cookie", cookies->second);
            target.responseCookies_.set(
                platform::net::HTTPCookie::cookiesWithResponseHeaderFields(fields, url_));
        }
        // A cached redirect is followed like a fresh one, and the request is not finished here.
        if (target.willRedirect()) {
            if (!target.willAskDelegateToConfirmRedirect()) target.performRedirect();
            return;
        }
    }
    target.complete_ = true;
    target.downloadComplete_ = true;
    if (target.redirectCount_ == 0) target.setOriginalURL(target.url());
    target.updateProgressIndicators();
    target.requestFinished();
    target.markAsFinished();
    // The target was finished above; if that was the main request, this one has to end as well.
    if (main) markAsFinished();
}
