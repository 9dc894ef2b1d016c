// Reading and writing the texts of the settings panel: resolutions "WxH" and numbers as the
// platform reads them (the leading number of a text, 0 when there is none).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// The leading integer of the text (white space before it skipped); 0 when it has none.
std::int32_t NXTextIntValue(const std::string& text);
// The leading real number of the text; 0 when it has none.
double NXTextDoubleValue(const std::string& text);
// The text split at "x": the integer values of the first two parts, when it has at least two.
std::optional<std::pair<std::int32_t, std::int32_t>> NXResolutionParts(const std::string& text);
// The same, as real numbers.
std::optional<std::pair<double, double>> NXResolutionSize(const std::string& text);
// "%dx%d".
std::string NXResolutionText(std::int32_t width, std::int32_t height);
