// The general converter engine's own count of the streams of a file. The inspection compares its
// video and audio counts with the media-information library's (some argument builders map streams
// differently when the two disagree); the video editor takes a subtitle file only when the engine
// finds a subtitle stream in it; the picture's length from the engine completes a transport
// stream's, which the library gives short, and its rate one the library does not give; the
// engine's lengths stand in for those the library does not give (a file whose container records
// none, which the engine measures from its packets) or gives wrong (a file whose clock jumps, which
// the library times from its first timestamp to its last); the builders place the sound against
// where the picture starts, and name the streams by the engine's order of them. The engine comes
// from its loader on first use; calls are serialised, so any thread may ask.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class DNGeneralEngineLibrary;

struct DNEngineStreamCounts {
    std::int32_t videoStreams = 0;
    std::int32_t audioStreams = 0;
    // How sure the engine is of the container (1 to 100); 25 or below, the file may be noise that
    // a raw bitstream reader took.
    std::int32_t probeScore = 0;
    std::int32_t subtitleStreams = 0;
    // The engine's own length of the first picture; 0 when it does not know it.
    std::int32_t videoMilliseconds = 0;
    // How long after the file's start the first picture starts; 0 when it does not know it.
    std::int32_t videoStartMicroseconds = 0;
    // The first picture's frames a second; 0 when the engine does not know them.
    double videoFramesPerSecond = 0;
    // How long after the file's start the first sound starts; 0 when it does not know it.
    std::int32_t audioStartMicroseconds = 0;
    // The file's length from its earliest stream's start to its latest one's end; 0 when unknown.
    std::int64_t fileMicroseconds = 0;
    // The engine's own length of the first sound; 0 when it does not know it.
    std::int32_t audioMilliseconds = 0;
    // Whether the engine measured the lengths from every packet: the file's container records none.
    bool lengthsMeasured = false;
    // The identifiers of the pictures and the sounds in the engine's order, -1 where it knows none
    // (DNAVMediaInfo's).
    std::vector<std::int64_t> videoIdentifiers;
    std::vector<std::int64_t> audioIdentifiers;
    // Whether the file's clock jumps (two recordings joined end to end, a lost signal): the
    // engine's lengths are then what it plays, across the jumps.
    bool clockJumps = false;
    // The identifiers of the subtitles in the engine's order, as those of the pictures and sounds.
    std::vector<std::int64_t> subtitleIdentifiers;
};

class DNGeneralEngineMediaInfo {
public:
    // Over the process's one loaded engine.
    static DNGeneralEngineMediaInfo& shared();

    // Over an engine of its own, loaded from the path.
    explicit DNGeneralEngineMediaInfo(std::string libraryPath);
    ~DNGeneralEngineMediaInfo();
    DNGeneralEngineMediaInfo(const DNGeneralEngineMediaInfo&) = delete;
    DNGeneralEngineMediaInfo& operator=(const DNGeneralEngineMediaInfo&) = delete;

    // The engine's counts for the file; nullopt when the engine gives no record (it cannot read the
    // file, or the engine itself cannot be loaded, which is logged once).
    std::optional<DNEngineStreamCounts> streamCounts(const std::string& path);

private:
    explicit DNGeneralEngineMediaInfo(DNGeneralEngineLibrary& library);

    std::unique_ptr<DNGeneralEngineLibrary> ownLibrary_;
    DNGeneralEngineLibrary& library_;
    std::mutex lock_;
    bool loadFailureLogged_ = false;
};
