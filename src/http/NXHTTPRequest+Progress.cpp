// Progress reports to the queue object and the progress receivers, and the bandwidth cap shared
// by every request of the process.
#include "http/NXHTTPRequest.h"
#include "http/NXHTTPRequestState.h"

// ---- Delivery ----

void NXHTTPRequest::deliverProgress(const NXSelector& selector,
                                    std::function<std::shared_ptr<NXHTTPReceiver>()> target,
                                    std::function<void(NXHTTPProgressDelegate&)> call) {
    // This first look runs on the calling thread and spares a post for a receiver that is absent
    // or does not answer the selector. It must come before target is moved into the lambda.
    auto receiver = target();
    if (!receiver || !receiver->respondsToSelector(selector)) return;
    // The receiver is asked for again on the main thread: one cleared meanwhile gets nothing.
    performOnMainThread(
        [self = shared_from_this(), selector, target = std::move(target), call = std::move(call)] {
            auto current = target();
            if (!current || !current->respondsToSelector(selector)) return;
            // Answering a selector does not prove that the receiver has the progress interface, so
            // the cast decides, and a receiver of another type is passed over.
            if (auto* progress = dynamic_cast<NXHTTPProgressDelegate*>(current.get())) call(*progress);
        });
}

void NXHTTPRequest::deliverProgressToQueueAnd(const NXSelector& selector,
                                              std::function<std::shared_ptr<NXHTTPReceiver>()> target,
                                              const std::function<void(NXHTTPProgressDelegate&)>& call) {
    deliverProgress(
        selector, [self = shared_from_this()] { return self->queue(); }, call);
    deliverProgress(selector, std::move(target), call);
}

void NXHTTPRequest::updateProgressIndicator(std::function<std::shared_ptr<NXHTTPReceiver>()> target,
                                            std::uint64_t progress, std::uint64_t total) {
    auto receiver = target();
    if (!receiver || !receiver->respondsToSelector("setDoubleValue:")) return;
    // A total of 0 would divide by zero, so the indicator gets 0.0. Both counts become double
    // first, because integer division would give 0 until the last byte.
    const double fraction = total == 0 ? 0.0 : static_cast<double>(progress) / static_cast<double>(total);
    std::lock_guard lock(NXHTTPRequestClassState().progressLock);
    deliverProgress("setDoubleValue:", std::move(target),
                    [fraction](NXHTTPProgressDelegate& r) { r.setDoubleValue(fraction); });
}

void NXHTTPRequest::updateProgressIndicators() {
    if (mainRequest()) return;
    // With accurate progress every call passes. Without it nothing is sent until the request is
    // complete, and then a single step of 1 goes out, which updatedProgress_ keeps from being
    // repeated.
    if (!showAccurateProgress_ && !(complete_ && !updatedProgress_)) return;
    updateUploadProgress();
    updateDownloadProgress();
}

void NXHTTPRequest::updateDownloadProgress() {
    // A response that leads to a redirect is not reported, as its body is not the one asked for.
    // While no length is known, the method waits for completion.
    if (!responseHeaders_.get() || needsRedirect_ || (contentLength_ == 0 && !complete_)) return;
    // The partial size counts toward both the bytes so far and the total: with 400 partial bytes,
    // 600 announced and 150 read, the indicator gets 550 of 1000.
    const std::uint64_t soFar = totalBytesRead_ + partialDownloadSize_;
    std::int64_t delta = 0;
    if (showAccurateProgress_ && contentLength_ != 0) {
        delta = static_cast<std::int64_t>(soFar) - static_cast<std::int64_t>(lastBytesRead_);
        if (delta == 0) return;
    } else {
        if (updatedProgress_) return;
        // The step of 1 matches the size of 1 that readResponseHeaders announces when the response
        // gives no length, so steps and announced size add up to the same sum.
        delta = 1;
        updatedProgress_ = true;
    }
    auto self = shared_from_this();
    deliverProgressToQueueAnd(
        "request:didReceiveBytes:", [self] { return self->downloadProgressReceiver(); },
        [self, delta](NXHTTPProgressDelegate& r) { r.requestDidReceiveBytes(self, delta); });
    updateProgressIndicator([self] { return self->downloadProgressReceiver(); }, soFar,
                            contentLength_ + partialDownloadSize_);
    lastBytesRead_ = soFar;
}

