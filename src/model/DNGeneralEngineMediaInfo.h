// The general converter engine's own count of the video and audio streams of a file, which the
// inspection compares with the media-information library's: some argument builders map streams
// differently when the two disagree. The engine library is loaded on first use and kept; calls
// are serialised, so any thread may ask.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

struct DNEngineStreamCounts {
    std::int32_t videoStreams = 0;
    std::int32_t audioStreams = 0;
};

class DNGeneralEngineMediaInfo {
public:
    // The engine in the bundle's frameworks folder ("dazuruziv.so").
    static DNGeneralEngineMediaInfo& shared();

    explicit DNGeneralEngineMediaInfo(std::string libraryPath);
    ~DNGeneralEngineMediaInfo();
    DNGeneralEngineMediaInfo(const DNGeneralEngineMediaInfo&) = delete;
    DNGeneralEngineMediaInfo& operator=(const DNGeneralEngineMediaInfo&) = delete;

    // The engine's counts for the file; nullopt when the engine gives no record (it cannot read the
    // file, or the engine itself cannot be loaded, which is logged once).
    std::optional<DNEngineStreamCounts> streamCounts(const std::string& path);

private:
    bool loadLocked();

    std::mutex lock_;
    std::string libraryPath_;
    void* module_ = nullptr;
    const void* interface_ = nullptr;
    bool loadTried_ = false;
};
