/*
 * Puts a byte buffer between a network source and the AVIOContext given to the demuxer. The
 * reading thread appends chunks at the buffer's end, and the read callback takes bytes from its
 * front and moves position_ along. A seek that the buffer cannot serve is left in seekTo_ for the
 * thread, which moves the source and empties the buffer. One mutex guards this shared state and
 * one condition variable announces its changes in both directions; source_ itself is used without
 * the lock, by the thread alone once it runs.
 */
#include "ReadAheadCache.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <vector>

namespace qvplayer {

namespace {
constexpr int kChunk = 16 * 1024;
}

std::unique_ptr<ReadAheadCache> ReadAheadCache::open(const std::string& url, int kilobytes, std::string& error) {
    std::unique_ptr<ReadAheadCache> cache(new ReadAheadCache);
    const int status = avio_open2(&cache->source_, url.c_str(), AVIO_FLAG_READ, nullptr, nullptr);
    if (status < 0) {
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(status, reason, sizeof(reason));
        error = "Cannot open " + url + ": " + reason + ".";
        return nullptr;
    }
    cache->size_ = avio_size(cache->source_);
    // The floor of four chunks is 65536 bytes, so -cache values up to 64 all give the same buffer.
    // The thread reads only when a whole chunk fits, so a capacity below one chunk would never
    // fill.
    cache->capacity_ = std::max<std::size_t>(std::size_t(kilobytes) * 1024, 4 * kChunk);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kChunk));
    cache->io_ = avio_alloc_context(buffer, kChunk, 0, cache.get(), &ReadAheadCache::read, nullptr,
                                    &ReadAheadCache::seek);
    if (!cache->io_) {
        av_free(buffer);
        error = "Out of memory.";
        return nullptr;
    }
    // Addresses that cannot seek are read straight through.
    cache->io_->seekable = (cache->source_->seekable & AVIO_SEEKABLE_NORMAL) ? AVIO_SEEKABLE_NORMAL : 0;
    // Started last: the thread uses source_ and capacity_, and size_ is later read without the
    // lock because it no longer changes.
    cache->thread_ = std::thread([raw = cache.get()] { raw->readAhead(); });
    return cache;
}

ReadAheadCache::~ReadAheadCache() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The thread must be gone before source_ is closed. It was never started if open() failed
    // early.
    if (thread_.joinable()) thread_.join();
    if (io_) {
        // avio_context_free leaves the buffer alone, and the library may have replaced the one
        // allocated in open(), so the context's current pointer is freed.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    avio_closep(&source_);
}

int ReadAheadCache::fillPercent() const {
    std::lock_guard lock(mutex_);
    if (endOfInput_) return 100;
    return int(std::min<std::size_t>(100, buffer_.size() * 100 / capacity_));
}

void ReadAheadCache::readAhead() {
    std::vector<std::uint8_t> chunk(kChunk);
    std::unique_lock lock(mutex_);
    for (;;) {
        // A seek request wakes the thread even after the end of the input or a failure, so seeking
        // back can set reading going again.
        changed_.wait(lock, [&] {
            return stopping_ || seekTo_ >= 0 || (!endOfInput_ && !failure_ && buffer_.size() + kChunk <= capacity_);
        });
        if (stopping_) return;
        if (seekTo_ >= 0) {
            const std::int64_t target = seekTo_;
            seekTo_ = -1;
            lock.unlock();
            const std::int64_t landed = avio_seek(source_, target, SEEK_SET);
            lock.lock();
            buffer_.clear();
            // Set even when the seek failed, because seek() waits for this value and then reports
            // failure_.
            position_ = target;
            endOfInput_ = false;
            failure_ = landed < 0 ? int(landed) : 0;
            changed_.notify_all();
            continue;
        }
        lock.unlock();
        // The network read runs without the lock, so the player reads what is there meanwhile.
        const int got = avio_read(source_, chunk.data(), kChunk);
        lock.lock();
        if (seekTo_ >= 0) continue;  // what was read belongs to the old place
        if (got > 0)
            buffer_.insert(buffer_.end(), chunk.begin(), chunk.begin() + got);
        else if (got == AVERROR_EOF || got == 0)
            endOfInput_ = true;
        else
            failure_ = got;
        changed_.notify_all();
    }
}

int ReadAheadCache::read(void* opaque, std::uint8_t* buffer, int size) {
    auto* self = static_cast<ReadAheadCache*>(opaque);
    std::unique_lock lock(self->mutex_);
    // A pending seek holds the reader back, so it is not given bytes from the old place. Buffered
    // bytes go out before an end or a failure is reported.
    self->changed_.wait(lock, [&] {
        return self->stopping_ || (self->seekTo_ < 0 && (!self->buffer_.empty() || self->endOfInput_ || self->failure_));
    });
    if (self->buffer_.empty()) {
        if (self->failure_) return self->failure_;
        return AVERROR_EOF;
    }
    const std::size_t count = std::min<std::size_t>(std::size_t(size), self->buffer_.size());
    std::copy_n(self->buffer_.begin(), count, buffer);
    self->buffer_.erase(self->buffer_.begin(), self->buffer_.begin() + std::ptrdiff_t(count));
    self->position_ += std::int64_t(count);
    self->changed_.notify_all();
    return int(count);
}

std::int64_t ReadAheadCache::seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<ReadAheadCache*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return self->size_ >= 0 ? self->size_ : AVERROR(ENOSYS);
    std::unique_lock lock(self->mutex_);
    if (whence == SEEK_CUR) offset += self->position_;
    else if (whence == SEEK_END) {
        if (self->size_ < 0) return AVERROR(ENOSYS);
        offset += self->size_;
    } else if (whence != SEEK_SET) {
        return AVERROR(EINVAL);
    }
    if (offset < 0) return AVERROR(EINVAL);
    // Forward inside what is buffered: drop up to there.
    const std::int64_t ahead = offset - self->position_;
    // With position_ 1000 and 500 bytes buffered, a seek to 1200 drops 200 bytes and one to 1500
    // drops them all; 900 or 1600 goes to the thread.
    if (self->seekTo_ < 0 && ahead >= 0 && ahead <= std::int64_t(self->buffer_.size())) {
        self->buffer_.erase(self->buffer_.begin(), self->buffer_.begin() + ahead);
        self->position_ = offset;
        self->changed_.notify_all();
        return offset;
    }
    self->seekTo_ = offset;
    self->changed_.notify_all();
    self->changed_.wait(lock, [&] { return self->stopping_ || self->seekTo_ < 0; });
    // Wait for the thread to land.
    self->changed_.wait(lock, [&] { return self->stopping_ || self->position_ == offset; });
    if (self->failure_) return self->failure_;
    return offset;
}

}  // namespace qvplayer
