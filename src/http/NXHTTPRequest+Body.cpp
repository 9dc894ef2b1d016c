// The receiving half of a request: stream events, reading the body in chunks, keeping it in
// memory or in a file (with resume and gzip), finishing the exchange, stream errors.
#include <charconv>

#include <fmt/format.h>
#include <unistd.h>

#include "http/NXDataDecompressor.h"
#include "http/NXHTTPRequest.h"
#include "http/NXHTTPRequestState.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryFiles.h"
#include "platform/net/NetError.h"

using platform::net::StreamEvent;

namespace {

std::optional<std::string> header(const std::optional<platform::net::HTTPHeaderDictionary>& headers,
                                  const char* name) {
    if (!headers) return std::nullopt;
    auto it = headers->find(name);
    if (it == headers->end()) return std::nullopt;
    return it->second;
}

struct ContentRange {
    std::optional<std::uint64_t> first;  // none for "bytes */total"
    std::optional<std::uint64_t> total;
};

// "bytes 100-199/200", "bytes 100-199/*" or "bytes */200".
std::optional<ContentRange> parseContentRange(const std::string& text) {
    std::string_view rest(text);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.substr(0, 6) != "bytes ") return std::nullopt;
    rest.remove_prefix(6);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    ContentRange range;
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view span = rest.substr(0, slash);
    const std::string_view total = rest.substr(slash + 1);
    if (total != "*") {
        std::uint64_t value = 0;
        auto [end, ec] = std::from_chars(total.data(), total.data() + total.size(), value);
        if (ec != std::errc()) return std::nullopt;
        range.total = value;
    }
    if (span != "*") {
        std::uint64_t value = 0;
        auto [end, ec] = std::from_chars(span.data(), span.data() + span.size(), value);
        if (ec != std::errc() || end == span.data() || *end != '-') return std::nullopt;
        range.first = value;
    }
    return range;
}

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
    if (downloadComplete_ && needsRedirect_) {
        if (!willAskDelegateToConfirmRedirect()) performRedirect();
    } else if (downloadComplete_ && authenticationNeeded_ != 0) {
        attemptToApplyCredentialsAndResume();
    }
}

void NXHTTPRequest::handleBytesAvailable() {
    if (!responseHeaders_.read([](const auto& headers) { return headers.has_value(); }))
        readResponseHeaders();
    if (complete_ || !readStream_) return;
    if (!readStream_->hasBytesAvailable()) return;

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
            const std::int64_t allowance = static_cast<std::int64_t>(state.maxBandwidthPerSecond) -
                                           static_cast<std::int64_t>(state.bandwidthUsedInLastSecond);
            if (allowance < 0) {
                size = 1;
            } else if (static_cast<std::size_t>(allowance / 4) < size) {
                size = static_cast<std::size_t>(allowance / 4);
            }
        }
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
        auto decompressor = dataDecompressor_.get();
        if (!decompressor) {
            decompressor = NXDataDecompressor::decompressor();
            dataDecompressor_.set(decompressor);
        }
        NXErrorPtr failure;
        inflated = decompressor->uncompressBytes(buffer.data(), length, &failure);
        if (failure) {
            failWithError(failure);
            return;
        }
        if (!inflated) inflated = platform::Data{};
    }

    totalBytesRead_ += length;
    lastActivityTime_ = platform::Date::now();
    incrementBandwidthUsedInLastSecond(static_cast<std::uint32_t>(length));

    // The body of a response that only leads elsewhere is not the body asked for.
    if (needsRedirect_ && shouldRedirect_) return;

    if (auto receiver = delegate(); receiver && receiver->respondsToSelector(didReceiveDataSelector())) {
        passOnReceivedData(inflated ? *inflated : platform::Data(buffer.begin(), buffer.begin() + count));
        return;
    }

    if (!downloadDestinationPath().empty()) {
        // An authentication challenge or an error page is not the file: the temporary file keeps
        // what it had (a partial download stays resumable).
        if (authenticationNeeded_ != 0 || responseStatusCode_ >= 400) return;
        if (!fileDownloadOutputStream_) {
            if (auto failure = openDownloadFiles()) {
                cancelLoad();
                failWithError(failure);
                return;
            }
        }
        writeDownloadChunk(buffer.data(), length, inflated);
    } else {
        rawResponseData_.modify([&](std::optional<platform::Data>& data) {
            if (!data) data.emplace();
            if (inflated) {
                data->insert(data->end(), inflated->begin(), inflated->end());
            } else {
                data->insert(data->end(), buffer.begin(), buffer.begin() + count);
            }
        });
    }
}

