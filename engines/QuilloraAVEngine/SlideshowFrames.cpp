/*
 * Turns a frame number into pixels: the frame's time picks a photo's slot, and the offset within
 * the slot decides between the still photo and a mix with the next one. Loaded pictures and chosen
 * transition codes are kept in maps between calls, and old pictures are dropped, so frames are
 * meant to be asked for in rising order. Calling hasReadablePhoto first also gives unreadable
 * photos at the start a picture, as they have no earlier one to fall back on.
 */
#include "SlideshowFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shared/slideshowRender/NXEffectManager.h"
#include "shared/slideshowRender/NXEncoderUtility.h"

namespace slideshow_renderer {

namespace {

constexpr std::int32_t kRandomTransition = 19;
constexpr std::int32_t kLastTransition = 17;

}  // namespace

// Three photos of 3 s at 24 frames a second give 3 x 4 x 24 = 288 frames; the count is at least 1.
SlideshowFrames::SlideshowFrames(const SlideshowJob& job, int width, int height)
    : job_(job),
      width_(width),
      height_(height),
      frameCount_(std::max<std::int64_t>(1, std::llround(static_cast<double>(job.photos.size()) *
                                                         job.secondsPerPhoto() * job.framesPerSecond))),
      transitionSeconds_(job.effects.empty() ? 0.0 : SlideshowJob::kTransitionSeconds) {}

double SlideshowFrames::seconds() const {
    return static_cast<double>(frameCount_) / job_.framesPerSecond;
}

bool SlideshowFrames::hasReadablePhoto() {
    for (std::size_t i = 0; i < job_.photos.size(); ++i) {
        auto image = NXEncoderUtility::CIImageForContentOfFile(
            job_.photos[i], platform::Size{static_cast<double>(width_), static_cast<double>(height_)});
        if (image && !image->isEmpty()) {
            // Photos before the first readable one show it.
            for (std::size_t k = 0; k <= i; ++k) pictures_[k] = image;
            return true;
        }
        std::fprintf(stderr, "The photo %s cannot be read.\n", job_.photos[i].c_str());
    }
    return false;
}

platform::FilterImage SlideshowFrames::picture(std::size_t index) {
    if (auto found = pictures_.find(index); found != pictures_.end()) return found->second;
    platform::FilterImage image = NXEncoderUtility::CIImageForContentOfFile(
        job_.photos[index], platform::Size{static_cast<double>(width_), static_cast<double>(height_)});
    if (!image || image->isEmpty()) {
        std::fprintf(stderr, "The photo %s cannot be read; the one before stays.\n",
                     job_.photos[index].c_str());
        // The photo before may fall back in turn, down to a picture still held or to photo 0,
        // whose null image bytesOf turns into zero bytes.
        image = index > 0 ? picture(index - 1) : nullptr;
    }
    // Frames go forwards: only this photo and the next are needed from now on.
    pictures_.erase(pictures_.begin(), pictures_.lower_bound(index > 0 ? index - 1 : 0));
    pictures_[index] = image;
    return image;
}

std::int32_t SlideshowFrames::transitionAfter(std::size_t index) {
    // Every frame of a transition asks again, so a random choice is kept; a new draw would switch
    // the effect halfway.
    if (auto found = transitions_.find(index); found != transitions_.end()) return found->second;
    // The list must not be empty: frame() comes here only with transitionSeconds_ above zero,
    // which implies codes. With three codes, photo 4 takes entry 4 % 3 = 1.
    std::int32_t code = job_.effects[index % job_.effects.size()];
    if (code == kRandomTransition)
        code = std::uniform_int_distribution<std::int32_t>(0, kLastTransition)(random_);
    transitions_[index] = code;
    return code;
}

std::vector<std::uint8_t> SlideshowFrames::frame(std::int64_t index, std::string& photo) {
    const double time = static_cast<double>(index) / job_.framesPerSecond;
    const std::size_t count = job_.photos.size();
    const double slotSeconds = job_.secondsPerPhoto();
    // The upper bound keeps a time at or past the end on the last photo.
    const std::size_t slot =
        std::min(count - 1, static_cast<std::size_t>(std::max(0.0, std::floor(time / slotSeconds))));
    const double offset = time - static_cast<double>(slot) * slotSeconds;
    const double transitionStart = job_.showDuration;
    photo = job_.photos[slot];
    if (transitionSeconds_ <= 0 || slot + 1 >= count || offset < transitionStart)
        return bytesOf(picture(slot));

    // With 3 s stills at 24 frames a second, frame 84 is at 3.5 s: slot 0, offset 3.5, progress
    // 0.5.
    const auto progress = static_cast<float>((offset - transitionStart) / transitionSeconds_);
    platform::FilterImage from = picture(slot);
    platform::FilterImage to = picture(slot + 1);
    platform::FilterImage mixed =
        NXEffectManager::instance()->effectImageWithFromImage(from, to, transitionAfter(slot), progress);
    return bytesOf(mixed ? mixed : (progress < 0.5f ? from : to));
}

std::vector<std::uint8_t> SlideshowFrames::bytesOf(const platform::FilterImage& image) const {
    if (!image || image->isEmpty()) return std::vector<std::uint8_t>(std::size_t(width_) * height_ * 4, 0);
    if (image->width() == width_ && image->height() == height_) return image->topDownBytes();
    return image->scaled(width_, height_).topDownBytes();
}

}  // namespace slideshow_renderer
