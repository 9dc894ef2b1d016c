/*
 * Translates between the positions and texts of the editor's controls and the values that are
 * stored, and steps the preview through its photos. Input without a usable meaning gives an empty
 * optional, which leaves the fallback to the caller. The text form of acceptedInterval only parses
 * and then passes the number to the numeric form, so both obey the same bounds.
 */
#include "imageToVideo/editor/SlideshowEditRules.h"

#include <cmath>

#include "model/DNGraphicsSetting.h"
#include "platform/foundation/Locale.h"
#include "platform/kit/LocalizedStrings.h"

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

// Only -1 shows as ascending. An unset order of 0 shows as descending, and reading the control
// back then gives 1.
int directionIndexForSortOrder(std::int32_t order) {
    return order == -1 ? 0 : 1;
}

std::vector<std::string> fixedDurationChoices() {
    std::vector<std::string> choices;
    for (const double seconds : {2.0, 4.0, 6.0, 8.0, 10.0}) choices.push_back(durationText(seconds));
    return choices;
}

std::optional<float> acceptedInterval(double seconds) {
    // Both bounds are accepted. NaN would pass the two comparisons, so isfinite is what keeps it
    // out.
    if (!std::isfinite(seconds) || seconds < kShortestInterval || seconds > kLongestInterval)
        return std::nullopt;
    return static_cast<float>(seconds);
}

std::optional<float> acceptedInterval(const std::string& text) {
    const std::optional<double> seconds = platform::Locale::decimalFromString(text);
    if (!seconds) return std::nullopt;
    return acceptedInterval(*seconds);
}

std::string durationText(double seconds) {
    return platform::localizedDecimal(seconds, 1);
}

std::optional<std::size_t> nextPreviewPosition(std::size_t count, PreviewStart start) {
    if (count == 0) return std::nullopt;
    // Comes before the single photo check, so even a list of one gives position 0 here.
    if (start.rememberedLeft) return 0;
    // The remainder keeps an outdated position inside the list: with 3 photos, position 5 counts
    // as 2, and the next is 0.
    const std::size_t from = start.position.value_or(0) % count;
    const std::size_t next = (from + 1) % count;
    if (next == from) return std::nullopt;
    return next;
}

}  // namespace slideshow_edit