NXErrorPtr NXHTTPRequest::placeResumedBody(const std::string& temporary, bool* append) {
    if (responseStatusCode_ != 206) {
        // The whole body comes again: start the file over.
        incrementDownloadSizeBy(-static_cast<std::int64_t>(partialDownloadSize_.load()));
        partialDownloadSize_ = 0;
        return nullptr;
    }
    // A part that cannot be placed would leave a file that is not the one asked for.
    const auto range = parseContentRange(header(responseHeaders_.get(), "Content-Range").value_or(""));
    if (!range || !range->first)
        return NXHTTPRequestMakeError(NXConnectionFailureErrorType,
                                      "The server resumed the download without saying where");
    const std::uint64_t have = platform::FileManager::fileSize(temporary).value_or(0);
    if (*range->first > have)
        return NXHTTPRequestMakeError(
            NXConnectionFailureErrorType,
            fmt::format("The server resumed the download at byte {} of a file of {} bytes", *range->first,
                        have));
    // An earlier start repeats bytes the file has: they replace its tail.
    if (*range->first < have && ::truncate(temporary.c_str(), static_cast<off_t>(*range->first)) != 0)
        return NXHTTPRequestMakeError(NXFileManagementError,
                                      fmt::format("Failed to shorten file at path '{}'", temporary));
    if (*range->first != partialDownloadSize_) {
        incrementDownloadSizeBy(static_cast<std::int64_t>(*range->first) -
                                static_cast<std::int64_t>(partialDownloadSize_.load()));
        partialDownloadSize_ = *range->first;
    }
    *append = true;
    return nullptr;
}

NXErrorPtr NXHTTPRequest::openDownloadFiles() {
    bool append = false;
    std::string temporary = temporaryFileDownloadPath();
    if (temporary.empty()) {
        temporary = platform::makeUniqueTemporaryFile("download-");
        if (temporary.empty())
            return NXHTTPRequestMakeError(NXFileManagementError,
                                          "Failed to create a temporary file for the download");
        setTemporaryFileDownloadPath(temporary);
    } else if (allowResumeForFileDownloads_ && request_ && request_->headerFieldValue("Range")) {
        if (auto failure = placeResumedBody(temporary, &append)) return failure;
    }
    fileDownloadOutputStream_ = platform::net::OutputStream::outputStreamToFileAtPath(temporary, append);
    fileDownloadOutputStream_->open();
    wroteDownloadFile_ = true;
    if (fileDownloadOutputStream_->streamStatus() == platform::net::StreamStatus::Error) {
        const auto cause = fileDownloadOutputStream_->streamError();
        fileDownloadOutputStream_.reset();
        return NXHTTPRequestMakeError(NXFileManagementError,
                                      fmt::format("Failed to write to file at path '{}'", temporary),
                                      cause ? &*cause : nullptr);
    }
    if (isResponseCompressed() && !shouldWaitToInflateCompressedResponses_) {
        std::string inflatedPath = temporaryUncompressedDataDownloadPath();
        if (inflatedPath.empty()) {
            inflatedPath = platform::makeUniqueTemporaryFile("download-inflated-");
            setTemporaryUncompressedDataDownloadPath(inflatedPath);
        }
        inflatedFileDownloadOutputStream_ =
            platform::net::OutputStream::outputStreamToFileAtPath(inflatedPath, append);
        inflatedFileDownloadOutputStream_->open();
    }
    return nullptr;
}

