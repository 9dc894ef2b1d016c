// NXTransitionFilter: the common ground of the program's own slideshow transitions. A transition mixes
// "inputImage" (the source) and "inputTargetImage" (the target) at the progress "inputTime", 0 to 1, pixel
// by pixel, in the lower-left-origin pixel coordinates of platform::PixelImage; each subclass supplies its
// per-pixel kernel. Times outside 0..1 count as the nearest end. The output has the source's extent; a
// missing target reads as transparent black everywhere. Filters are plain values owned by their user; the
// kernels run on several threads at once but only read the frame they are given.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/graphics/ImageFilter.h"
#include "platform/graphics/PixelImage.h"

class NXTransitionFilter : public platform::ImageFilter {
public:
    void setDefaults() override;
    // Null when there is no source picture.
    platform::FilterImage outputImage() const override;

protected:
    explicit NXTransitionFilter(std::string name) : platform::ImageFilter(std::move(name)) {}

    // What one output picture is computed from. W and H of the formulas are the width and height
    // of the picture each rule names.
    struct Frame {
        const platform::PixelImage& source;
        const platform::PixelImage& target;
        double time;

        // Interpolated samples at a displaced position; transparent black outside the picture.
        platform::PixelColor S(double x, double y) const { return source.sample(x, y); }
        platform::PixelColor T(double x, double y) const { return target.sample(x, y); }
        // The pixels under an undisplaced position, read exactly.
        platform::PixelColor sourcePixel(double x, double y) const { return pixelAt(source, x, y); }
        platform::PixelColor targetPixel(double x, double y) const { return pixelAt(target, x, y); }
    };
    // Computes the colour of the output pixel whose centre is at (x, y).
    using Kernel = std::function<platform::PixelColor(double x, double y)>;
    // Reads the filter's own inputs once and returns the kernel of this frame.
    virtual Kernel kernel(const Frame& frame) const = 0;

    static platform::PixelColor pixelAt(const platform::PixelImage& image, double x, double y);
    // a·(1 − t) + b·t in red, green and blue; alpha 1.
    static platform::PixelColor mix(const platform::PixelColor& a, const platform::PixelColor& b, double t);
    // Component-wise sum, alpha included.
    static platform::PixelColor add(const platform::PixelColor& a, const platform::PixelColor& b);
    // Whether the colour is transparent black: what sampling outside a picture gives.
    static bool isClear(const platform::PixelColor& color) { return color == platform::PixelColor{}; }

    // Registers the filter class under its filter name with the display name and the transition,
    // video and still-image categories; only the first call for a class does anything.
    template <class Filter>
    static void registerTransitionFilter(const std::string& filterName, const std::string& displayName) {
        static std::once_flag once;
        std::call_once(once, [&] {
            platform::ImageFilterRegistry::registerFilterName(
                filterName, [](const std::string& name) { return std::make_shared<Filter>(name); },
                {displayName,
                 {platform::kFilterCategoryTransition, platform::kFilterCategoryVideo,
                  platform::kFilterCategoryStillImage}});
        });
    }
};

// The class-level part every transition shares: its registration and its copies. `Filter` names
// its filter with kFilterName and kDisplayName.
template <class Filter>
class NXTransitionFilterOf : public NXTransitionFilter {
public:
    // Makes the class known to the filter registry under its filter name; once per process.
    static void registerFilter() {
        registerTransitionFilter<Filter>(Filter::kFilterName, Filter::kDisplayName);
    }

    std::shared_ptr<platform::ImageFilter> copy() const override {
        return std::make_shared<Filter>(static_cast<const Filter&>(*this));
    }

protected:
    explicit NXTransitionFilterOf(std::string name) : NXTransitionFilter(std::move(name)) {}
};
