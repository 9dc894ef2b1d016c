// platform::ImageFilter: named image filters with keyed inputs, in place of the desktop
// framework's image-processing filters. A filter holds its inputs by key ("inputImage",
// "inputTargetImage", "inputTime", ...); outputImage() computes the picture from them at once, on
// the CPU. Filters are found by name in one process-wide registry, where the built-in ones are
// registered at first use and the program registers its own.
//
// Built in (each registered under its name, with the inputs and defaults in the Builtin*.cpp files):
// "CIBarsSwipeTransition", "CIDissolveTransition", "CIFlashTransition", "CIPageCurlTransition",
// "CIRippleTransition", "CISwipeTransition", "CIModTransition" (transitions from "inputImage" to
// "inputTargetImage" as "inputTime" goes from 0 to 1), "CIAffineTransform" (on a canvas of the
// input's size, or of the rectangle "inputExtent" of the transformed plane moved to the origin),
// "CISourceOverCompositing", "CICrop", and the colour adjustments "CIColorControls",
// "CIGammaAdjust", "CIHueAdjust".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/graphics/PixelImage.h"

namespace platform {

// The image value of a filter input or output; null for none.
using FilterImage = std::shared_ptr<const PixelImage>;

// A vector input: two components for a point or an offset, four for a rectangle (x, y, width,
// height), six for an affine transform (a, b, c, d, tx, ty).
struct FilterVector {
    std::vector<double> values;
    FilterVector() = default;
    FilterVector(std::initializer_list<double> v) : values(v) {}
    double at(std::size_t i) const { return i < values.size() ? values[i] : 0.0; }
    friend bool operator==(const FilterVector&, const FilterVector&) = default;
};

using FilterValue = std::variant<std::monostate, double, FilterVector, FilterImage>;

inline constexpr const char* kFilterCategoryTransition = "CICategoryTransition";
inline constexpr const char* kFilterCategoryVideo = "CICategoryVideo";
inline constexpr const char* kFilterCategoryStillImage = "CICategoryStillImage";

class ImageFilter {
public:
    virtual ~ImageFilter() = default;

    // The name it was registered and made under.
    const std::string& name() const { return name_; }

    void setValue(const std::string& key, FilterValue value);
    // The monostate when the key was never set.
    FilterValue valueForKey(const std::string& key) const;
    double numberForKey(const std::string& key, double fallback = 0.0) const;
    FilterVector vectorForKey(const std::string& key) const;
    FilterImage imageForKey(const std::string& key) const;
    // The keys set, in key order.
    std::vector<std::string> inputKeys() const;

    // Drops every input, then sets the filter's own defaults (subclasses add theirs after calling
    // this).
    virtual void setDefaults();
    // The picture the inputs give; null when an input the filter needs is missing.
    virtual FilterImage outputImage() const = 0;
    // An independent filter of the same kind with the same inputs.
    virtual std::shared_ptr<ImageFilter> copy() const = 0;

protected:
    explicit ImageFilter(std::string name) : name_(std::move(name)) {}
    ImageFilter(const ImageFilter&) = default;
    ImageFilter& operator=(const ImageFilter&) = default;

private:
    std::string name_;
    std::map<std::string, FilterValue> inputs_;
};

class ImageFilterRegistry {
public:
    // Makes a new filter with the name asked for.
    using Constructor = std::function<std::shared_ptr<ImageFilter>(const std::string& name)>;
    struct Attributes {
        std::string displayName;
        std::vector<std::string> categories;
    };

    // Registers (or replaces) a filter under the name. Safe from any thread.
    static void registerFilterName(const std::string& name, Constructor constructor, Attributes attributes);
    // A new filter with its defaults set; null for a name nobody registered.
    static std::shared_ptr<ImageFilter> filterWithName(const std::string& name);
    // Nothing for a name nobody registered.
    static std::optional<Attributes> attributesOfFilter(const std::string& name);
    // The registered names in the category, sorted.
    static std::vector<std::string> filterNamesInCategory(const std::string& category);
};

}  // namespace platform