bool NXHTTPRequest::writeDownloadChunk(const std::uint8_t* bytes, std::size_t length,
                                       const std::optional<platform::Data>& inflated) {
    auto failed = [this](const std::shared_ptr<platform::net::OutputStream>& stream,
                         const std::string& path) {
        // A full disk must not end in a download reported as complete.
        const auto cause = stream->streamError();
        cancelLoad();
        failWithCode(NXFileManagementError, fmt::format("Failed to write to file at path '{}'", path),
                     cause ? &*cause : nullptr);
        return false;
    };
    if (fileDownloadOutputStream_->write(bytes, length) < 0)
        return failed(fileDownloadOutputStream_, temporaryFileDownloadPath());
    if (inflated && inflatedFileDownloadOutputStream_ && !inflated->empty() &&
        inflatedFileDownloadOutputStream_->write(inflated->data(), inflated->size()) < 0)
        return failed(inflatedFileDownloadOutputStream_, temporaryUncompressedDataDownloadPath());
    return true;
}

void NXHTTPRequest::finishDownloadFiles(NXErrorPtr* fileError) {
    // A redirect or a challenge is followed by another answer that decides about the files.
    const bool decides = !needsRedirect_ && authenticationNeeded_ == 0;
    const int status = responseStatusCode_;
    const auto receiver = delegate();
    const bool delegateTakesBody = receiver && receiver->respondsToSelector(didReceiveDataSelector());
    // An answer without a body still decides what a partial file from before is worth.
    if (decides && status < 400 && !fileDownloadOutputStream_ && !delegateTakesBody)
        *fileError = openDownloadFiles();
    if (fileDownloadOutputStream_) fileDownloadOutputStream_->close();
    if (inflatedFileDownloadOutputStream_) inflatedFileDownloadOutputStream_->close();
    fileDownloadOutputStream_.reset();
    inflatedFileDownloadOutputStream_.reset();
    if (!decides || *fileError) return;

    const std::string destination = downloadDestinationPath();
    std::string temporary = temporaryFileDownloadPath();
    if (status >= 400) {
        // A range past the end of a complete partial file: the file is already whole.
        const auto range = parseContentRange(header(responseHeaders_.get(), "Content-Range").value_or(""));
        const bool alreadyComplete = status == 416 && allowResumeForFileDownloads_ && !temporary.empty() &&
                                     range && range->total &&
                                     platform::FileManager::fileSize(temporary).value_or(0) == *range->total;
        if (!alreadyComplete) {
            *fileError = NXHTTPRequestMakeError(
                NXConnectionFailureErrorType,
                fmt::format("The server answered with status {} ({})", status, responseStatusMessage()));
            if (!allowResumeForFileDownloads_ && wroteDownloadFile_) removeTemporaryDownloadFile();
            removeTemporaryUncompressedDownloadFile();
            return;
        }
    }
    // A delegate that took the body leaves no file to make.
    if (delegateTakesBody && (temporary.empty() || !platform::FileManager::fileExists(temporary))) return;

    const bool compressed = isResponseCompressed() && status < 400;
    if (compressed && shouldWaitToInflateCompressedResponses_) {
        NXErrorPtr inflateError;
        if (!NXDataDecompressor::uncompressDataFromFile(temporary, destination, &inflateError))
            *fileError = inflateError;
        removeTemporaryDownloadFile();
    } else if (compressed && !temporaryUncompressedDataDownloadPath().empty()) {
        const std::string inflatedPath = temporaryUncompressedDataDownloadPath();
        NXErrorPtr removeError;
        if (removeFileAtPath_error(destination, &removeError)) {
            std::string moveError;
            if (!platform::FileManager::moveItem(inflatedPath, destination, &moveError)) {
                platform::Error cause =
                    platform::net::makeError(platform::net::POSIXErrorDomain, 0, moveError);
                *fileError = NXHTTPRequestMakeError(
                    NXFileManagementError,
                    fmt::format("Failed to move file from '{}' to '{}'", inflatedPath, destination), &cause);
            }
        } else {
            *fileError = removeError;
        }
        setTemporaryUncompressedDataDownloadPath("");
        removeTemporaryDownloadFile();
    } else {
        NXErrorPtr removeError;
        if (!removeFileAtPath_error(destination, &removeError)) {
            *fileError = removeError;
        } else {
            std::string moveError;
            if (!platform::FileManager::moveItem(temporary, destination, &moveError)) {
                platform::Error cause =
                    platform::net::makeError(platform::net::POSIXErrorDomain, 0, moveError);
                *fileError = NXHTTPRequestMakeError(
                    NXFileManagementError,
                    fmt::format("Failed to move file from '{}' to '{}'", temporary, destination), &cause);
            }
            setTemporaryFileDownloadPath("");
        }
    }
}

