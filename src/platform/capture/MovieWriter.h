// platform::capture::MovieWriter: writes a QuickTime movie (.mov) with H.264 picture and, when
// asked, AAC sound, as frames arrive. The movie is written in fragments, one for each picture
// (with the sound beside it), each pushed to the file once the next picture is encoded, so a
// recording cut short (a full disc, a crash) stays playable up to its last whole fragment.
// Every write reports failure, and the first error is kept: after it nothing more is written,
// and finish() cuts the file back to its last whole fragment.
//
// Safe to call from several threads (picture and sound come from their own).
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/capture/CapturePresets.h"

struct AVFrame;

namespace platform::capture {

class MovieWriter {
public:
    struct Settings {
        std::string path;
        PixelSize size;      // of the picture, even sides
        int frameRate = 10;  // time scale of the picture's timestamps
        bool sound = false;
        int sampleRate = 48000;  // sound is given as planar floats, two channels
    };

    // Null with the reason in `error` when the file cannot be made or the encoders refuse.
    static std::unique_ptr<MovieWriter> create(const Settings& settings, std::string& error);
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // A picture in the movie's size and 4:2:0 planar form at `pts` (in 1/frameRate s); a pts
    // not after the last one is dropped.
    bool writePicture(AVFrame* picture, long long pts);
    // `count` samples of two planar float channels following the sound written so far.
    bool writeSound(const float* left, const float* right, int count);
    // Flushes the encoders and closes the file. Empty on success, else what went wrong (also
    // the first error of an earlier write).
    std::string finish();

    std::string error() const;
    const Settings& settings() const { return settings_; }
    // The pictures in the movie's whole fragments: after finish(), the pictures it plays.
    long long picturesKept() const;

private:
    struct Impl;
    explicit MovieWriter(Settings settings);
    Settings settings_;
    std::unique_ptr<Impl> impl_;
    mutable std::mutex mutex_;
};

// FFmpeg's text for an error code.
std::string libavErrorText(int code);

}  // namespace platform::capture
