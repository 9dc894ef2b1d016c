// The read-ahead of "-cache KB" for network input: a thread reads the address ahead of the
// demuxer into a buffer of that size, so that short stalls of the network do not stop the
// picture, and the status lines tell how full the buffer is. Seeks empty the buffer and read on
// from the new place. The AVIOContext is used on the main thread; the reading runs on its own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct AVIOContext;

namespace qvplayer {

class ReadAheadCache {
public:
    // Opens `url` for reading: null, with the reason in `error`, when it cannot be opened.
    static std::unique_ptr<ReadAheadCache> open(const std::string& url, int kilobytes, std::string& error);
    ~ReadAheadCache();

    AVIOContext* io() const { return io_; }
    // How full the buffer is, in percent; 100 once the whole input has been read.
    int fillPercent() const;

private:
    ReadAheadCache() = default;
    void readAhead();
    static int read(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    AVIOContext* source_ = nullptr;
    AVIOContext* io_ = nullptr;
    std::size_t capacity_ = 0;
    std::int64_t size_ = -1;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::uint8_t> buffer_;
    std::int64_t position_ = 0;        // of the buffer's first byte in the input
    std::int64_t seekTo_ = -1;         // asked of the reading thread
    bool endOfInput_ = false;
    int failure_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace qvplayer
