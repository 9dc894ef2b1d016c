// While a request runs: the status check (throttling, time-out, upload progress), and the ways
// a request ends: cancel, failure, success, and the reports that go to the main thread.
#include <fmt/format.h>

#include "http/NXHTTPRequest.h"
#include "http/NXHTTPRequestState.h"

// ---- Status ----

void NXHTTPRequest::setStatusTimer(platform::TimerId timer) {
    // A timer ID of 0 stands for no timer. Setting the current ID again changes nothing, and any
    // other value first cancels the old timer on the loop that it was scheduled on.
    if (timer == statusTimer_) return;
    if (statusTimer_ != 0 && statusTimerLoop_) statusTimerLoop_->cancel(statusTimer_);
    statusTimer_ = timer;
}

void NXHTTPRequest::updateStatus() {
    auto self = shared_from_this();  // the timer's work may end the request
    checkRequestStatus();
    std::lock_guard lock(cancelledLock_);
    // Once the request is no longer in progress the timer is cancelled, which also releases the
    // shared pointer held by its callback.
    if (!inProgress_) setStatusTimer(0);
}

// One round of the periodic check: throttling, then time-outs, then upload progress. A time-out
// either restarts the exchange or fails the request, and in both cases the progress step is
// skipped.
void NXHTTPRequest::checkRequestStatus() {
    std::unique_lock lock(cancelledLock_);
    if (isCancelled() || complete_) return;
    performThrottling();

    // The idle time-out is tested first; slowTransferError is asked only if that has not struck.
    // Both results take the same retry path.
    const NXErrorPtr timedOut =
        shouldTimeOut() ? NXHTTPRequestClassState().requestTimedOutError : slowTransferError();
    if (timedOut) {
        // With a limit of 2, the first and second time-outs each start a new attempt and the third
        // one fails the request.
        if (retryCount_ < numberOfTimesToRetryOnTimeout_) {
            updatePartialDownloadSize();
            // The retry reuses the message already built and does not run buildRequestHeaders
            // again, so the Range header has to be corrected on the message itself to match what
            // the file holds by now.
            if (partialDownloadSize_ > 0 && request_)
                request_->setHeaderFieldValue("Range", fmt::format("bytes={}-", partialDownloadSize_.load()));
            ++retryCount_;
            // The old stream is unscheduled before startRequest replaces it, because
            // resetExchangeState clears the scheduled flag without lowering the running count.
            unscheduleReadStream();
            // The next attempt decides afresh whether it continues the file or starts it over.
            if (fileDownloadOutputStream_) fileDownloadOutputStream_->close();
            if (inflatedFileDownloadOutputStream_) inflatedFileDownloadOutputStream_->close();
            fileDownloadOutputStream_.reset();
            inflatedFileDownloadOutputStream_.reset();
            lock.unlock();
            startRequest();
            return;
        }
        cancelLoad();  // first, while the request is not yet complete: a part of a body is not kept
        failWithError(timedOut);
        complete_ = true;
        return;
    }

    if (readStream_) {
        if (postLength_ > 0) {
            // The old total is saved before the new one is read, so the comparison shows whether
            // bytes went out since the last check. Going from 4096 to 6144 counts as activity and
            // restarts the idle clock.
            lastBytesSent_ = totalBytesSent_;
            totalBytesSent_ = readStream_->requestBodyBytesWritten();
            // The body stream counted these bytes against the cap when it handed them out.
            if (totalBytesSent_ > lastBytesSent_) lastActivityTime_ = platform::Date::now();
        }
        updateProgressIndicators();
    }
}

bool NXHTTPRequest::shouldTimeOut() {
    // No time-out applies without a scheduled stream, before any activity has been noted, or when
    // timeOutSeconds_ is zero or negative.
    if (!readStream_ || !readStreamIsScheduled_ || !lastActivityTime_ || !(timeOutSeconds_ > 0)) return false;
    const double idle = platform::Date::now().timeIntervalSince(*lastActivityTime_);
    if (idle <= timeOutSeconds_) return false;
    // With a limit of 10 seconds, a request without a body times out once it has been idle for
    // more than 10. The same holds once more bytes were sent than the upload buffer takes.
    // Otherwise the idle time must exceed 15 seconds.
    if (postLength_ == 0 || (uploadBufferSize_ > 0 && totalBytesSent_ > uploadBufferSize_)) return true;
    // A body still inside the first send buffer shows no progress; give it longer.
    return idle > 1.5 * timeOutSeconds_;
}