void NXHTTPRequest::updateUploadProgress() {
    if (isCancelled() || totalBytesSent_ == 0) return;
    // Runs when the first count falls short of the whole body. That amount is taken off the
    // announced size and off both numbers of the indicator. With postLength_ 100000 and a first
    // count of 32768, receivers are told -32768, and at 50000 sent the indicator gets 17232 of
    // 67232, about 0.26. A body sent whole by the first count leaves uploadBufferSize_ at 0.
    if (uploadBufferSize_ == 0 && totalBytesSent_ != postLength_) {
        // The first count covers what the network took into its send buffer at once.
        uploadBufferSize_ = totalBytesSent_;
        incrementUploadSizeBy(-static_cast<std::int64_t>(uploadBufferSize_));
    }
    std::int64_t delta = 0;
    if (showAccurateProgress_) {
        // A first partial count only measured the buffer, so it is not reported as sent. A body
        // that is already complete has no later step and is reported now.
        if (totalBytesSent_ != postLength_ && lastBytesSent_ == 0) return;
        delta = static_cast<std::int64_t>(totalBytesSent_.load()) - static_cast<std::int64_t>(lastBytesSent_);
    } else {
        if (updatedProgress_) return;
        delta = 1;
        updatedProgress_ = true;
    }
    if (delta == 0) return;
    auto self = shared_from_this();
    deliverProgressToQueueAnd(
        "request:didSendBytes:", [self] { return self->uploadProgressReceiver(); },
        [self, delta](NXHTTPProgressDelegate& r) { r.requestDidSendBytes(self, delta); });
    updateProgressIndicator([self] { return self->uploadProgressReceiver(); },
                            totalBytesSent_ - uploadBufferSize_, postLength_ - uploadBufferSize_);
}

void NXHTTPRequest::incrementDownloadSizeBy(std::int64_t bytes) {
    auto self = shared_from_this();
    deliverProgressToQueueAnd(
        "request:incrementDownloadSizeBy:", [self] { return self->downloadProgressReceiver(); },
        [self, bytes](NXHTTPProgressDelegate& r) { r.requestIncrementDownloadSizeBy(self, bytes); });
}

void NXHTTPRequest::incrementUploadSizeBy(std::int64_t bytes) {
    auto self = shared_from_this();
    deliverProgressToQueueAnd(
        "request:incrementUploadSizeBy:", [self] { return self->uploadProgressReceiver(); },
        [self, bytes](NXHTTPProgressDelegate& r) { r.requestIncrementUploadSizeBy(self, bytes); });
}

// Takes the upload back, for example with a step of -3000 after 3000 bytes sent. The amount is
// read at the time of the call, so totalBytesSent_ must not be cleared before it. The indicator
// takes a fraction, not a step, and simply returns to 0.
void NXHTTPRequest::removeUploadProgressSoFar() {
    auto self = shared_from_this();
    const std::int64_t bytes = -static_cast<std::int64_t>(totalBytesSent_.load());
    deliverProgressToQueueAnd(
        "request:didSendBytes:", [self] { return self->uploadProgressReceiver(); },
        [self, bytes](NXHTTPProgressDelegate& r) { r.requestDidSendBytes(self, bytes); });
    updateProgressIndicator([self] { return self->uploadProgressReceiver(); }, 0, postLength_);
}

// ---- Bandwidth ----

void NXHTTPRequest::setMaxBandwidthPerSecond(std::uint32_t bytes) {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.bandwidthLock);
    if (bytes == state.maxBandwidthPerSecond) return;
    state.maxBandwidthPerSecond = bytes;
    // Bytes read under another cap, or under none, are not held against this one: held back
    // for them, the next request would sleep a second for every allowance they passed it by.
    if (state.bandwidthMeasurementDate) recordBandwidthUsage();
    // A wake-up time worked out from the old cap could keep requests paused too long. Moved to
    // now, it lets the next performThrottling schedule the stream again.
    if (state.throttleWakeUpTime) state.throttleWakeUpTime = platform::Date::now();
}

std::uint32_t NXHTTPRequest::maxBandwidthPerSecond() {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.bandwidthLock);
    return state.maxBandwidthPerSecond;
}

bool NXHTTPRequest::isBandwidthThrottled() {
    return maxBandwidthPerSecond() > 0;
}

void NXHTTPRequest::incrementBandwidthUsedInLastSecond(std::uint32_t bytes) {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.bandwidthLock);
    // Bytes that arrive when no window is open start the next one: counted in a window that
    // already ended, they would be dropped with it and never held back.
    if (!state.bandwidthMeasurementDate || *state.bandwidthMeasurementDate < platform::Date::now())
        recordBandwidthUsage();
    state.bandwidthUsedInLastSecond += bytes;
}

std::uint32_t NXHTTPRequest::averageBandwidthUsedPerSecond() {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.bandwidthLock);
    return state.averageBandwidthUsedPerSecond;
}

// Closes the current window and opens one that ends a second from now. The bytes counted so far
// join the list of totals and the counter returns to 0. Afterwards bandwidthMeasurementDate is
// set, which measureBandwidthUsage relies on when it dereferences it.
void NXHTTPRequest::recordBandwidthUsage() {
    auto& state = NXHTTPRequestClassState();  // the caller holds the bandwidth lock
    auto& totals = state.bandwidthUsageTracker;
    const auto now = platform::Date::now();
    if (state.bandwidthUsedInLastSecond == 0) {
        totals.clear();
    } else if (state.bandwidthMeasurementDate) {
        double interval = state.bandwidthMeasurementDate->timeIntervalSince(now);
        // Each whole second without a measurement drops one old total.
        while ((interval < 0 || totals.size() > 5) && !totals.empty()) {
            totals.erase(totals.begin());
            interval += 1;
        }
    }
    totals.push_back(state.bandwidthUsedInLastSecond);
    state.bandwidthMeasurementDate = platform::Date{now.secondsSince1970 + 1.0};
    state.bandwidthUsedInLastSecond = 0;
    std::uint64_t sum = 0;
    for (auto total : totals) sum += total;
    state.averageBandwidthUsedPerSecond = static_cast<std::uint32_t>(sum / totals.size());
}

