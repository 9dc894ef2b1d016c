// The value transformers of the profile settings panel: they turn the profile's option values into
// the texts its pop-ups and fields show, and back. Frame rates get " fps" and the interface
// language's decimal mark ("29,97 fps" in German, stored "29.97"), bitrates " Kbps", and the stored
// word "keep origin" (keep the source's value) shows in the interface language.
//
// Each is registered under its class name by registerProfileValueTransformers(), which the panel
// calls before it binds; bindings then find them by that name. A value of a kind a transformer
// does not handle (null, a dictionary) passes unchanged. Main thread, like the panel.
#pragma once

#include <string>

#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/Value.h"

// The stored word for "keep the source's value".
inline constexpr const char* kKeepOriginValue = "keep origin";
// Bitrate texts that start with this stand for the variable-bitrate model.
inline constexpr const char* kSmartMatchPrefix = "Smart Match";

// Registers the six transformers under their class names; calling it again changes nothing.
void registerProfileValueTransformers();

// Adds the transformer's interface to ValueTransformer: the kind of value it produces.
class ProfileValueTransformer : public platform::ValueTransformer {
public:
    virtual platform::Value::Type transformedValueClass() const = 0;
};

// Lists of option values for pop-ups; one-way.
class ProfileListValueTransformer : public ProfileValueTransformer {
public:
    platform::Value::Type transformedValueClass() const override { return platform::Value::Type::Array; }
};

// One option value for a field or a pop-up's selection; it goes both ways.
class ProfileTextValueTransformer : public ProfileValueTransformer {
public:
    platform::Value::Type transformedValueClass() const override { return platform::Value::Type::String; }
    bool allowsReverseTransformation() const override { return true; }
};

// Arrays of frame rates: "keep origin" becomes its translation, any other element gets " fps" (a
// rate with decimals in the interface language's mark).
class FPSValueTransformer : public ProfileListValueTransformer {
public:
    platform::Value transformedValue(const platform::Value& value) const override;
};

// One frame rate, the same rule; the reverse takes the " fps" off again and gives the decimals
// their point.
class FPSStringValueTransformer : public ProfileTextValueTransformer {
public:
    platform::Value transformedValue(const platform::Value& value) const override;
    platform::Value reverseTransformedValue(const platform::Value& value) const override;
};

// Arrays of bitrates: "keep origin" (in any case) and "Smart Match..." become their translations,
// any other element gets " Kbps".
class KBPSValueTransformer : public ProfileListValueTransformer {
public:
    platform::Value transformedValue(const platform::Value& value) const override;
};

// One bitrate: "Smart Match..." shows as its translation and the translation of "Smart Match"
// goes back to it; anything else gets " Kbps" and loses it on the way back.
class KBPSStringValueTransformer : public ProfileTextValueTransformer {
public:
    platform::Value transformedValue(const platform::Value& value) const override;
    platform::Value reverseTransformedValue(const platform::Value& value) const override;
};

// Arrays whose "keep origin" elements become the translation; everything else passes unchanged.
class KeepOriginTransformer : public ProfileListValueTransformer {
public:
    platform::Value transformedValue(const platform::Value& value) const override;
};

// One value: "keep origin" and its translation, both ways; everything else passes unchanged.
class KeepOriginStringValueTransformer : public ProfileTextValueTransformer {
public:
    platform::Value transformedValue(const platform::Value& value) const override;
    platform::Value reverseTransformedValue(const platform::Value& value) const override;
};