// ---- Cancel ----

void NXHTTPRequest::cancel() {
    // The work is passed on through performOnNetworkThread rather than done here, so callers
    // should not count on the request being cancelled when this returns.
    performOnNetworkThread([](NXHTTPRequest& self) { self.cancelOnRequestThread(); });
}

void NXHTTPRequest::cancelOnRequestThread() {
    std::unique_lock lock(cancelledLock_);
    if (cancelled_ || complete_) return;
    // The failure must come before cancelled_ is set, because failWithError returns without
    // storing or reporting an error once the request counts as cancelled. A second cancel, or one
    // after completion, has already returned above.
    failWithError(NXHTTPRequestClassState().requestCancelledError);
    complete_ = true;
    cancelLoad();
    auto self = shared_from_this();
    willChangeValueForKey("isCancelled");
    cancelled_ = true;
    didChangeValueForKey("isCancelled");
}

void NXHTTPRequest::clearDelegatesAndCancel() {
    {
        // The receivers are cleared before the cancellation is asked for, so the failure it causes
        // finds neither a delegate nor a queue to call. The lock is released first, as the cancel
        // step takes it itself.
        std::lock_guard lock(cancelledLock_);
        delegate_.reset();
        queue_.reset();
        downloadProgressDelegate_.reset();
        uploadProgressDelegate_.reset();
    }
    cancel();
}

// Stops whatever is running for this request and tidies up what it leaves behind. The result
// depends on complete_ and on error(), so callers must choose with care whether to set these
// before or after the call.
void NXHTTPRequest::cancelLoad() {
    if (PACFileReadStream_) {
        PACFileReadStream_->removeFromRunLoop();
        PACFileReadStream_->close();
        PACFileReadStream_.reset();
        PACFileData_.reset();
        if (PACReadTimer_ != 0 && requestThreadLoop_.get()) requestThreadLoop_.get()->cancel(PACReadTimer_);
        PACReadTimer_ = 0;
    } else if (PACFileRequest_) {
        // The delegate is removed before the cancel, so that the script request does not report
        // its own cancellation back.
        PACFileRequest_->setDelegate(nullptr);
        PACFileRequest_->cancel();
        PACFileRequest_.reset();
        PACFileRequestReceiver_.reset();
        // The place the script request was given in the shared queue is given back.
        auto& state = NXHTTPRequestClassState();
        std::lock_guard connections(state.connectionsLock);
        state.sharedQueue.setMaxConcurrentOperationCount(state.sharedQueue.maxConcurrentOperationCount() - 1);
    }
    destroyReadStream();
    if (postBodyReadStream_) {
        postBodyReadStream_->close();
        postBodyReadStream_.reset();
    }
    // A present buffer means that the download went to memory, and it is dropped unless the
    // request is already complete. Without one, the download went to a file and the output streams
    // are closed before files are removed.
    if (rawResponseData_.read([](const std::optional<platform::Data>& data) { return data.has_value(); })) {
        if (!complete_) rawResponseData_.set(std::nullopt);
    } else if (!temporaryFileDownloadPath().empty() || !temporaryUncompressedDataDownloadPath().empty()) {
        if (fileDownloadOutputStream_) fileDownloadOutputStream_->close();
        if (inflatedFileDownloadOutputStream_) inflatedFileDownloadOutputStream_->close();
        fileDownloadOutputStream_.reset();
        inflatedFileDownloadOutputStream_.reset();
        // A download that did not succeed keeps its partial file only when it can be resumed;
        // otherwise the file (a made-up name nobody knows) would stay behind forever.
        if ((!complete_ || error()) && wroteDownloadFile_) {
            // The partial raw file stays if resuming is allowed, since its size becomes the start
            // of the next Range header. The uncompressed file is removed in either case.
            if (!allowResumeForFileDownloads_) removeTemporaryDownloadFile();
            removeTemporaryUncompressedDownloadFile();
        }
    }
    // The temporary body file is kept while authentication is outstanding or a retry is planned,
    // because the same body is then sent again. Clearing the flag prevents a second removal.
    if (authenticationNeeded_ == 0 && !willRetryRequest_ && didCreateTemporaryPostDataFile_) {
        removeTemporaryUploadFile();
        removeTemporaryCompressedUploadFile();
        didCreateTemporaryPostDataFile_ = false;
    }
}

