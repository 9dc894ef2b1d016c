/*
 * Converts stored option values to display text and back through small shared helpers. The list
 * transformers run a per-element rule over an array with mapElements, while the text transformers
 * apply a rule to one value and also undo it. The reverse direction recognises translations by
 * comparing with localizedString, so both directions need the same interface language. Nothing can
 * be looked up by name until registerProfileValueTransformers has run.
 */
#include "panels/ProfileValueTransformers.h"

#include <functional>
#include <memory>

#include "platform/foundation/ASCIICase.h"
#include "platform/kit/LocalizedStrings.h"

using platform::Value;

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix compares unequal, so no length check is needed here.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The length test has to come first: for a shorter text the unsigned subtraction would wrap
    // round and compare would throw.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isKeepOrigin(const std::string& text) {
    return text == kKeepOriginValue;
}

// Numbers and strings as text; nothing for the other kinds.
bool readText(const Value& value, std::string& text) {
    if (!value.isString() && !value.isNumber()) return false;
    text = value.toString();
    return true;
}

// Each element of an array through `map`; anything that is not an array passes unchanged.
Value mapElements(const Value& value, const std::function<Value(const Value&)>& map) {
    if (!value.isArray()) return value;
    platform::Array mapped;
    mapped.reserve(value.size());
    for (const Value& element : value.arrayValue()) mapped.push_back(map(element));
    return Value(std::move(mapped));
}

// The shown text back to the stored one: `unit` comes off the end. A text without it was never
// shown by the forward direction and passes unchanged, rather than losing characters of the value.
Value withoutUnit(const Value& value, const std::string& unit) {
    // With the unit " fps", "25 fps" gives "25", while "25" has no such ending and comes back as
    // it is.
    if (!value.isString() || !endsWith(value.string(), unit)) return value;
    const std::string& text = value.string();
    return Value(text.substr(0, text.size() - unit.size()));
}

// The stored word is tested before the number formatting, so it never gets a unit. In German,
// "29.97" becomes "29,97 fps".
Value frameRateText(const Value& value) {
    std::string text;
    if (!readText(value, text)) return value;
    if (isKeepOrigin(text)) return Value(platform::localizedString(text));
    return Value(platform::localizedDecimalText(text) + " fps");
}

Value keepOriginText(const Value& value) {
    if (!value.isString() || !isKeepOrigin(value.string())) return value;
    return Value(platform::localizedString(value.string()));
}

// Compares with the translation in the current language, because that is the text keepOriginText
// and frameRateText show. Anything else comes back equal to the input, which the frame rate
// reverse uses to tell whether a match was found.
Value keepOriginStored(const Value& value) {
    if (value.isString() && value.string() == platform::localizedString(kKeepOriginValue)) {
        return Value(kKeepOriginValue);
    }
    return value;
}

template <class Transformer>
void registerUnder(const std::string& name) {
    platform::ValueTransformer::setValueTransformer(std::make_shared<Transformer>(), name);
}

}  // namespace

void registerProfileValueTransformers() {
    // The strings are the lookup keys that bindings use, so renaming a class here does not rename
    // its key.
    registerUnder<FPSValueTransformer>("FPSValueTransformer");
    registerUnder<FPSStringValueTransformer>("FPSStringValueTransformer");
    registerUnder<KBPSValueTransformer>("KBPSValueTransformer");
    registerUnder<KBPSStringValueTransformer>("KBPSStringValueTransformer");
    registerUnder<KeepOriginTransformer>("KeepOriginTransformer");
    registerUnder<KeepOriginStringValueTransformer>("KeepOriginStringValueTransformer");
}

Value FPSValueTransformer::transformedValue(const Value& value) const {
    return mapElements(value, frameRateText);
}

Value FPSStringValueTransformer::transformedValue(const Value& value) const {
    return frameRateText(value);
}

Value FPSStringValueTransformer::reverseTransformedValue(const Value& value) const {
    Value stored = keepOriginStored(value);
    // A difference means the translation was recognised and the stored word is the answer.
    // Otherwise the unit comes off first and the decimal mark is converted after it: in German
    // "29,97 fps" goes through "29,97" to "29.97". Values that are not strings skip the
    // conversion.
    if (stored != value) return stored;
    const Value rate = withoutUnit(value, " fps");
    return rate.isString() ? Value(platform::portableDecimalText(rate.string())) : rate;
}

Value KBPSValueTransformer::transformedValue(const Value& value) const {
    return mapElements(value, [](const Value& element) {
        std::string text;
        if (!readText(element, text)) return element;
        // Lower case serves only the comparison; the translation is looked up with the text as it
        // was stored. For "Smart Match" values the whole text is the key, so each variant needs
        // its own translation.
        if (isKeepOrigin(platform::lowercaseASCII(text)) || startsWith(text, kSmartMatchPrefix)) {
            return Value(platform::localizedString(text));
        }
        return Value(text + " Kbps");
    });
}

Value KBPSStringValueTransformer::transformedValue(const Value& value) const {
    std::string text;
    if (!readText(value, text)) return value;
    if (startsWith(text, kSmartMatchPrefix)) return Value(platform::localizedString(text));
    return Value(text + " Kbps");
}

// The result is a string even where the forward direction was given a number: 320 shows as "320
// Kbps" and comes back as the text "320".
Value KBPSStringValueTransformer::reverseTransformedValue(const Value& value) const {
    if (!value.isString()) return value;
    // The exact translation goes first, since a translation that itself began with the stored
    // prefix would otherwise pass through unchanged by the next test. Texts with the prefix return
    // whole because the forward direction adds no unit to them.
    if (value.string() == platform::localizedString(kSmartMatchPrefix)) return Value(kSmartMatchPrefix);
    if (startsWith(value.string(), kSmartMatchPrefix)) return value;
    return withoutUnit(value, " Kbps");
}

Value KeepOriginTransformer::transformedValue(const Value& value) const {
    return mapElements(value, keepOriginText);
}

Value KeepOriginStringValueTransformer::transformedValue(const Value& value) const {
    return keepOriginText(value);
}

Value KeepOriginStringValueTransformer::reverseTransformedValue(const Value& value) const {
    return keepOriginStored(value);
}