void NXHTTPRequest::handleStreamComplete() {
    setStatusTimer(0);
    downloadComplete_ = true;
    if (!responseHeaders_.get()) readResponseHeaders();
    auto& state = NXHTTPRequestClassState();
    NXErrorPtr fileError;
    {
        std::lock_guard progress(state.progressLock);
        lastBytesSent_ = totalBytesSent_;
        if (readStream_) totalBytesSent_ = readStream_->requestBodyBytesWritten();
        complete_ = true;
        if (contentLength_ == 0) contentLength_ = totalBytesRead_.load();
        updateProgressIndicators();
        if (postBodyReadStream_) {
            postBodyReadStream_->close();
            postBodyReadStream_.reset();
        }
        dataDecompressor_.set(nullptr);
        if (didCreateTemporaryPostDataFile_ && authenticationNeeded_ == 0) {
            removeTemporaryUploadFile();
            removeTemporaryCompressedUploadFile();
        }
        if (!downloadDestinationPath().empty() || fileDownloadOutputStream_) finishDownloadFiles(&fileError);
        if (auto cache = downloadCache(); cache && !didUseCachedResponse_)
            cache->storeResponseForRequest(shared_from_this(), secondsToCache_);
    }
    {
        std::lock_guard connections(state.connectionsLock);
        if (!connectionCanBeReused_) unscheduleReadStream();
        if (connectionInfo_) {
            connectionInfo_->request.reset();
            connectionInfo_->expires =
                platform::Date{platform::Date::now().secondsSince1970 + persistentConnectionTimeoutSeconds_};
        }
    }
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
    std::optional<platform::Error> underlying = readStream_ ? readStream_->streamError() : std::nullopt;
    if (error()) {
        cancelLoad();
        return;
    }
    if (underlying && isDroppedConnection(*underlying) && retryUsingNewConnection()) return;
    std::string reason = "A connection failure occurred";
    if (underlying && underlying->domain == platform::net::TLSErrorDomain &&
        underlying->code >= platform::net::TLSErrorFirst && underlying->code <= platform::net::TLSErrorLast) {
        reason = fmt::format(
            "{}: SSL problem (Possible causes may include a bad/expired/self-signed certificate, "
            "clock set to wrong date)",
            reason);
    }
    cancelLoad();
    failWithCode(NXConnectionFailureErrorType, reason, underlying ? &*underlying : nullptr);
    checkRequestStatus();
}

bool NXHTTPRequest::retryUsingNewConnection() {
    if (retryCount_ != 0) return false;
    willRetryRequest_ = true;
    cancelLoad();
    willRetryRequest_ = false;
    {
        auto& state = NXHTTPRequestClassState();
        std::lock_guard connections(state.connectionsLock);
        if (connectionInfo_) {
            connectionInfo_->request.reset();
            std::erase(state.persistentConnectionsPool, connectionInfo_);
            connectionInfo_.reset();
        }
    }
    ++retryCount_;
    startRequest();
    return true;
}

// ---- Temporary files ----

