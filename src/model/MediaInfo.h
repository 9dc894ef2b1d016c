// The media-information library, loaded at run time: MediaInfoLibrary is the loaded library (once
// per process for the shared one), MediaInfo one handle of it, made for one inspection and deleted
// at its end.
//
// The library's text calls convert with the calling thread's character-type locale; every call
// here runs under a UTF-8 one so that file names and values outside ASCII survive whatever the
// process locale is. A handle belongs to the thread that made it; separate handles may be used on
// separate threads. Every text the library returns is copied at once, since its next call reuses
// the buffer.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/foundation/DynamicLibrary.h"

// The library's stream kinds.
enum class MediaInfoStreamKind : int { General = 0, Video = 1, Audio = 2, Text = 3 };

class MediaInfoLibrary {
public:
    // The copy in the bundle's frameworks folder when there is one, else the system's. Loaded on
    // the first call; a failure is logged and printed once and then reported by loadError().
    static const MediaInfoLibrary& shared();

    // Loads the library from a path, or by its name from the system's library folders.
    explicit MediaInfoLibrary(const std::string& fileOrName);
    MediaInfoLibrary(const MediaInfoLibrary&) = delete;
    MediaInfoLibrary& operator=(const MediaInfoLibrary&) = delete;

    bool isLoaded() const { return loaded_; }
    // The dynamic loader's message when loading failed; empty when loaded.
    const std::string& loadError() const { return loadError_; }

private:
    friend class MediaInfo;
    using NewFn = void* (*)();
    using DeleteFn = void (*)(void*);
    using OpenFn = std::size_t (*)(void*, const char*);
    using GetFn = const char* (*)(void*, int, std::size_t, const char*, int, int);
    using CountGetFn = std::size_t (*)(void*, int, std::size_t);
    using OptionFn = const char* (*)(void*, const char*, const char*);

    platform::DynamicLibrary library_;
    bool loaded_ = false;
    std::string loadError_;
    NewFn new_ = nullptr;
    DeleteFn delete_ = nullptr;
    OpenFn open_ = nullptr;
    GetFn get_ = nullptr;
    CountGetFn countGet_ = nullptr;
    OptionFn option_ = nullptr;
};

class MediaInfo {
public:
    // A new handle; invalid when the library is not loaded or gives none.
    explicit MediaInfo(const MediaInfoLibrary& library);
    ~MediaInfo();
    MediaInfo(const MediaInfo&) = delete;
    MediaInfo& operator=(const MediaInfo&) = delete;

    bool isValid() const { return handle_ != nullptr; }
    // Opens the file by its path, whatever bytes its name holds; false when the library cannot read
    // it, or has not read it within the time limit. The library also opens the files that a
    // playlist or reference names, and opening a FIFO among them never returns: the opening runs on
    // a thread of its own, and one still running at the limit keeps the handle (this object is
    // invalid from then on).
    bool open(const std::string& path);
    // Eight seconds unless set; for tests.
    static std::chrono::milliseconds openTimeLimit();
    static void setOpenTimeLimit(std::chrono::milliseconds limit);
    // The value of the parameter, looked up by name, as text; empty when there is none.
    std::string get(MediaInfoStreamKind kind, std::size_t streamNumber, const std::string& parameter) const;
    // The number of streams of the kind.
    std::size_t count(MediaInfoStreamKind kind) const;

private:
    const MediaInfoLibrary& library_;
    void* handle_ = nullptr;
};
