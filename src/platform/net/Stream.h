// platform::net::InputStream and OutputStream: byte streams over files and memory, with the
// status and error reporting that the HTTP layer and its callers expect. A stream may also be
// scheduled on a run loop, which then tells a handler when it can be read.
// A stream is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

namespace platform::net {

enum StreamEvent : unsigned {
    StreamEventNone = 0,
    StreamEventOpenCompleted = 1,
    StreamEventHasBytesAvailable = 2,
    StreamEventHasSpaceAvailable = 4,
    StreamEventErrorOccurred = 8,
    StreamEventEndEncountered = 16,
};

enum class StreamStatus { NotOpen, Opening, Open, Reading, Writing, AtEnd, Closed, Error };

class InputStream : public std::enable_shared_from_this<InputStream> {
public:
    virtual ~InputStream();

    // A stream over a file; opening a missing file puts the stream in the error state.
    static std::shared_ptr<InputStream> inputStreamWithFileAtPath(const std::string& path);
    static std::shared_ptr<InputStream> inputStreamWithData(platform::Data data);

    virtual void open() = 0;
    virtual void close() = 0;
    // Bytes read (> 0); 0 at the end, or when a source that never blocks has nothing yet (the
    // status then stays Open); -1 on an error, which streamError() then describes.
    virtual long read(std::uint8_t* buffer, std::size_t maxLength) = 0;
    virtual bool hasBytesAvailable() const = 0;
    virtual StreamStatus streamStatus() const = 0;
    virtual std::optional<platform::Error> streamError() const = 0;

    // Calls the handler on the loop's thread with HasBytesAvailable while there is something to
    // read, then once with EndEncountered or ErrorOccurred. Call on the loop's thread.
    virtual void scheduleInRunLoop(RunLoop& loop, std::function<void(StreamEvent)> handler);
    virtual void removeFromRunLoop();

private:
    void pollScheduled();

    std::optional<RunLoop> scheduledLoop_;
    std::function<void(StreamEvent)> handler_;
    bool pollQueued_ = false;
};

class OutputStream {
public:
    virtual ~OutputStream();

    // Writes a file; with append the bytes go after its present end, else it is emptied first.
    static std::shared_ptr<OutputStream> outputStreamToFileAtPath(const std::string& path, bool append);

    virtual void open() = 0;
    virtual void close() = 0;
    // Bytes written, or -1 on an error, which streamError() then describes.
    virtual long write(const std::uint8_t* buffer, std::size_t length) = 0;
    virtual StreamStatus streamStatus() const = 0;
    virtual std::optional<platform::Error> streamError() const = 0;
};

}  // namespace platform::net
