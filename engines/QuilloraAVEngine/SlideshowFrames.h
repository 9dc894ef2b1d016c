// The frames of a slideshow: each photo fitted into the frame with black bars and shown for the
// job's duration, then a one-second transition to the next photo, its code taken in turn from the
// job's list (19 picks one at random; no codes give a cut after that second). The last photo
// stays for its second, so the movie lasts (duration + 1) x photos, as the editor's preview plays.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "SlideshowJob.h"
#include "platform/graphics/ImageFilter.h"

namespace slideshow_renderer {

class SlideshowFrames {
public:
    SlideshowFrames(const SlideshowJob& job, int width, int height);

    // Whether any photo of the job can be read; reads photos until one can.
    bool hasReadablePhoto();
    std::int64_t frameCount() const { return frameCount_; }
    double seconds() const;
    // The frame's pixels, RGBA, top row first; `photo` is the path of the photo it shows.
    std::vector<std::uint8_t> frame(std::int64_t index, std::string& photo);

private:
    // The fitted picture of the photo; a photo that cannot be read shows the one before it.
    platform::FilterImage picture(std::size_t index);
    std::int32_t transitionAfter(std::size_t index);
    std::vector<std::uint8_t> bytesOf(const platform::FilterImage& image) const;

    SlideshowJob job_;
    int width_;
    int height_;
    std::int64_t frameCount_;
    double transitionSeconds_;
    std::map<std::size_t, platform::FilterImage> pictures_;
    std::map<std::size_t, std::int32_t> transitions_;
    std::mt19937 random_{std::random_device{}()};
};

}  // namespace slideshow_renderer
