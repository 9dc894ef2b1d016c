/*
 * Converts between the settings panel's texts and numbers. Both resolution readers cut the text at
 * each "x" and pass the first two parts to the number readers, so "1920x1080" gives 1920 and 1080,
 * while "1920" alone gives no value.
 */
#include "panels/NXProfileResolutionText.h"

#include <climits>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::string> splitAtX(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    // Ends when no "x" is left, so there is at least one part. Empty parts are kept: "x720" gives
    // an empty part and "720", read as 0 and 720.
    for (;;) {
        const auto at = text.find('x', start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

std::int32_t NXTextIntValue(const std::string& text) {
    // Parsed in a wider type, so that a number out of range is clamped below instead of wrapped.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<std::int32_t>(value);
}

double NXTextDoubleValue(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

std::optional<std::pair<std::int32_t, std::int32_t>> NXResolutionParts(const std::string& text) {
    const auto parts = splitAtX(text);
    if (parts.size() < 2) return std::nullopt;
    return std::make_pair(NXTextIntValue(parts[0]), NXTextIntValue(parts[1]));
}

std::optional<std::pair<double, double>> NXResolutionSize(const std::string& text) {
    const auto parts = splitAtX(text);
    if (parts.size() < 2) return std::nullopt;
    return std::make_pair(NXTextDoubleValue(parts[0]), NXTextDoubleValue(parts[1]));
}

std::string NXResolutionText(std::int32_t width, std::int32_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}
