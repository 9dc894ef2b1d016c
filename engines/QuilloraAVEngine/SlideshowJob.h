// The job a slideshow renderer run is given: an XML property list written by the program.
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
    double showDuration = 3;
    double framesPerSecond = 24;
    int width = 720;
    int height = 480;
    std::string targetPath;
};

// Nothing, with the reason in `error`, when the file is no job or lacks the photos or the target.
std::optional<SlideshowJob> readSlideshowJob(const std::string& path, std::string& error);

// "{720, 480}" gives 720 and 480; false for anything else.
bool parseSizeText(const std::string& text, int& width, int& height);

}  // namespace slideshow_renderer
