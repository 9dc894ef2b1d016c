// One title of a DVD as a byte stream for the MPEG program-stream demuxer: the packs of its cells
// in order, read with the DVD structure reader's title reading, behind an AVIOContext.
// One thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TitleReader.h"

struct AVIOContext;

namespace qvplayer {

class DvdTitleInput {
public:
    // Null, with the reason in words in `error`, when the disc or title cannot be read.
    static std::unique_ptr<DvdTitleInput> open(const std::string& device, int title, std::string& error);
    ~DvdTitleInput();

    AVIOContext* io() const { return io_; }
    const iforead::TitlePlayback& playback() const { return reader_->playback(); }
    // Set when the reading stopped at a scrambled pack.
    bool scrambled() const { return scrambled_; }

private:
    DvdTitleInput() = default;
    static int readPacket(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    std::unique_ptr<iforead::TitleReader> reader_;
    AVIOContext* io_ = nullptr;
    std::vector<std::int64_t> cellStarts_;  // byte offset of each cell in the stream
    std::int64_t totalBytes_ = 0;
    std::int64_t position_ = 0;
    std::vector<std::uint8_t> pending_;  // the rest of a sector a seek landed inside
    bool scrambled_ = false;
};

}  // namespace qvplayer
