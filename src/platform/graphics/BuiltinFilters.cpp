/*
 * Turns tables of filter definitions into registered filters, and supplies the colour, geometry
 * and frame helpers their kernels call. Registration gathers the definitions and gives each a
 * constructor; a filter built that way passes itself to its definition's compute function, which
 * reads the inputs back by key. Transition kernels first build a TransitionFrame from the filter,
 * then hand it a per-pixel function to render.
 */
#include "platform/graphics/BuiltinFilters.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform {

namespace {

class BuiltinFilter : public ImageFilter {
public:
    explicit BuiltinFilter(std::shared_ptr<const BuiltinFilterDefinition> definition)
        : ImageFilter(definition->name), definition_(std::move(definition)) {}

    void setDefaults() override {
        // The base runs first, so the definition's own values land last and win.
        ImageFilter::setDefaults();
        for (const auto& [key, value] : definition_->defaults) setValue(key, value);
    }
    FilterImage outputImage() const override { return definition_->compute(*this); }
    // The copy shares the definition, which is const, and so cannot alter it for other filters.
    std::shared_ptr<ImageFilter> copy() const override { return std::make_shared<BuiltinFilter>(*this); }

private:
    std::shared_ptr<const BuiltinFilterDefinition> definition_;
};

}  // namespace

void registerBuiltinFilters(const BuiltinFilterRegistrar& add) {
    auto definitions = builtinTransitionFilters();
    for (auto& definition : builtinCompositingFilters()) definitions.push_back(std::move(definition));
    for (auto& definition : builtinColorAdjustmentFilters()) definitions.push_back(std::move(definition));
    for (auto& definition : definitions) {
        // The constructor lambda holds this pointer, keeping the definition alive after the local
        // list is gone. Name and attributes are read from it because the list's entry has been
        // moved from.
        auto shared = std::make_shared<const BuiltinFilterDefinition>(std::move(definition));
        add(
            shared->name, [shared](const std::string&) { return std::make_shared<BuiltinFilter>(shared); },
            shared->attributes);
    }
}

PixelColor mixColors(const PixelColor& a, const PixelColor& b, float t) {
    const float s = 1.0f - t;
    return {a.red * s + b.red * t, a.green * s + b.green * t, a.blue * s + b.blue * t,
            a.alpha * s + b.alpha * t};
}

PixelColor scaledColor(const PixelColor& c, float k) {
    return {c.red * k, c.green * k, c.blue * k, c.alpha * k};
}

PixelColor scaledBrightness(const PixelColor& c, float k) {
    return {c.red * k, c.green * k, c.blue * k, c.alpha};
}

PixelColor sourceOver(const PixelColor& top, const PixelColor& bottom) {
    const float rest = 1.0f - top.alpha;
    return {top.red + bottom.red * rest, top.green + bottom.green * rest, top.blue + bottom.blue * rest,
            top.alpha + bottom.alpha * rest};
}

float luminance(const PixelColor& c) {
    return 0.2126f * c.red + 0.7152f * c.green + 0.0722f * c.blue;
}

PixelColor colorFromVector(const FilterVector& v) {
    // A vector without a fourth component counts as opaque. With {1, 0.8, 0.6, 0.5} the result is
    // 0.5, 0.4, 0.3 at alpha 0.5.
    const float alpha = static_cast<float>(std::clamp(v.values.size() > 3 ? v.at(3) : 1.0, 0.0, 1.0));
    const auto component = [&](std::size_t i) {
        return static_cast<float>(std::clamp(v.at(i), 0.0, 1.0)) * alpha;
    };
    return {component(0), component(1), component(2), alpha};
}

Rect rectFromVector(const FilterVector& v) {
    return Rect(v.at(0), v.at(1), v.at(2), v.at(3)).standardized();
}

const PixelImage TransitionFrame::empty_;

TransitionFrame::TransitionFrame(const ImageFilter& filter)
    : source_(filter.imageForKey("inputImage")), target_(filter.imageForKey("inputTargetImage")) {
    const double time = filter.numberForKey("inputTime", 0.0);
    // NaN is tested first because clamp would let it through.
    time_ = static_cast<float>(std::isnan(time) ? 0.0 : std::clamp(time, 0.0, 1.0));
    // The target may be null here; the size then stays 0 by 0 and render returns null.
    const PixelImage* sized = source_ && !source_->isEmpty() ? source_.get() : target_.get();
    if (sized) {
        width_ = sized->width();
        height_ = sized->height();
    }
}

FilterImage TransitionFrame::render(const std::function<PixelColor(double, double)>& kernel) const {
    if (isEmpty()) return nullptr;
    return std::make_shared<const PixelImage>(PixelImage::generate(width_, height_, kernel));
}

PixelColor sampleInside(const PixelImage& image, double x, double y) {
    if (image.isEmpty()) return {};
    // The limits are the outermost pixel centres, 0.5 to 299.5 for a width of 300. The empty check
    // above keeps the lower limit from exceeding the upper.
    return image.sample(std::clamp(x, 0.5, image.width() - 0.5), std::clamp(y, 0.5, image.height() - 0.5));
}

std::pair<double, double> projectedRange(const Rect& rect, double dx, double dy) {
    const double xs[] = {rect.minX(), rect.maxX()};
    const double ys[] = {rect.minY(), rect.maxY()};
    // The projection is linear, so its extremes lie at corners: a 300 by 200 rectangle at the
    // origin with direction (-1, 0) gives -300 to 0.
    double low = INFINITY, high = -INFINITY;
    for (double x : xs)
        for (double y : ys) {
            const double u = x * dx + y * dy;
            low = std::min(low, u);
            high = std::max(high, u);
        }
    return {low, high};
}

double farthestCornerDistance(const Rect& rect, double x, double y) {
    // Each axis picks its farther side independently, which also holds for a point outside. From
    // (150, 150) in a 300 square the result is about 212.1.
    const double dx = std::max(std::abs(rect.minX() - x), std::abs(rect.maxX() - x));
    const double dy = std::max(std::abs(rect.minY() - y), std::abs(rect.maxY() - y));
    return std::hypot(dx, dy);
}

}  // namespace platform