bool NXHTTPRequest::removeFileAtPath_error(const std::string& path, NXErrorPtr* error) {
    if (path.empty() || !platform::FileManager::fileExists(path)) return true;
    std::string reason;
    // Only files are removed here: a folder in the way is never deleted with all it holds.
    if (platform::FileManager::isDirectory(path)) {
        reason = "it is a folder";
    } else if (platform::FileManager::removeItem(path, &reason)) {
        return true;
    }
    if (error) {
        platform::Error cause = platform::net::makeError(platform::net::POSIXErrorDomain, 0, reason);
        *error = NXHTTPRequestMakeError(NXFileManagementError,
                                        fmt::format("Failed to delete file at path '{}'", path), &cause);
    }
    return false;
}

namespace {

template <class Getter, class Setter>
bool removeNamedFile(NXHTTPRequest& request, Getter get, Setter set,
                     const std::function<void(const NXErrorPtr&)>& fail) {
    const std::string path = get();
    if (path.empty()) return true;
    NXErrorPtr failure;
    const bool removed = NXHTTPRequest::removeFileAtPath_error(path, &failure);
    if (!removed) fail(failure);
    set();
    (void)request;
    return removed;
}

}  // namespace

bool NXHTTPRequest::removeTemporaryDownloadFile() {
    return removeNamedFile(
        *this, [this] { return temporaryFileDownloadPath(); }, [this] { setTemporaryFileDownloadPath(""); },
        [this](const NXErrorPtr& e) { failWithError(e); });
}

bool NXHTTPRequest::removeTemporaryUncompressedDownloadFile() {
    return removeNamedFile(
        *this, [this] { return temporaryUncompressedDataDownloadPath(); },
        [this] { setTemporaryUncompressedDataDownloadPath(""); },
        [this](const NXErrorPtr& e) { failWithError(e); });
}

bool NXHTTPRequest::removeTemporaryUploadFile() {
    return removeNamedFile(
        *this, [this] { return postBodyFilePath(); }, [this] { setPostBodyFilePath(""); },
        [this](const NXErrorPtr& e) { failWithError(e); });
}

bool NXHTTPRequest::removeTemporaryCompressedUploadFile() {
    return removeNamedFile(
        *this, [this] { return compressedPostBodyFilePath_; },
        [this] { compressedPostBodyFilePath_.clear(); }, [this](const NXErrorPtr& e) { failWithError(e); });
}

// ---- Body access ----

bool NXHTTPRequest::isResponseCompressed() const {
    const auto encoding = header(responseHeaders_.get(), "Content-Encoding");
    return encoding && encoding->find("gzip") != std::string::npos;
}

std::optional<platform::Data> NXHTTPRequest::responseData() const {
    auto data = rawResponseData_.get();
    if (data && isResponseCompressed() && shouldWaitToInflateCompressedResponses_) {
        if (data->empty()) return data;
        return NXDataDecompressor::uncompressData(*data, nullptr);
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
    const auto main = mainRequest();
    NXHTTPRequest& target = main ? *main : *this;
    const auto headers = cache->cachedResponseHeadersForURL(url_);
    const std::string dataPath = cache->pathToCachedResponseDataForURL(url_);
    if (headers && !dataPath.empty()) {
        if (auto status = headers->find("X-NXHTTPRequest-Response-Status-Code"); status != headers->end())
            target.responseStatusCode_ = std::atoi(status->second.c_str());
        target.didUseCachedResponse_ = true;
        target.responseHeaders_.set(*headers);
        if (!target.downloadDestinationPath().empty()) {
            target.setDownloadDestinationPath(dataPath);
        } else {
            target.rawResponseData_.set(cache->cachedResponseDataForURL(url_));
        }
        if (auto length = headers->find("Content-Length"); length != headers->end()) {
            target.contentLength_ = std::strtoull(length->second.c_str(), nullptr, 10);
            target.totalBytesRead_ = target.contentLength_.load();
        }
        target.parseStringEncodingFromHeaders();
        if (auto cookies = headers->find("Set-Cookie"); cookies != headers->end()) {
            platform::net::HTTPHeaderFields fields;
            fields.add("Set-Cookie", cookies->second);
            target.responseCookies_.set(
                platform::net::HTTPCookie::cookiesWithResponseHeaderFields(fields, url_));
        }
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
    if (main) markAsFinished();
}
