/*
 * Listens for the end of editing on itself and then corrects the text. One trailing "K" is
 * dropped, the rest is parsed strictly as an integer, and the result is compared with the limits.
 * With limits 600 to 2000, "300K" becomes "600K", "1500" stays, and "abc" becomes the default.
 */
#include "panels/NXNumberComboBox.h"

#include <cctype>
#include <climits>
#include <string>

NXNumberComboBox::NXNumberComboBox(const platform::Rect& frame) : ComboBox(frame) {
    endEditingToken_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ControlTextDidEndEditingNotification, this,
        [this](const platform::Notification&) { textDidEndEditing(); });
}

NXNumberComboBox::~NXNumberComboBox() {
    // The observer's callback captures this, so it must be removed before the object goes.
    platform::NotificationCenter::defaultCenter().removeObserver(endEditingToken_);
}

void NXNumberComboBox::awakeFromNib() {
    _minValue = 600;
    _maxValue = 2000;
    _defaultValue = 1200;
}

std::optional<int> NXNumberComboBox::isNumeric(const std::string& text) {
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t firstDigit = i;
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Past the int range the value only has to stay beyond it.
        if (value <= INT_MAX) value = value * 10 + (text[i] - '0');
    }
    // A sign or blanks without a digit are no number.
    if (i == firstDigit) return std::nullopt;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i != text.size()) return std::nullopt;
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void NXNumberComboBox::textDidEndEditing() {
    std::string text = stringValue();
    // Just a capital K at the very end counts; "1500k" fails to parse and gives the default.
    if (!text.empty() && text.back() == 'K') text.pop_back();
    const std::optional<int> typed = isNumeric(text);
    if (!typed) {
        setStringValue(std::to_string(_defaultValue) + "K");
    } else if (*typed < _minValue) {
        setStringValue(std::to_string(_minValue) + "K");
    } else if (*typed > _maxValue) {
        setStringValue(std::to_string(_maxValue) + "K");
    }
}
