// The slideshow editor's rules: where reordered entries land, the sort pop-up and its keys both
// ways, the durations it takes, and the photos the preview steps through.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "imageToVideo/editor/SlideshowEditRules.h"
#include "model/DNGraphicsSetting.h"

using namespace slideshow_edit;

namespace {

struct MoveCase {
    const char* name;
    std::set<std::size_t> moved;
    std::size_t dropIndex;
    std::vector<char> expected;  // of the entries a b c d e
};

class ReorderMaths : public ::testing::TestWithParam<MoveCase> {};

TEST_P(ReorderMaths, MovedEntriesLandAsOneBlockBeforeTheDropEntry) {
    const std::vector<char> entries = {'a', 'b', 'c', 'd', 'e'};
    EXPECT_EQ(movedEntries(entries, GetParam().moved, GetParam().dropIndex), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    SlideshowEditor, ReorderMaths,
    ::testing::Values(MoveCase{"FirstToTheEnd", {0}, 5, {'b', 'c', 'd', 'e', 'a'}},
                      MoveCase{"LastToTheFront", {4}, 0, {'e', 'a', 'b', 'c', 'd'}},
                      MoveCase{"TwoApartGatherBeforeTheDrop", {0, 3}, 2, {'b', 'a', 'd', 'c', 'e'}},
                      MoveCase{"DropOnItselfChangesNothing", {2}, 2, {'a', 'b', 'c', 'd', 'e'}},
                      MoveCase{"DropJustAfterItselfChangesNothing", {2}, 3, {'a', 'b', 'c', 'd', 'e'}},
                      MoveCase{"BlockAroundTheDrop", {1, 3}, 3, {'a', 'c', 'b', 'd', 'e'}},
                      MoveCase{"IndexesBeyondTheListAreLeftOut", {1, 9}, 5, {'a', 'c', 'd', 'e', 'b'}},
                      MoveCase{"DropBeyondTheListIsTheEnd", {0}, 40, {'b', 'c', 'd', 'e', 'a'}},
                      MoveCase{"NothingMoved", {}, 1, {'a', 'b', 'c', 'd', 'e'}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlideshowEditorSortControls, PopUpAndKeysMapBothWays) {
    struct Row {
        int popUpIndex;
        std::optional<std::int32_t> key;
    };
    for (const Row& row : {Row{0, DNImageNodeSortByGPS}, Row{1, DNImageNodeSortByDate},
                           Row{2, DNImageNodeSortByName}, Row{3, std::nullopt}, Row{-1, std::nullopt}}) {
        EXPECT_EQ(sortKeyForPopUpIndex(row.popUpIndex), row.key) << row.popUpIndex;
        // Every key the pop-up offers shows its own item again.
        if (row.key) EXPECT_EQ(popUpIndexForSortKey(*row.key), row.popUpIndex) << *row.key;
    }
    // Keys without an item of their own show the first.
    EXPECT_EQ(popUpIndexForSortKey(DNImageNodeSortBySize), 0);
    EXPECT_EQ(popUpIndexForSortKey(7), 0);

    EXPECT_EQ(sortOrderForDirectionIndex(0), -1);
    EXPECT_EQ(sortOrderForDirectionIndex(1), 1);
    EXPECT_EQ(directionIndexForSortOrder(-1), 0);
    EXPECT_EQ(directionIndexForSortOrder(1), 1);
    EXPECT_EQ(directionIndexForSortOrder(0), 1);
}

TEST(SlideshowEditorDurations, TheEditorTakesASecondToAnHourAndNothingElse) {
    struct Row {
        const char* text;
        std::optional<float> taken;
    };
    for (const Row& row :
         {Row{"2.0", 2.0f}, Row{"10.0", 10.0f}, Row{" 4.5 ", 4.5f}, Row{"1", 1.0f}, Row{"3600", 3600.0f},
          Row{"0.5", std::nullopt}, Row{"0", std::nullopt}, Row{"-4", std::nullopt},
          Row{"3601", std::nullopt}, Row{"", std::nullopt}, Row{"four", std::nullopt},
          Row{"4s", std::nullopt}, Row{"nan", std::nullopt}, Row{"inf", std::nullopt},
          // Either decimal mark, whatever the interface language; never both, nor grouping.
          Row{"4,5", 4.5f}, Row{" 2,5 ", 2.5f}, Row{"1,000.5", std::nullopt}, Row{"1.5.0", std::nullopt},
          Row{"2,,5", std::nullopt}, Row{"1e3", std::nullopt}})
        EXPECT_EQ(acceptedInterval(std::string(row.text)), row.taken) << '"' << row.text << '"';
    EXPECT_EQ(durationText(10), "10.0");
}

TEST(SlideshowEditorPreviewSteps, TheFirstStepShowsTheSecondPhotoAndOnePhotoNeverAdvances) {
    // Photos shown from nothing remembered, each step remembering what it showed.
    const auto sequence = [](std::size_t count, std::size_t steps) {
        std::vector<std::optional<std::size_t>> shown;
        PreviewStart start;
        for (std::size_t i = 0; i < steps; ++i) {
            const auto next = nextPreviewPosition(count, start);
            shown.push_back(next);
            if (next) start.position = next;
        }
        return shown;
    };
    using Shown = std::vector<std::optional<std::size_t>>;
    EXPECT_EQ(sequence(3, 5), (Shown{1, 2, 0, 1, 2}));
    EXPECT_EQ(sequence(2, 3), (Shown{1, 0, 1}));
    EXPECT_EQ(sequence(1, 2), (Shown{std::nullopt, std::nullopt}));
    EXPECT_EQ(sequence(0, 1), (Shown{std::nullopt}));
    // A remembered photo that left the list: the preview goes on from the first.
    EXPECT_EQ(nextPreviewPosition(3, PreviewStart{std::nullopt, true}), 0u);
    EXPECT_EQ(nextPreviewPosition(1, PreviewStart{std::nullopt, true}), 0u);
    EXPECT_EQ(nextPreviewPosition(0, PreviewStart{std::nullopt, true}), std::nullopt);
}

}  // namespace
