/*
 * Turns values into whole-number text and text back into int, both through leadingInteger when the
 * input is text, with results held within int's range. isPartialStringValid is a separate,
 * stricter test for text still being typed.
 */
#include "controls/NXDigitalNumberFormater.h"

#include <climits>
#include <cstdint>

#include "platform/kit/LocalizedStrings.h"

namespace {

// Leading white space, an optional sign, then digits; saturates at the ends of int.
int leadingInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    bool negative = false;
    // The sign is consumed here, so "-12abc" gives -12; text without leading digits, such as
    // "abc", gives 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stops before a long run of digits can overflow 64 bits. One past INT_MAX is let through
        // because, negated, it is exactly INT_MIN.
        if (value > static_cast<std::int64_t>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int wholeNumber(const platform::Value& value) {
    if (value.isString()) return leadingInteger(value.string());
    const std::int64_t v = value.toInteger();
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

std::string NXDigitalNumberFormater::stringForObjectValue(const platform::Value& value) const {
    return std::to_string(wholeNumber(value));
}

platform::AttributedString NXDigitalNumberFormater::attributedStringForObjectValue(
    const platform::Value& value) const {
    return platform::AttributedString(stringForObjectValue(value));
}

bool NXDigitalNumberFormater::getObjectValue(platform::Value& value, const std::string& string,
                                             std::string*) const {
    // Text without a number still succeeds and stores 0.
    value = platform::Value(leadingInteger(string));
    return true;
}

bool NXDigitalNumberFormater::getObjectValue(platform::Value& value, const std::optional<std::string>& string,
                                             std::string* error) const {
    // Absent text is the one input that fails; value is then left as it was.
    if (string) return getObjectValue(value, *string, error);
    if (error) *error = platform::localizedString("Couldn't convert  to int");
    return false;
}

bool NXDigitalNumberFormater::isPartialStringValid(const std::string& partial, std::string*) const {
    // At most 9999 can be typed. Empty text passes, so a field can be cleared, but a sign is
    // refused although leadingInteger would read it.
    if (partial.size() > 4) return false;
    for (char c : partial)
        if (c < '0' || c > '9') return false;
    return true;
}
