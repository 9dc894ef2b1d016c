/*
 * Converts a size limit to its menu title and back, for single values and for whole lists, all
 * from one fixed table. The table's first row, 0 × 0 titled "Default", doubles as the fallback:
 * both single-value searches start at row 1 and end up with row 0's meaning when nothing matches.
 * The list conversions look only at the kind of the first element and then answer with the whole
 * table in its own order, so a title and its size share the same position in both lists.
 */
#include "camera/NXCameraTransformers.h"

#include <memory>

using platform::Value;
using platform::capture::PixelSize;

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::array<NXCameraResolution, 7>& NXCameraResolutions() {
    static const std::array<NXCameraResolution, 7> table = {{{{0, 0}, "Default"},
                                                             {{320, 240}, "320x240"},
                                                             {{352, 288}, "352x288"},
                                                             {{640, 480}, "640x480"},
                                                             {{960, 540}, "960x540"},
                                                             {{1280, 720}, "1280x720"},
                                                             {{1920, 1080}, "HD"}}};
    return table;
}

Value NXSizeValue(PixelSize size) {
    Value value = Value::dictionary();
    value.set("width", size.width);
    value.set("height", size.height);
    return value;
}

PixelSize NXSizeFromValue(const Value& value) {
    if (!value.isDictionary()) return {};
    return {static_cast<int>(value["width"].toInteger()), static_cast<int>(value["height"].toInteger())};
}

// Width and height must both match exactly: 1280 × 720 gives "1280x720", 1280 × 721 gives
// "Default". A non-null value that is no dictionary is read as 0 × 0 and so gives "Default" too.
Value NXResolutionTransformer::transformedValue(const Value& value) const {
    if (value.isNull()) return {};
    const PixelSize size = NXSizeFromValue(value);
    const auto& table = NXCameraResolutions();
    for (std::size_t i = 1; i < table.size(); ++i)
        if (table[i].size == size) return Value(table[i].title);
    return Value(table[0].title);
}

// The text must match exactly, so "HD" gives 1920 × 1080 but "hd" gives 0 × 0. "Default" is not
// searched for; it reaches the zero size the same way unknown text does.
Value NXResolutionTransformer::reverseTransformedValue(const Value& value) const {
    if (value.isNull()) return {};
    const auto& table = NXCameraResolutions();
    for (std::size_t i = 1; i < table.size(); ++i)
        if (value.isString() && value.string() == table[i].title) return NXSizeValue(table[i].size);
    return NXSizeValue({});
}

// Elements are not translated one by one: a list holding a single size still gives every title.
Value NXRArrayTransformer::transformedValue(const Value& value) const {
    // The emptiness test has to come before the look at element 0.
    if (!value.isArray() || value.size() == 0 || !value[0].isDictionary()) return {};
    Value titles = Value::array();
    for (const auto& row : NXCameraResolutions()) titles.append(Value(row.title));
    return titles;
}

Value NXRArrayTransformer::reverseTransformedValue(const Value& value) const {
    if (!value.isArray() || value.size() == 0 || !value[0].isString()) return {};
    Value sizes = Value::array();
    for (const auto& row : NXCameraResolutions()) sizes.append(NXSizeValue(row.size));
    return sizes;
}

void NXRegisterCameraTransformers() {
    using platform::ValueTransformer;
    // Looking the name up first lets a repeated call keep the transformer already registered.
    if (!ValueTransformer::valueTransformerForName("NXResolutionTransformer"))
        ValueTransformer::setValueTransformer(std::make_shared<NXResolutionTransformer>(),
                                              "NXResolutionTransformer");
    if (!ValueTransformer::valueTransformerForName("NXRArrayTransformer"))
        ValueTransformer::setValueTransformer(std::make_shared<NXRArrayTransformer>(), "NXRArrayTransformer");
}
