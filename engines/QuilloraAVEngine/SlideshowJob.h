// The job a slideshow renderer run is given: an XML property list written by the program. The
// file lies in the temporary folder and is read as hostile: sizes and lengths are bounded, every
// photo and piece of music must be a local regular file, and the movie stays in the target's
// folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace slideshow_renderer {

struct SlideshowJob {
    std::vector<std::string> photos;
    std::vector<std::string> audio;
    // Transition codes to take in turn; none for plain cuts.
    std::vector<std::int32_t> effects;
    // How long each photo stands still; a one-second transition to the next photo follows it
    // (the last photo stays for that second), so each photo takes secondsPerPhoto().
    double showDuration = 3;
    double framesPerSecond = 24;
    int width = 720;
    int height = 480;
    std::string targetPath;

    static constexpr double kTransitionSeconds = 1.0;
    double secondsPerPhoto() const { return showDuration + kTransitionSeconds; }
};

// DCI 4K: every output profile's frame fits, and one frame of raw pixels is then 64 MiB. Beyond
// it the frames alone would exhaust memory.
inline constexpr int kMaxFrameSide = 4096;
// A day: far past any slideshow of photos and music, and the frame count stays small enough to
// count and to encode.
inline constexpr double kMaxMovieSeconds = 24 * 60 * 60;
inline constexpr double kMaxFramesPerSecond = 240;

// Nothing, with the reason in `error`, when the file is no job, lacks the photos or the target,
// or asks for more than the bounds above. Looks at no file but the job.
std::optional<SlideshowJob> readSlideshowJob(const std::string& path, std::string& error);

// Whether the files the job names may be used: photos and music are local regular files (a photo
// that is gone is allowed, it shows the one before), and the target's folder exists. False with
// the reason in `error` otherwise.
bool checkJobFiles(const SlideshowJob& job, std::string& error);

// "{720, 480}" gives 720 and 480; false for anything else, or a side outside 1 to kMaxFrameSide.
bool parseSizeText(const std::string& text, int& width, int& height);

}  // namespace slideshow_renderer
