// The helper filters: affine transform, source-over compositing and crop.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/graphics/BuiltinFilters.h"

namespace platform {

namespace {

ImageFilterRegistry::Attributes helperAttributes(std::string displayName) {
    return {std::move(displayName), {kFilterCategoryVideo, kFilterCategoryStillImage}};
}

// The whole pixels of the rectangle "inputExtent" of the transformed plane, or the input's own
// extent when that is not set. Edges within a millionth of a pixel of a whole one snap to it.
std::optional<Rect> outputCanvas(const ImageFilter& filter, const PixelImage& input) {
    if (std::holds_alternative<std::monostate>(filter.valueForKey("inputExtent"))) return input.extent();
    const Rect wanted = rectFromVector(filter.vectorForKey("inputExtent"));
    constexpr double kSnap = 1e-6, kLargest = 1 << 15;
    if (!std::isfinite(wanted.minX()) || !std::isfinite(wanted.minY()) || !std::isfinite(wanted.maxX()) ||
        !std::isfinite(wanted.maxY()) || wanted.width() > kLargest || wanted.height() > kLargest)
        return std::nullopt;
    const double left = std::floor(wanted.minX() + kSnap), bottom = std::floor(wanted.minY() + kSnap);
    const double right = std::ceil(wanted.maxX() - kSnap), top = std::ceil(wanted.maxY() - kSnap);
    if (right <= left || top <= bottom) return std::nullopt;
    return Rect(left, bottom, right - left, top - bottom);
}

// The picture drawn through the transform on the output canvas; the canvas is transparent where
// nothing lands, and wholly so for a transform that flattens the picture.
FilterImage affineTransform(const ImageFilter& filter) {
    const FilterImage input = filter.imageForKey("inputImage");
    if (!input || input->isEmpty()) return nullptr;
    const std::optional<Rect> canvas = outputCanvas(filter, *input);
    if (!canvas) return nullptr;
    const int width = static_cast<int>(canvas->width()), height = static_cast<int>(canvas->height());
    const FilterVector m = filter.vectorForKey("inputTransform");
    const double a = m.at(0), b = m.at(1), c = m.at(2), d = m.at(3);
    const double tx = m.at(4) - canvas->minX(), ty = m.at(5) - canvas->minY();
    const double determinant = a * d - b * c;
    if (m.values.size() < 6 || !std::isfinite(determinant) || std::abs(determinant) < 1e-12)
        return std::make_shared<const PixelImage>(width, height);
    // Each output pixel centre is taken back through the inverse to the place it comes from.
    const double ia = d / determinant, ib = -b / determinant, ic = -c / determinant, id = a / determinant;
    const PixelImage& image = *input;
    return std::make_shared<const PixelImage>(PixelImage::generate(width, height, [&](double x, double y) {
        const double px = x - tx, py = y - ty;
        return image.sample(ia * px + ic * py, ib * px + id * py);
    }));
}

FilterImage sourceOverCompositing(const ImageFilter& filter) {
    const FilterImage top = filter.imageForKey("inputImage");
    const FilterImage background = filter.imageForKey("inputBackgroundImage");
    const bool hasTop = top && !top->isEmpty();
    const bool hasBackground = background && !background->isEmpty();
    if (!hasBackground) return hasTop ? top : nullptr;
    if (!hasTop) return background;
    return std::make_shared<const PixelImage>(
        PixelImage::generate(background->width(), background->height(), [&](double x, double y) {
            const int px = static_cast<int>(x), py = static_cast<int>(y);
            return sourceOver(top->pixel(px, py), background->pixel(px, py));
        }));
}

// The whole pixels the rectangle touches, within the picture; the whole picture when no rectangle
// is set.
FilterImage crop(const ImageFilter& filter) {
    const FilterImage input = filter.imageForKey("inputImage");
    if (std::holds_alternative<std::monostate>(filter.valueForKey("inputRectangle"))) return input;
    const Rect wanted = rectFromVector(filter.vectorForKey("inputRectangle"));
    if (!input || input->isEmpty() || wanted.isEmpty()) return nullptr;
    const Rect clipped = wanted.intersection(input->extent());
    if (clipped.isEmpty()) return nullptr;
    const int left = static_cast<int>(std::floor(clipped.minX()));
    const int bottom = static_cast<int>(std::floor(clipped.minY()));
    const int right = static_cast<int>(std::ceil(clipped.maxX()));
    const int top = static_cast<int>(std::ceil(clipped.maxY()));
    auto out = std::make_shared<PixelImage>(right - left, top - bottom);
    if (out->isEmpty()) return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(out->width()) * 4;
    for (int row = 0; row < out->height(); ++row)
        std::memcpy(out->bytes() + row * rowBytes,
                    input->bytes() + ((static_cast<std::size_t>(bottom) + row) * input->width() + left) * 4,
                    rowBytes);
    return out;
}

}  // namespace

std::vector<BuiltinFilterDefinition> builtinCompositingFilters() {
    return {
        {"CIAffineTransform",
         helperAttributes("Affine Transform"),
         {{"inputTransform", FilterVector{1, 0, 0, 1, 0, 0}}},  // "inputExtent" is optional
         affineTransform},
        {"CISourceOverCompositing", helperAttributes("Source Over"), {}, sourceOverCompositing},
        {"CICrop", helperAttributes("Crop"), {}, crop},
    };
}

}  // namespace platform
