// Reading one title of a DVD for playing it: where its cells lie, how long each plays, its
// streams and its subpicture palette, and the packs of its cells in order (angle 1). The disc
// engine's reader runs it in a child process, for the reason given in IfoReader.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "iforead.h"

namespace iforead {

constexpr int kSectorSize = 2048;

struct TitleCell {
    std::uint32_t firstSector = 0;  // inside the title set's VOBs
    std::uint32_t lastSector = 0;
    double seconds = 0;
    bool startsChapter = false;  // the first cell of one of the title's chapters
};

struct TitleAudio {
    int streamID = 0;  // 0x80+n AC-3, 0x88+n DTS, 0xA0+n LPCM, 0xC0+n MPEG; 0 when not played
    int format = 0;    // as IFOAudioStream::format
    std::string language;
    int channels = 0;
};

struct TitleSubpicture {
    int streamID = 0;  // 0x20+n for the stream shown with a picture of the title's own aspect
    std::string language;
};

struct TitlePlayback {
    int titleSet = 0;
    int width = 0;
    int height = 0;
    double displayAspect = 4.0 / 3.0;
    double frameRate = 25;
    double seconds = 0;  // the cells' playing time together
    std::vector<TitleCell> cells;
    std::vector<TitleAudio> audio;
    std::vector<TitleSubpicture> subpictures;
    // The program chain's colours as the disc gives them: 0x00YYCrCb.
    std::array<std::uint32_t, 16> palette{};
};

// An open disc and one of its titles. Not thread-safe; one reader per thread.
class TitleReader {
public:
    // Opens the DVD at path and reads title `titleNumber` (from 1). Null, with the reason in
    // words for the user in `error`, when the disc or its information files cannot be read or the
    // disc has no such title.
    static std::unique_ptr<TitleReader> open(const std::string& path, int titleNumber, std::string& error);
    ~TitleReader();

    const TitlePlayback& playback() const { return playback_; }
    // Positions the reading at the first sector of cell `index`.
    void seekToCell(std::size_t index);
    // Reads up to `count` sectors of the title's cells, in order, into `buffer`: the number read,
    // 0 at the end of the last cell, -1 when the disc cannot be read there.
    int read(std::uint8_t* buffer, int count);

private:
    struct Disc;
    TitleReader();

    std::unique_ptr<Disc> disc_;
    TitlePlayback playback_;
    std::size_t cell_ = 0;
    std::uint32_t sector_ = 0;
};

// True when the pack's payload is scrambled (the PES scrambling bits of an audio, video or
// private stream pack); such a disc needs a descrambler we do not have.
bool isScrambledPack(const std::uint8_t* pack);

}  // namespace iforead
