// The built-in image filters: one filter class driven by a table of definitions, and the helpers
// their kernels share. Internal to the graphics library.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/ImageFilter.h"

namespace platform {

struct BuiltinFilterDefinition {
    std::string name;
    ImageFilterRegistry::Attributes attributes;
    std::vector<std::pair<std::string, FilterValue>> defaults;
    // The output picture from the filter's inputs.
    std::function<FilterImage(const ImageFilter&)> compute;
};

using BuiltinFilterRegistrar = std::function<void(const std::string& name, ImageFilterRegistry::Constructor,
                                                  ImageFilterRegistry::Attributes)>;
// Hands every built-in filter to `add`.
void registerBuiltinFilters(const BuiltinFilterRegistrar& add);

std::vector<BuiltinFilterDefinition> builtinTransitionFilters();
std::vector<BuiltinFilterDefinition> builtinCompositingFilters();
std::vector<BuiltinFilterDefinition> builtinColorAdjustmentFilters();
BuiltinFilterDefinition rippleTransitionDefinition(ImageFilterRegistry::Attributes attributes);
BuiltinFilterDefinition pageCurlTransitionDefinition(ImageFilterRegistry::Attributes attributes);

// Colour arithmetic on premultiplied colours.
PixelColor mixColors(const PixelColor& a, const PixelColor& b, float t);  // a at 0, b at 1
PixelColor scaledColor(const PixelColor& c, float k);                     // every component times k
PixelColor scaledBrightness(const PixelColor& c, float k);                // the colour times k, alpha kept
PixelColor sourceOver(const PixelColor& top, const PixelColor& bottom);
float luminance(const PixelColor& c);
// An RGBA vector input (straight alpha) as a premultiplied colour.
PixelColor colorFromVector(const FilterVector& v);
Rect rectFromVector(const FilterVector& v);

// The inputs every transition shares: the pictures it goes from and to, its time (clamped to
// 0..1) and the size of its output (the source's, or the target's when there is no source).
class TransitionFrame {
public:
    explicit TransitionFrame(const ImageFilter& filter);
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    float time() const { return time_; }
    Rect extent() const { return Rect(0, 0, width_, height_); }
    const PixelImage& source() const { return source_ ? *source_ : empty_; }
    const PixelImage& target() const { return target_ ? *target_ : empty_; }
    PixelColor from(double x, double y) const { return source().sample(x, y); }
    PixelColor to(double x, double y) const { return target().sample(x, y); }
    // The picture whose pixel centres are coloured by the kernel; null when the frame is empty.
    FilterImage render(const std::function<PixelColor(double, double)>& kernel) const;

private:
    static const PixelImage empty_;
    FilterImage source_;
    FilterImage target_;
    float time_ = 0;
    int width_ = 0;
    int height_ = 0;
};

// The picture's colour at the position, moved inside the picture first: no fading edge.
PixelColor sampleInside(const PixelImage& image, double x, double y);
// The range of x·dx + y·dy over the rectangle's corners.
std::pair<double, double> projectedRange(const Rect& rect, double dx, double dy);
// The distance from the point to the rectangle's farthest corner.
double farthestCornerDistance(const Rect& rect, double x, double y);

}  // namespace platform
