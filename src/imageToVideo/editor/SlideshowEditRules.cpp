#include "imageToVideo/editor/SlideshowEditRules.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "model/DNGraphicsSetting.h"

namespace slideshow_edit {

std::optional<std::int32_t> sortKeyForPopUpIndex(int index) {
    switch (index) {
        case 0:
            return DNImageNodeSortByGPS;
        case 1:
            return DNImageNodeSortByDate;
        case 2:
            return DNImageNodeSortByName;
        default:
            return std::nullopt;
    }
}

int popUpIndexForSortKey(std::int32_t key) {
    switch (key) {
        case DNImageNodeSortByName:
            return 2;
        case DNImageNodeSortByDate:
            return 1;
        default:
            return 0;  // size and position have no item but the first
    }
}

std::int32_t sortOrderForDirectionIndex(int index) {
    return index == 1 ? 1 : -1;
}

int directionIndexForSortOrder(std::int32_t order) {
    return order == -1 ? 0 : 1;
}

const std::vector<std::string>& fixedDurationChoices() {
    static const std::vector<std::string> choices = {"2.0", "4.0", "6.0", "8.0", "10.0"};
    return choices;
}

std::optional<float> acceptedInterval(double seconds) {
    if (!std::isfinite(seconds) || seconds < kShortestInterval || seconds > kLongestInterval)
        return std::nullopt;
    return static_cast<float>(seconds);
}

std::optional<float> acceptedInterval(const std::string& text) {
    const char* begin = text.c_str();
    while (*begin == ' ') ++begin;
    char* end = nullptr;
    const double seconds = std::strtod(begin, &end);
    if (end == begin) return std::nullopt;
    while (*end == ' ') ++end;
    if (*end != '\0') return std::nullopt;
    return acceptedInterval(seconds);
}

std::string durationText(double seconds) {
    return fmt::format("{:.1f}", seconds);
}

std::optional<std::size_t> nextPreviewPosition(std::size_t count, PreviewStart start) {
    if (count == 0) return std::nullopt;
    if (start.rememberedLeft) return 0;
    const std::size_t from = start.position.value_or(0) % count;
    const std::size_t next = (from + 1) % count;
    if (next == from) return std::nullopt;
    return next;
}

}  // namespace slideshow_edit