void NXHTTPRequest::measureBandwidthUsage() {
    auto& state = NXHTTPRequestClassState();  // the caller holds the bandwidth lock
    if (!state.bandwidthMeasurementDate || *state.bandwidthMeasurementDate < platform::Date::now())
        recordBandwidthUsage();
    // The pause past the end of the window grows with the excess. With a cap of 10000 and 15000
    // bytes used, over is 0.5, so 15000 bytes are spread over 1.5 seconds, which is 10000 a second
    // again.
    if (state.maxBandwidthPerSecond > 0 && state.bandwidthUsedInLastSecond > state.maxBandwidthPerSecond) {
        const double over =
            static_cast<double>(state.bandwidthUsedInLastSecond - state.maxBandwidthPerSecond) /
            static_cast<double>(state.maxBandwidthPerSecond);
        state.throttleWakeUpTime = platform::Date{state.bandwidthMeasurementDate->secondsSince1970 + over};
    }
}

std::uint32_t NXHTTPRequest::maxUploadReadLength() {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.bandwidthLock);
    // One read may take a quarter of the cap, or what is left of it if that is less. With a cap of
    // 10000 that is 2500, but only 1000 once 9000 are used. At 12000 used the rest is -2000, which
    // must become 0, since the cast to unsigned would turn it into a huge length.
    std::int64_t allowance = state.maxBandwidthPerSecond / 4;
    if (state.maxBandwidthPerSecond > 0 &&
        state.bandwidthUsedInLastSecond + allowance > state.maxBandwidthPerSecond) {
        allowance = static_cast<std::int64_t>(state.maxBandwidthPerSecond) -
                    static_cast<std::int64_t>(state.bandwidthUsedInLastSecond);
        if (allowance < 0) allowance = 0;
    }
    if (allowance == 0 || !state.bandwidthMeasurementDate ||
        *state.bandwidthMeasurementDate < platform::Date::now())
        state.throttleWakeUpTime = state.bandwidthMeasurementDate;
    return static_cast<std::uint32_t>(allowance);
}

// Pauses or resumes the read stream. It takes cancelledLock_ first and the process-wide bandwidth
// lock second; code that needs both must keep this order, or two threads can block each other.
void NXHTTPRequest::performThrottling() {
    std::lock_guard request(cancelledLock_);
    if (!readStream_) return;
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.bandwidthLock);
    measureBandwidthUsage();
    if (state.maxBandwidthPerSecond > 0) {
        if (state.throttleWakeUpTime) {
            const auto now = platform::Date::now();
            if (*state.throttleWakeUpTime > now) {
                if (readStreamIsScheduled_) {
                    unscheduleReadStream();
                    // Waiting for the next status check would wake up to a quarter second late,
                    // and every late start of a window takes that time off the cap.
                    const double delay = state.throttleWakeUpTime->timeIntervalSince(now) + 0.001;
                    // The timer holds the request weakly, so a pending wake-up does not keep it
                    // alive. The added millisecond makes the timer aim just past the wake-up time,
                    // where the comparison above lets the stream be scheduled again. Since only a
                    // scheduled stream gets here, one pause sets one timer.
                    platform::RunLoop::current().performAfterDelay(delay, [weak = weak_from_this()] {
                        if (auto self = weak.lock()) self->performThrottling();
                    });
                }
            } else if (!readStreamIsScheduled_) {
                scheduleReadStream();
            }
        }
    } else if (!readStreamIsScheduled_) {
        // Once the cap is removed, a stream that was paused under it is taken up again here.
        scheduleReadStream();
    }
}

// ---- Activity ----

bool NXHTTPRequest::isNetworkInUse() {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.connectionsLock);
    return state.runningRequestCount > 0;
}

void NXHTTPRequest::setShouldUpdateNetworkActivityIndicator(bool value) {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.connectionsLock);
    state.shouldUpdateNetworkActivityIndicator = value;
}

// The running requests are counted when the timer fires, not now, so a request that starts within
// the half second keeps the indicator on.
void NXHTTPRequest::hideNetworkActivityIndicatorAfterDelay() {
    platform::RunLoop::main().performAfterDelay(0.5, [] { hideNetworkActivityIndicatorIfNeeeded(); });
}

void NXHTTPRequest::hideNetworkActivityIndicatorIfNeeeded() {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.connectionsLock);
    if (state.runningRequestCount == 0) hideNetworkActivityIndicator();
}