// ---- Ending ----

void NXHTTPRequest::failWithError(const NXErrorPtr& theError) {
    // Ends the request with an error. The connection is dealt with first, even if an error was set
    // earlier; then the cache may step in, and only after that is the error stored, reported and
    // the request marked as finished.
    complete_ = true;
    auto& state = NXHTTPRequestClassState();
    // Authentication and redirection errors arise from a proper answer by the server, so the
    // connection stays in the pool. Other errors remove its record, so no later request picks it
    // up.
    if (theError && theError->code != NXAuthenticationErrorType &&
        theError->code != NXTooMuchRedirectionErrorType) {
        {
            std::lock_guard connections(state.connectionsLock);
            if (connectionInfo_) {
                connectionInfo_->request.reset();
                std::erase(state.persistentConnectionsPool, connectionInfo_);
            }
        }
        // This stands outside the scope above because unscheduling the stream takes
        // connectionsLock itself.
        destroyReadStream();
    }
    if (connectionCanBeReused_ && connectionInfo_) {
        std::lock_guard connections(state.connectionsLock);
        // The lifetime counts from now: at second 1000 with a timeout of 60, the record expires at
        // 1060.
        connectionInfo_->expires =
            platform::Date{platform::Date::now().secondsSince1970 + persistentConnectionTimeoutSeconds_};
    }
    // The first error wins. A later failure neither replaces it nor is reported a second time.
    if (isCancelled() || error()) return;
    // A request being destroyed (its files cleaned up) has nobody left to tell.
    const NXHTTPRequestPtr self = weak_from_this().lock();
    if (!self) return;

    if (auto cache = downloadCache(); cache && (cachePolicy_ & 64)) {
        // If the policy allows it and the cache can serve the request, the cached response takes
        // the place of the failure and no error is set.
        if (cache->canUseCachedDataForRequest(self)) {
            useDataFromCache();
            return;
        }
    }

    setError(theError);
    NXHTTPRequestPtr target = self;
    // With a main request, the error is stored on both, but the report is made by the main
    // request, whose delegate is the one that hears of it.
    if (auto main = mainRequest()) {
        main->setError(theError);
        target = main;
    }
    // A PAC file request reports directly on the current thread; others report through the main
    // thread. The lambda owns the target, which therefore outlives the wait.
    if (isPACFileRequest_) {
        target->reportFailure();
    } else {
        performOnMainThread([target] { target->reportFailure(); });
    }
    if (inProgress_) markAsFinished();
}

void NXHTTPRequest::requestFinished() {
    // Nothing is reported after an error, as failWithError has its own report, nor for a request
    // that works for a main request.
    if (error() || mainRequest()) return;
    if (isPACFileRequest_) {
        reportFinished();
    } else {
        performOnMainThread([self = shared_from_this()] { self->reportFinished(); });
    }
}

void NXHTTPRequest::markAsFinished() {
    auto self = shared_from_this();
    request_.reset();
    requestAuthentication_.reset();
    proxyAuthentication_.reset();
    // The old states are saved before they change, so that each willChange call is matched by a
    // didChange call for the same key. The local shared pointer keeps the request alive while
    // observers and waiters react.
    const bool wasInProgress = inProgress_;
    const bool wasFinished = finished_;
    if (!wasFinished) willChangeValueForKey("isFinished");
    if (wasInProgress) willChangeValueForKey("isExecuting");
    inProgress_ = false;
    {
        // finished_ is set under the mutex that waitUntilFinished uses. Otherwise a waiter could
        // test the flag, miss the change and go to sleep after the notification had passed.
        std::lock_guard lock(finishedMutex_);
        finished_ = true;
    }
    finishedCondition_.notify_all();
    if (wasInProgress) didChangeValueForKey("isExecuting");
    if (!wasFinished) didChangeValueForKey("isFinished");
}

// ---- Reports on the main thread ----

