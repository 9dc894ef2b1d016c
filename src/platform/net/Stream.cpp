#include "platform/net/Stream.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/net/NetError.h"

namespace platform::net {

namespace {

platform::Error posixError(int code, const std::string& what) {
    return makeError(POSIXErrorDomain, code, what + ": " + std::strerror(code));
}

// The descriptor, state and failure handling a file stream has whichever way it goes.
template <class Direction>
class FileStream : public Direction {
public:
    ~FileStream() override { closeFile(); }

    void close() override {
        closeFile();
        if (status_ != StreamStatus::Error) status_ = StreamStatus::Closed;
    }
    StreamStatus streamStatus() const override { return status_; }
    std::optional<platform::Error> streamError() const override { return error_; }

protected:
    explicit FileStream(std::string path) : path_(std::move(path)) {}

    // False, with the stream failed, when the file cannot be opened.
    bool openFile(int flags) {
        fd_ = ::open(path_.c_str(), flags, 0644);
        if (fd_ >= 0) return true;
        fail(errno);
        return false;
    }
    void fail(int code) {
        error_ = posixError(code, path_);
        status_ = StreamStatus::Error;
        closeFile();
    }
    void closeFile() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    std::string path_;
    int fd_ = -1;
    StreamStatus status_ = StreamStatus::NotOpen;
    std::optional<platform::Error> error_;
};

class FileInputStream final : public FileStream<InputStream> {
public:
    explicit FileInputStream(std::string path) : FileStream(std::move(path)) {}

    void open() override {
        if (status_ != StreamStatus::NotOpen) return;
        // Non-blocking, so that a pipe with nothing to read yet cannot stall the reading thread.
        if (!openFile(O_RDONLY | O_CLOEXEC | O_NONBLOCK)) return;
        struct stat st {};
        isRegular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
        status_ = StreamStatus::Open;
    }

    long read(std::uint8_t* buffer, std::size_t maxLength) override {
        if (status_ != StreamStatus::Open) return status_ == StreamStatus::AtEnd ? 0 : -1;
        if (maxLength == 0) return 0;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, maxLength);
            if (n > 0) return static_cast<long>(n);
            if (n == 0) {
                status_ = StreamStatus::AtEnd;
                return 0;
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
            fail(errno);
            return -1;
        }
    }

    bool hasBytesAvailable() const override {
        if (status_ != StreamStatus::Open) return false;
        if (isRegular_) return true;
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

private:
    bool isRegular_ = false;
};

class DataInputStream final : public InputStream {
public:
    explicit DataInputStream(platform::Data data) : data_(std::move(data)) {}

    void open() override {
        if (status_ == StreamStatus::NotOpen)
            status_ = data_.empty() ? StreamStatus::AtEnd : StreamStatus::Open;
    }
    void close() override { status_ = StreamStatus::Closed; }
    long read(std::uint8_t* buffer, std::size_t maxLength) override {
        if (status_ != StreamStatus::Open) return status_ == StreamStatus::AtEnd ? 0 : -1;
        const std::size_t n = std::min(maxLength, data_.size() - offset_);
        std::memcpy(buffer, data_.data() + offset_, n);
        offset_ += n;
        if (offset_ == data_.size()) status_ = StreamStatus::AtEnd;
        return static_cast<long>(n);
    }
    bool hasBytesAvailable() const override { return status_ == StreamStatus::Open; }
    StreamStatus streamStatus() const override { return status_; }
    std::optional<platform::Error> streamError() const override { return std::nullopt; }

private:
    platform::Data data_;
    std::size_t offset_ = 0;
    StreamStatus status_ = StreamStatus::NotOpen;
};

class FileOutputStream final : public FileStream<OutputStream> {
public:
    FileOutputStream(std::string path, bool append) : FileStream(std::move(path)), append_(append) {}

    void open() override {
        if (status_ != StreamStatus::NotOpen) return;
        if (openFile(O_WRONLY | O_CREAT | O_CLOEXEC | (append_ ? O_APPEND : O_TRUNC)))
            status_ = StreamStatus::Open;
    }
    long write(const std::uint8_t* buffer, std::size_t length) override {
        if (status_ != StreamStatus::Open) return -1;
        std::size_t done = 0;
        while (done < length) {
            const ssize_t n = ::write(fd_, buffer + done, length - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                fail(errno);
                return -1;
            }
            done += static_cast<std::size_t>(n);
        }
        return static_cast<long>(done);
    }

private:
    bool append_;
};

}  // namespace

InputStream::~InputStream() = default;
OutputStream::~OutputStream() = default;

std::shared_ptr<InputStream> InputStream::inputStreamWithFileAtPath(const std::string& path) {
    return std::make_shared<FileInputStream>(path);
}

std::shared_ptr<InputStream> InputStream::inputStreamWithData(platform::Data data) {
    return std::make_shared<DataInputStream>(std::move(data));
}

std::shared_ptr<OutputStream> OutputStream::outputStreamToFileAtPath(const std::string& path, bool append) {
    return std::make_shared<FileOutputStream>(path, append);
}

void InputStream::scheduleInRunLoop(RunLoop& loop, std::function<void(StreamEvent)> handler) {
    scheduledLoop_ = loop;
    handler_ = std::move(handler);
    pollQueued_ = false;
    pollScheduled();
}

void InputStream::removeFromRunLoop() {
    scheduledLoop_.reset();
    handler_ = nullptr;
}

void InputStream::pollScheduled() {
    if (!scheduledLoop_ || pollQueued_) return;
    pollQueued_ = true;
    std::weak_ptr<InputStream> weak = weak_from_this();
    auto step = [weak] {
        auto self = weak.lock();
        if (!self || !self->scheduledLoop_) return;
        self->pollQueued_ = false;
        StreamEvent event = StreamEventNone;
        switch (self->streamStatus()) {
            case StreamStatus::Error:
                event = StreamEventErrorOccurred;
                break;
            case StreamStatus::AtEnd:
                event = StreamEventEndEncountered;
                break;
            case StreamStatus::Open:
            case StreamStatus::Reading:
                if (self->hasBytesAvailable()) event = StreamEventHasBytesAvailable;
                break;
            default:
                return;  // not open, or closed: nothing to tell
        }
        if (event == StreamEventNone) {
            // A pipe with nothing in it yet: look again shortly.
            self->pollQueued_ = true;
            self->scheduledLoop_->performAfterDelay(0.01, [weak] {
                if (auto again = weak.lock()) {
                    again->pollQueued_ = false;
                    again->pollScheduled();
                }
            });
            return;
        }
        auto handler = self->handler_;
        if (handler) handler(event);
        if (event == StreamEventHasBytesAvailable) self->pollScheduled();
    };
    scheduledLoop_->perform(std::move(step));
}

}  // namespace platform::net
