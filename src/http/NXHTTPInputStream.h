// NXHTTPInputStream: the body of a request as the network reads it. It wraps a stream over a
// file or a block of memory, counts every byte it hands out against the shared bandwidth cap,
// and asks for less while the cap is on. Everything else goes to the wrapped stream unchanged.
// Reads happen on the thread of the request's read stream.
#pragma once

#include <memory>
#include <string>

#include "platform/net/Stream.h"

class NXHTTPRequest;

class NXHTTPInputStream : public platform::net::InputStream {
public:
    static std::shared_ptr<NXHTTPInputStream> inputStreamWithFileAtPath_request(
        const std::string& path, const std::shared_ptr<NXHTTPRequest>& request);
    static std::shared_ptr<NXHTTPInputStream> inputStreamWithData_request(
        const platform::Data& data, const std::shared_ptr<NXHTTPRequest>& request);

    void open() override;
    void close() override;
    long read(std::uint8_t* buffer, std::size_t maxLength) override;
    bool hasBytesAvailable() const override;
    platform::net::StreamStatus streamStatus() const override;
    std::optional<platform::Error> streamError() const override;

    std::shared_ptr<platform::net::InputStream> stream() const { return stream_; }
    void setStream(std::shared_ptr<platform::net::InputStream> stream) { stream_ = std::move(stream); }
    std::shared_ptr<NXHTTPRequest> request() const { return request_.lock(); }
    void setRequest(const std::shared_ptr<NXHTTPRequest>& request) { request_ = request; }

private:
    std::shared_ptr<platform::net::InputStream> stream_;
    std::weak_ptr<NXHTTPRequest> request_;
};
