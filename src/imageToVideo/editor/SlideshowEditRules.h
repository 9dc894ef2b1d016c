// The slideshow editor's rules that need no interface: where reordered entries land, how the sort
// pop-up maps to the photo sort keys, which display durations the editor takes, and which photo
// the preview shows next. Pure functions; any thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace slideshow_edit {

// The sort pop-up's items, top to bottom: position, date taken, file name.
inline constexpr int kSortPopUpItemCount = 3;

// The photo sort key (DNImageNodeSortType) of a pop-up index; nothing for another index.
std::optional<std::int32_t> sortKeyForPopUpIndex(int index);
// The pop-up index that shows a stored sort key; keys without an item of their own show the first.
int popUpIndexForSortKey(std::int32_t key);
// The sort order of the direction control: its second item is descending (1), else ascending (-1).
std::int32_t sortOrderForDirectionIndex(int index);
int directionIndexForSortOrder(std::int32_t order);

// The entries with those at `moved` (indexes beyond the list are left out) taken out and put back
// as one block, in their order, before the entry that stood at `dropIndex` (the count: at the end).
template <class T>
std::vector<T> movedEntries(const std::vector<T>& entries, const std::set<std::size_t>& moved,
                            std::size_t dropIndex) {
    std::vector<T> block;
    std::vector<T> rest;
    std::size_t before = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (moved.count(i)) {
            block.push_back(entries[i]);
            if (i < dropIndex) ++before;
        } else {
            rest.push_back(entries[i]);
        }
    }
    const std::size_t at = std::min(rest.size(), std::min(dropIndex, entries.size()) - before);
    rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(at), block.begin(), block.end());
    return rest;
}

// Display durations the editor offers; a typed one is taken between these bounds.
inline constexpr double kShortestInterval = 1.0;
inline constexpr double kLongestInterval = 3600.0;
// What a duration the editor does not take is replaced by.
inline constexpr float kDefaultInterval = 2.0f;
std::vector<std::string> fixedDurationChoices();
// The seconds of a typed or chosen duration text when the editor takes them; either decimal mark
// is read, whatever the interface language.
std::optional<float> acceptedInterval(const std::string& text);
std::optional<float> acceptedInterval(double seconds);
// Seconds with one decimal and the interface language's mark, as the duration field shows them.
std::string durationText(double seconds);

// The position the preview shows next in a list of `count` photos, from the position of the
// photo it showed last: the one after it, wrapping at the end. Nothing remembered starts at the
// first, so the first step shows the second photo; a remembered photo that has left the list
// makes the preview go on from the first. Nothing when the step would come back to where it
// started (a single photo) or there are no photos.
struct PreviewStart {
    std::optional<std::size_t> position;  // of the remembered photo in the list
    bool rememberedLeft = false;          // a photo is remembered but no longer in the list
};
std::optional<std::size_t> nextPreviewPosition(std::size_t count, PreviewStart start);

}  // namespace slideshow_edit
