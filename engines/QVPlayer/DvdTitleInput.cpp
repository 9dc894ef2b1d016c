/*
 * Presents the cells of one DVD title, laid end to end, as a seekable byte stream that FFmpeg can
 * read. open() adds up the cell sizes and makes an AVIOContext whose callbacks get the object
 * itself as their opaque pointer, so the object must outlive the use of the context. readPacket()
 * hands on whole sectors from the reader, while seek() moves the reader and may leave the tail of
 * a split sector in pending_, which the next read gives first. Both keep position_ at the offset
 * of the next byte handed out.
 */
#include "DvdTitleInput.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>

namespace qvplayer {

namespace {
// Sizes the AVIO buffer and also limits a single call to the reader, in readPacket() and in
// seek().
constexpr int kSectorsPerRead = 32;
}

std::unique_ptr<DvdTitleInput> DvdTitleInput::open(const std::string& device, int title, std::string& error) {
    std::unique_ptr<DvdTitleInput> input(new DvdTitleInput);
    input->reader_ = iforead::TitleReader::open(device, title, error);
    if (!input->reader_) return nullptr;
    // Sector ends are inclusive: a cell from 100 to 149 holds 50 sectors. The starts come out
    // ascending from 0, which the binary search in seek() relies on.
    for (const iforead::TitleCell& cell : input->reader_->playback().cells) {
        input->cellStarts_.push_back(input->totalBytes_);
        input->totalBytes_ += std::int64_t(cell.lastSector - cell.firstSector + 1) * iforead::kSectorSize;
    }
    const int bufferSize = kSectorsPerRead * iforead::kSectorSize;
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    // The zero makes the context read-only, hence no write callback.
    input->io_ = avio_alloc_context(buffer, bufferSize, 0, input.get(), &DvdTitleInput::readPacket, nullptr,
                                    &DvdTitleInput::seek);
    // Until a context exists the buffer has no other owner, so it is freed here.
    if (!input->io_) {
        av_free(buffer);
        error = "Out of memory.";
        return nullptr;
    }
    return input;
}

DvdTitleInput::~DvdTitleInput() {
    if (io_) {
        // FFmpeg may have replaced the buffer made in open(), so the context's current one is
        // freed. avio_context_free() does not free it.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

int DvdTitleInput::readPacket(void* opaque, std::uint8_t* buffer, int size) {
    auto* self = static_cast<DvdTitleInput*>(opaque);
    if (!self->pending_.empty()) {
        const int count = std::min<int>(size, int(self->pending_.size()));
        std::memcpy(buffer, self->pending_.data(), std::size_t(count));
        self->pending_.erase(self->pending_.begin(), self->pending_.begin() + count);
        self->position_ += count;
        return count;
    }
    // Rounded down to whole sectors; a request smaller than one sector is refused.
    const int sectors = std::min(size / iforead::kSectorSize, kSectorsPerRead);
    if (sectors <= 0) return AVERROR(EINVAL);
    const int got = self->reader_->read(buffer, sectors);
    if (got == 0) return AVERROR_EOF;
    if (got < 0) return AVERROR(EIO);
    for (int i = 0; i < got; ++i) {
        // One scrambled pack fails the whole read. The flag outlasts the error code and lets
        // Player::run() name the cause.
        if (iforead::isScrambledPack(buffer + i * iforead::kSectorSize)) {
            self->scrambled_ = true;
            return AVERROR(EIO);
        }
    }
    self->position_ += std::int64_t(got) * iforead::kSectorSize;
    return got * iforead::kSectorSize;
}

std::int64_t DvdTitleInput::seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<DvdTitleInput*>(opaque);
    // The force bit is a hint; it is removed so that the comparisons below match.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return self->totalBytes_;
    if (whence == SEEK_CUR) offset += self->position_;
    else if (whence == SEEK_END) offset += self->totalBytes_;
    else if (whence != SEEK_SET) return AVERROR(EINVAL);
    if (offset < 0 || offset > self->totalBytes_) return AVERROR(EINVAL);
    // Whole sectors from the start of the cell that holds the offset; the reader moves by cells.
    const auto cell = std::upper_bound(self->cellStarts_.begin(), self->cellStarts_.end(), offset) - 1;
    // With cells starting at 0, 1000 and 5000, offset 1000 gives index 1, as upper_bound() stops
    // at 5000 and one is taken off.
    const std::size_t index = std::size_t(cell - self->cellStarts_.begin());
    self->reader_->seekToCell(index);
    // Sectors before the target are read and thrown away: a skip of 70 takes 32, 32 and 6 when the
    // reads are full.
    std::int64_t skip = (offset - *cell) / iforead::kSectorSize;
    std::vector<std::uint8_t> scratch(std::size_t(kSectorsPerRead) * iforead::kSectorSize);
    while (skip > 0) {
        const int got = self->reader_->read(scratch.data(), int(std::min<std::int64_t>(skip, kSectorsPerRead)));
        if (got <= 0) return AVERROR(EIO);
        skip -= got;
    }
    // An offset inside a sector: the rest of that sector is what the next read gives.
    self->pending_.clear();
    // For an offset three sectors and 100 bytes into the cell, three sectors were skipped and
    // pending_ gets the fourth from its byte 100 on.
    const std::int64_t inside = (offset - *cell) % iforead::kSectorSize;
    if (inside > 0 && offset < self->totalBytes_) {
        if (self->reader_->read(scratch.data(), 1) != 1) return AVERROR(EIO);
        self->pending_.assign(scratch.begin() + inside, scratch.begin() + iforead::kSectorSize);
    }
    self->position_ = offset;
    return offset;
}

}  // namespace qvplayer
