/*
 * Drives every transition: outputImage gathers the pictures and the clamped time into a frame,
 * asks the subclass for a kernel and runs it over the source's extent. The helpers below serve
 * those kernels.
 */
#include "shared/slideshowRender/NXTransitionFilter.h"

#include <algorithm>
#include <cmath>

using platform::PixelColor;
using platform::PixelImage;

void NXTransitionFilter::setDefaults() {
    platform::ImageFilter::setDefaults();
    setValue("inputTime", 0.0);
}

platform::FilterImage NXTransitionFilter::outputImage() const {
    const platform::FilterImage source = imageForKey("inputImage");
    if (!source || source->isEmpty()) return nullptr;
    // An empty picture lets kernels read a target without testing for null.
    static const PixelImage kNoPicture;
    const platform::FilterImage target = imageForKey("inputTargetImage");
    // Times outside 0..1 (or no number at all) would send the samples to undefined places.
    const double time = numberForKey("inputTime");
    // The frame only refers to the pictures, and kernels capture the frame by reference, so all of
    // them must outlive the generate call.
    const Frame frame{*source, target ? *target : kNoPicture,
                      std::isnan(time) ? 0.0 : std::clamp(time, 0.0, 1.0)};
    const Kernel pixelKernel = kernel(frame);
    return std::make_shared<const PixelImage>(
        PixelImage::generate(source->width(), source->height(), pixelKernel));
}

PixelColor NXTransitionFilter::pixelAt(const PixelImage& image, double x, double y) {
    // Rounding down, not towards zero, sends −0.5 to pixel −1, outside the picture, instead of to
    // pixel 0.
    return image.pixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

PixelColor NXTransitionFilter::mix(const PixelColor& a, const PixelColor& b, double t) {
    const auto blend = [t](float from, float to) { return static_cast<float>(from * (1.0 - t) + to * t); };
    return {blend(a.red, b.red), blend(a.green, b.green), blend(a.blue, b.blue), 1.0f};
}

PixelColor NXTransitionFilter::add(const PixelColor& a, const PixelColor& b) {
    return {a.red + b.red, a.green + b.green, a.blue + b.blue, a.alpha + b.alpha};
}
