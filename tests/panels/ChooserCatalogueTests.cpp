// The profile chooser over a small catalogue of the test's own: categories without profiles, a
// default index outside the category, secondary categories, and the recent-profiles row.
#include <gtest/gtest.h>

#include "ChooserSheetSupport.h"

using choosertest::Category;
using choosertest::ChooserSheet;

namespace {

// Rows: 0 heading, 1 Recent, 2 heading, 3 Nothing Yet, 4 Wide Default, 5 heading, 6 heading, 7 Formats.
constexpr int kRecentRow = 1;
constexpr int kEmptyRow = 3;
constexpr int kWideDefaultRow = 4;
constexpr int kFormatsRow = 7;

std::string smallCatalogue() {
    return choosertest::resourcesWithVideoCatalogue(
        {
            {"Recent", "Recent", "Frequently used", false, 0, {"MKV_profile"}},
            {"Empty", "Nothing Yet", "Devices", false, 0, {}},
            {"Wide", "Wide Default", "Devices", false, 5, {"MP4_H264_profile", "MKV_profile"}},
            {"Formats", "Formats", "General", true, 0, {"MP4", "Blank"}},
        },
        {
            {"MP4", "MP4", "", false, 1, {"MP4_H264_profile", "HD_MP4_H264_profile"}},
            {"Blank", "Blank", "", false, 0, {}},
        });
}

std::string categoryPrompt(const std::string& title) {
    return title + " Category, please choose the output profile";
}

TEST(ProfileChooserCatalogue, CategoriesWithoutAChosenProfileLeaveDoneDisabled) {
    ChooserSheet f(smallCatalogue());
    f.open();

    // The default index lies outside the category's two profiles: both shown, none selected.
    f.selectMajor(kWideDefaultRow);
    EXPECT_EQ(f.strip().dataCells().size(), 2u);
    EXPECT_EQ(f.strip().selectedCellIndex(), -1);
    EXPECT_FALSE(f.chooser().doneButton->isEnabled());
    EXPECT_EQ(f.footbar(), categoryPrompt("Wide Default"));

    // An empty category clears the strip and the footbar names it.
    f.strip().selectCellAtIndex(0);
    EXPECT_TRUE(f.chooser().doneButton->isEnabled());
    f.selectMajor(kEmptyRow);
    EXPECT_TRUE(f.strip().dataCells().empty());
    EXPECT_EQ(f.stripBarTitle(), "Nothing Yet");
    EXPECT_FALSE(f.chooser().doneButton->isEnabled());
    EXPECT_EQ(f.footbar(), categoryPrompt("Nothing Yet"));
}

TEST(ProfileChooserCatalogue, SecondaryCategoriesFillTheStripAtTheirDefault) {
    ChooserSheet f(smallCatalogue());
    f.open();
    f.selectMajor(kFormatsRow);
    f.finishAnimations();
    ASSERT_EQ(f.secondaryTable().numberOfRows(), 2);
    EXPECT_EQ(f.footbar(), categoryPrompt("Formats"));

    f.selectSecondary(0);
    ASSERT_EQ(f.stripProfiles().size(), 2u);
    EXPECT_EQ(f.strip().selectedCellIndex(), 1);
    EXPECT_TRUE(f.chooser().doneButton->isEnabled());
    EXPECT_EQ(f.footbar(), f.stripProfiles()[1]->title() + " Profile Selected");

    f.selectSecondary(1);
    EXPECT_TRUE(f.strip().dataCells().empty());
    EXPECT_EQ(f.stripBarTitle(), "Blank");
    EXPECT_FALSE(f.chooser().doneButton->isEnabled());
    EXPECT_EQ(f.footbar(), categoryPrompt("Blank"));

    // Done without a profile hands nothing out, but the sheet closes.
    f.chooser().doneClick(nullptr);
    EXPECT_FALSE(f.sheetShown());
    EXPECT_TRUE(f.receiver->chosen.empty());
    EXPECT_TRUE(f.receiver->acted.empty());
}

TEST(ProfileChooserCatalogue, TheFirstCategoryRowShowsTheRecentProfilesNotItsContent) {
    ChooserSheet f(smallCatalogue());
    f.open();
    f.selectMajor(kRecentRow);
    EXPECT_TRUE(f.strip().dataCells().empty());
    EXPECT_EQ(f.stripBarTitle(), "Recently Used Profile");
    EXPECT_FALSE(f.chooser().doneButton->isEnabled());

    f.useRecently({"WebM_profile"});
    f.chooser().resetDefault();  // row 1 is selected already: the recent list is shown directly
    ASSERT_EQ(f.stripProfiles().size(), 1u);
    EXPECT_EQ(f.stripProfiles()[0]->title(), choosertest::shippedVideoProfile("WebM_profile")->title());
    EXPECT_EQ(f.strip().selectedCellIndex(), 0);
    EXPECT_TRUE(f.chooser().doneButton->isEnabled());
}

}  // namespace
