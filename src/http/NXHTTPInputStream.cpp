/*
 * Lets the network read a request's body while holding it to the shared upload allowance. A
 * factory wraps a file or memory stream and ties it to its request. Each read then trims the
 * length asked for, passes the call on and adds what came back to the bandwidth count. The other
 * calls go straight to the wrapped stream, so setStream must come before them.
 */
#include "http/NXHTTPInputStream.h"

#include <algorithm>
#include <mutex>

#include "http/NXHTTPRequest.h"

namespace {

// Concurrent body reads of several requests take their allowance one at a time.
std::mutex& readLock() {
    // Never deleted, so a read still running while the process exits finds a live mutex.
    static std::mutex* lock = new std::mutex();
    return *lock;
}

}  // namespace

std::shared_ptr<NXHTTPInputStream> NXHTTPInputStream::inputStreamWithFileAtPath_request(
    const std::string& path, const std::shared_ptr<NXHTTPRequest>& request) {
    auto made = std::make_shared<NXHTTPInputStream>();
    made->setStream(platform::net::InputStream::inputStreamWithFileAtPath(path));
    made->setRequest(request);
    return made;
}

std::shared_ptr<NXHTTPInputStream> NXHTTPInputStream::inputStreamWithData_request(
    const platform::Data& data, const std::shared_ptr<NXHTTPRequest>& request) {
    auto made = std::make_shared<NXHTTPInputStream>();
    made->setStream(platform::net::InputStream::inputStreamWithData(data));
    made->setRequest(request);
    return made;
}

void NXHTTPInputStream::open() {
    stream_->open();
}
void NXHTTPInputStream::close() {
    stream_->close();
}
bool NXHTTPInputStream::hasBytesAvailable() const {
    return stream_->hasBytesAvailable();
}
platform::net::StreamStatus NXHTTPInputStream::streamStatus() const {
    return stream_->streamStatus();
}
std::optional<platform::Error> NXHTTPInputStream::streamError() const {
    return stream_->streamError();
}

long NXHTTPInputStream::read(std::uint8_t* buffer, std::size_t maxLength) {
    {
        std::lock_guard lock(readLock());
        if (NXHTTPRequest::isBandwidthThrottled()) {
            const std::uint32_t allowance = NXHTTPRequest::maxUploadReadLength();
            // An allowance of 0 still asks for 1 byte, because a result of 0 would look like the
            // end of the body.
            maxLength = allowance == 0 ? 1 : std::min<std::size_t>(maxLength, allowance);
            // The request is held weakly and may be gone by now.
            if (auto owner = request()) owner->performThrottling();
        }
    }
    const long count = stream_->read(buffer, maxLength);
    // Results of 0 or below are passed on uncounted; the cast would turn -1 into 4294967295.
    if (count > 0) NXHTTPRequest::incrementBandwidthUsedInLastSecond(static_cast<std::uint32_t>(count));
    return count;
}