void NXHTTPRequest::sendToDelegateAndQueue(
    const NXSelector& delegateSelector, const NXSelector& queueSelector,
    const std::function<void(NXHTTPRequestDelegate&, const NXSelector&)>& call) {
    // The delegate is called before the queue, and each only if it responds to its selector. The
    // two selectors are separate, so a custom one for the delegate does not change what the queue
    // receives.
    if (auto receiver = delegate();
        receiver && !delegateSelector.empty() && receiver->respondsToSelector(delegateSelector))
        call(*receiver, delegateSelector);
    // An empty queue selector means that the queue is not told, which is how requestRedirected
    // reaches the delegate alone.
    if (queueSelector.empty()) return;
    auto receiver = queue();
    if (!receiver || !receiver->respondsToSelector(queueSelector)) return;
    // The queue must also implement the delegate interface; if the cast fails, the call is
    // skipped.
    if (auto* target = dynamic_cast<NXHTTPRequestDelegate*>(receiver.get())) call(*target, queueSelector);
}

void NXHTTPRequest::requestStarted() {
    auto self = shared_from_this();
    // Off the main thread this posts itself there and returns, so the caller does not wait for the
    // delegate. The error check runs on delivery: a request that fails before its turn comes sends
    // no start report.
    if (!platform::RunLoop::isMainThread()) {
        platform::RunLoop::main().perform([self] { self->requestStarted(); });
        return;
    }
    if (error() || mainRequest()) return;
    sendToDelegateAndQueue(didStartSelector(),
                           "requestStarted:", [&](NXHTTPRequestDelegate& r, const NXSelector& s) {
                               r.requestSelector(s, self);
                           });
}

void NXHTTPRequest::requestReceivedResponseHeaders(const platform::net::HTTPHeaderDictionary& headers) {
    auto self = shared_from_this();
    if (!platform::RunLoop::isMainThread()) {
        // The headers are captured by value, since the caller's reference may no longer be valid
        // when the main thread gets to them.
        platform::RunLoop::main().perform([self, headers] { self->requestReceivedResponseHeaders(headers); });
        return;
    }
    if (error() || mainRequest()) return;
    sendToDelegateAndQueue(didReceiveResponseHeadersSelector(), "request:didReceiveResponseHeaders:",
                           [&](NXHTTPRequestDelegate& r, const NXSelector& s) {
                               r.requestDidReceiveResponseHeaders(s, self, headers);
                           });
}

void NXHTTPRequest::requestRedirected() {
    auto self = shared_from_this();
    if (!platform::RunLoop::isMainThread()) {
        platform::RunLoop::main().perform([self] { self->requestRedirected(); });
        return;
    }
    if (error() || mainRequest()) return;
    sendToDelegateAndQueue("requestRedirected:", "", [&](NXHTTPRequestDelegate& r, const NXSelector& s) {
        r.requestSelector(s, self);
    });
}

void NXHTTPRequest::requestWillRedirectToURL(const platform::net::URL& newURL) {
    auto self = shared_from_this();
    if (!platform::RunLoop::isMainThread()) {
        // The URL is copied into the lambda for the same reason as the headers above: delivery may
        // come after the caller has returned.
        platform::RunLoop::main().perform([self, newURL] { self->requestWillRedirectToURL(newURL); });
        return;
    }
    if (error() || mainRequest()) return;
    sendToDelegateAndQueue(willRedirectSelector(),
                           "request:willRedirectToURL:", [&](NXHTTPRequestDelegate& r, const NXSelector& s) {
                               r.requestWillRedirectToURL(s, self, newURL);
                           });
}

// Unlike the reports above, this one does not move to the main thread by itself. requestFinished
// chooses the thread and has already checked for errors and a main request.
void NXHTTPRequest::reportFinished() {
    auto self = shared_from_this();
    sendToDelegateAndQueue(didFinishSelector(),
                           "requestFinished:", [&](NXHTTPRequestDelegate& r, const NXSelector& s) {
                               r.requestSelector(s, self);
                           });
}

// Runs on whichever request failWithError chose as the target, so the delegate receives that
// request and not necessarily the one that failed. The error is stored before this is called, so
// it can be read from the request here.
void NXHTTPRequest::reportFailure() {
    auto self = shared_from_this();
    sendToDelegateAndQueue(
        didFailSelector(),
        "requestFailed:", [&](NXHTTPRequestDelegate& r, const NXSelector& s) { r.requestSelector(s, self); });
}
