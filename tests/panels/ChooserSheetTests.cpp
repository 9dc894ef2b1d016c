// The profile chooser over the shipped catalogue: the major list, the default selection with and
// without recent profiles, the secondary level, Done, Cancel, Apply to all and the buttons.
#include <gtest/gtest.h>

#include <any>

#include "ChooserSheetSupport.h"
#include "convertAndProfile/profiles/NXVideoQuality.h"

using namespace platform;
using choosertest::ChooserSheet;

namespace {

// The shipped video catalogue's major list: one frequently-used category, so row 2 is a heading.
constexpr int kMobilePhonesRow = 3;
// Row numbers count headings as well as categories. With headings at rows 0, 2, 7 and 9, Common
// Video is the first row under the last heading.
constexpr int kCommonVideoRow = 10;

TEST(ProfileChooserSheet, MajorListGroupsTheCategoriesUnderFourHeadings) {
    ChooserSheet f;
    f.chooser().setProfileType(2);
    std::vector<std::string> titles;
    std::vector<int> headings;
    for (int row = 0; row < f.majorTable().numberOfRows(); ++row) {
        titles.push_back(f.majorTable().stringValueAt(0, row));
        if (f.majorTable().isGroupAtRowIndex(row)) headings.push_back(row);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{
                          "Frequently Used Profile", "Frequently Used", "Mobile Video Profile",
                          "Mobile Phones", "Tablets", "Game Consoles", "TVs and Players", "Web Video Profile",
                          "Web Video", "Common Video Profile", "Common Video", "Audio", "Video Editing"}));
    // One category stands under the first heading (row 1), four under the second (3 to 6), one
    // under the third (8) and three under the last (10 to 12): 13 rows in all.
    EXPECT_EQ(headings, (std::vector<int>{0, 2, 7, 9}));
    // A heading row has no item behind it, so code that maps a row to its category must expect
    // null here.
    EXPECT_EQ(f.chooser().majorTableController->itemAtIndex(2), nullptr);
    EXPECT_EQ(f.chooser().majorTableController->itemAtIndex(3)->title(), "Mobile Phones");

    // A type without a catalogue keeps the headings alone.
    f.chooser().majorTableController->setMedioType(7);
    EXPECT_EQ(f.chooser().majorTableController->rows().size(), 4u);
}

TEST(ProfileChooserSheet, ClicksOnHeadingsSelectNothing) {
    ChooserSheet f;
    f.open();
    auto& table = f.majorTable();
    // Opening without recent profiles leaves row 2 selected, the very row clicked first below.
    // Clearing it makes -1 mean that the click itself selected nothing.
    table.deselectRow(table.selectedRow());
    auto clickRow = [&](int row) {
        const Rect inTable = table.rectOfRow(row);
        // The row's rectangle is in the table's own coordinates, while the click is given in the
        // window's; converting to a null view yields window coordinates.
        const Point inWindow = table.convertPoint({inTable.midX(), inTable.midY()}, nullptr);
        kittest::click(*f.chooser().choosePanel, inWindow);
    };
    clickRow(2);
    EXPECT_EQ(table.selectedRow(), -1);
    clickRow(kMobilePhonesRow);
    EXPECT_EQ(table.selectedRow(), kMobilePhonesRow);
    EXPECT_EQ(f.stripBarTitle(), "Mobile Phones");
}

TEST(ProfileChooserSheet, WithoutRecentProfilesTheHeadingInRowTwoLeavesTheStripEmpty) {
    ChooserSheet f;
    f.open();
    ASSERT_TRUE(f.sheetShown());
    // Code can rest the selection on a heading although a click cannot, as the default does when
    // there is no recent profile to show.
    EXPECT_EQ(f.majorTable().selectedRow(), 2);
    EXPECT_TRUE(f.strip().dataCells().empty());
    EXPECT_FALSE(f.chooser().doneButton->isEnabled());
    EXPECT_EQ(f.footbar(), "Mobile Video Profile Category, please choose the output profile");

    // Apply to all without a profile posts nothing.
    int posted = 0;
    // The handler captures the counter by reference, so the token has to be removed before the
    // counter goes out of scope.
    auto token = NotificationCenter::defaultCenter().addObserver(
        DNNotificationApplytoAllProfileSetting, nullptr, [&](const Notification&) { ++posted; });
    f.chooser().apply2AllButton->performClick();
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, 0);
}

TEST(ProfileChooserSheet, RecentProfilesShowTheNewestFiveWithTheFirstSelected) {
    ChooserSheet f;
    // The names go in from oldest to newest. Of these seven the strip shows the last five in
    // reverse, from WebM back to AVI, and MP4_H264 and MKV drop out.
    f.useRecently({"MP4_H264_profile", "MKV_profile", "AVI_profile", "WMV_profile", "FLV_profile",
                   "MOV_H264_profile", "WebM_profile"});
    f.open();
    f.chooser().resetDefault();  // as the settings panel does before each opening
    // With recent profiles the default moves from the heading in row 2 to row 1, the frequently
    // used category.
    EXPECT_EQ(f.majorTable().selectedRow(), 1);
    std::vector<std::string> expected;
    for (const char* name :
         {"WebM_profile", "MOV_H264_profile", "FLV_profile", "WMV_profile", "AVI_profile"}) {
        expected.push_back(choosertest::shippedVideoProfile(name)->title());
    }
    ASSERT_EQ(f.stripTitles(), expected);
    EXPECT_EQ(f.strip().selectedCellIndex(), 0);
    EXPECT_TRUE(f.chooser().doneButton->isEnabled());
    EXPECT_EQ(f.stripBarTitle(), "Recently Used Profile");
    EXPECT_EQ(f.footbar(), expected[0] + " Profile Selected");

    // A slider moved in the strip changes the strip's profile, not the manager's recent entry.
    const int before = f.manager.recentUseProfiles(2)[0]->qualityPhase();
    auto& cell = *f.strip().dataCells()[0];
    // Takes a level that surely differs from the present one: 2 becomes 0, anything else becomes
    // 2. Otherwise the two checks below could not tell the copies apart.
    const int level = before == 2 ? 0 : 2;
    cell.levelSlider()->setIntValue(level);
    // The handler is called directly so that the slider's new value reaches the profile.
    cell.sliderTrackEvent(cell.levelSlider());
    EXPECT_EQ(f.selectedProfile()->qualityPhase(), level);
    EXPECT_EQ(f.manager.recentUseProfiles(2)[0]->qualityPhase(), before);
}

TEST(ProfileChooserSheet, SecondaryLevelSlidesInAndDoneHandsOutTheTunedProfile) {
    ChooserSheet f;
    f.open();
    f.selectMajor(kCommonVideoRow);
    // The container's frame reads its final place as soon as the slide begins. Only isPushedEnd
    // tells whether the slide is over.
    EXPECT_EQ(f.containerX(), NXProfileChooserController::kSecondaryLevelOffset);
    EXPECT_FALSE(f.chooser().isPushedEnd());
    EXPECT_EQ(f.secondaryTable().numberOfRows(), 16);
    EXPECT_EQ(f.secondaryTable().stringValueAt(0, 0), "MP4");
    // A category with a second level puts no profiles in the strip; they come once a subcategory
    // is chosen.
    EXPECT_TRUE(f.strip().dataCells().empty());
    EXPECT_EQ(f.footbar(), "Common Video Category, please choose the output profile");

    // While the push runs, another major row only changes the footbar.
    f.selectMajor(kMobilePhonesRow);
    EXPECT_EQ(f.secondaryTable().numberOfRows(), 16);
    EXPECT_EQ(f.containerX(), NXProfileChooserController::kSecondaryLevelOffset);
    f.finishAnimations();
    EXPECT_TRUE(f.chooser().isPushedEnd());
    // The bar names Common Video although Mobile Phones was selected later, so the running push
    // kept its own category.
    EXPECT_EQ(f.leftBarTitle(), "Common Video");

    f.selectSecondary(0);
    EXPECT_EQ(f.stripBarTitle(), "MP4");
    ASSERT_EQ(f.stripProfiles().size(), 4u);
    // Choosing a subcategory selects its first profile too, which is what enables Done without
    // another click.
    EXPECT_EQ(f.strip().selectedCellIndex(), 0);
    EXPECT_TRUE(f.chooser().doneButton->isEnabled());

    // The quality chosen with the slider, and its bitrate, travel with the profile.
    f.strip().selectCellAtIndex(1);
    auto& cell = *f.strip().dataCells()[1];
    cell.levelSlider()->setIntValue(2);
    cell.sliderTrackEvent(cell.levelSlider());
    // Keeps the strip's own object, so that the check after Done compares pointers: the receiver
    // must get this very profile and not a copy.
    auto tuned = f.stripProfiles()[1];
    // Phases count from zero, so slider level 2 stands for the third entry. Its text is what the
    // quality's current value must read after Done.
    const std::string phaseTwo = tuned->videoQuality()->videoBitratePhases().arrayValue().at(2).description();

    f.chooser().doneButton->performClick();
    EXPECT_FALSE(f.sheetShown());
    ASSERT_EQ(f.receiver->chosen.size(), 1u);
    EXPECT_EQ(f.receiver->chosen[0], tuned);
    EXPECT_EQ(f.receiver->acted, f.receiver->chosen);
    EXPECT_EQ(tuned->qualityPhase(), 2);
    EXPECT_EQ(tuned->videoQuality()->currentValue().value_or(""), phaseTwo);

    // Closing returned the left side to the top level at once; the next opening starts there.
    EXPECT_EQ(f.containerX(), 0);
    // The major selection is cleared on closing as well, so no row of the last choice remains
    // marked.
    EXPECT_EQ(f.majorTable().selectedRow(), -1);
    f.finishAnimations();
    f.open();
    EXPECT_EQ(f.containerX(), 0);
    EXPECT_EQ(f.leftBarTitle(), NXNavigationBar::topLevelTitle());
}

TEST(ProfileChooserSheet, BackReturnsToTheMajorListWithNothingChosen) {
    ChooserSheet f;
    f.open();
    f.selectMajor(kCommonVideoRow);
    f.finishAnimations();
    f.selectSecondary(2);
    // The strip must hold profiles before going back, or the checks for emptiness below would
    // prove nothing.
    ASSERT_FALSE(f.stripProfiles().empty());

    // Back clears the selections, the second list, the strip and the texts at once, so they are
    // checked before any time passes. The container's place and the left bar's title are checked
    // after the animation.
    f.chooser().navigationBar->backButton()->performClick();
    EXPECT_EQ(f.majorTable().selectedRow(), -1);
    EXPECT_EQ(f.secondaryTable().numberOfRows(), 0);
    EXPECT_TRUE(f.strip().dataCells().empty());
    EXPECT_EQ(f.stripBarTitle(), "");
    EXPECT_EQ(f.footbar(), "No Profile Selected");
    EXPECT_FALSE(f.chooser().doneButton->isEnabled());
    f.finishAnimations();
    EXPECT_EQ(f.containerX(), 0);
    EXPECT_EQ(f.leftBarTitle(), NXNavigationBar::topLevelTitle());
}

TEST(ProfileChooserSheet, CancelAndApplyToAll) {
    ChooserSheet f;
    f.useRecently({"MKV_profile"});
    f.open();
    f.chooser().resetDefault();
    std::vector<std::shared_ptr<DNProfile>> applied;
    auto token = NotificationCenter::defaultCenter().addObserver(
        DNNotificationApplytoAllProfileSetting, nullptr, [&](const Notification& n) {
            // The cast needs the exact type held by the notification. A shared pointer to a
            // derived profile class would throw here, so the sender has to post the base type.
            applied.push_back(std::any_cast<std::shared_ptr<DNProfile>>(n.object));
        });
    f.chooser().apply2AllButton->performClick();
    NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_EQ(applied.size(), 1u);
    ASSERT_NE(applied[0], nullptr);
    // The posted profile is the strip's selected object itself, and posting it leaves the sheet
    // open for further choices.
    EXPECT_EQ(applied[0], f.selectedProfile());
    EXPECT_TRUE(f.sheetShown());

    f.chooser().cancelButton->performClick();
    EXPECT_FALSE(f.sheetShown());
    EXPECT_FALSE(f.chooser().choosePanel->isVisible());
    // A profile was selected when Cancel was clicked, so both empty lists show that Cancel hands
    // out nothing, not merely that nothing was there.
    EXPECT_TRUE(f.receiver->chosen.empty());
    EXPECT_TRUE(f.receiver->acted.empty());
}

TEST(ProfileChooserSheet, SettingTheSameTypeKeepsTheSelectionAndAnotherOneResets) {
    ChooserSheet f;
    f.open();
    f.selectMajor(kMobilePhonesRow);
    // Collects the keys of change notices. It stays empty when the same type is set again and
    // holds exactly one entry after a real change.
    std::vector<std::string> changed;
    auto token =
        f.chooser().addObserver("profileType", [&](const std::string& key) { changed.push_back(key); });
    f.chooser().setProfileType(2);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(f.majorTable().selectedRow(), kMobilePhonesRow);
    EXPECT_EQ(f.stripBarTitle(), "Mobile Phones");

    // The DVD catalogue: four headings over its categories, backups last; row 2 is a heading again.
    f.chooser().setProfileType(1);
    f.chooser().removeObserver(token);
    EXPECT_EQ(changed, std::vector<std::string>{"profileType"});
    EXPECT_EQ(f.chooser().profileType(), 1);
    const int rows = f.majorTable().numberOfRows();
    // Four headings alone would give 4 rows; more than 5 needs at least two categories among them.
    EXPECT_GT(rows, 5);
    // The new type runs the default selection again: Mobile Phones in row 3 is dropped for row 2,
    // as there are no recent profiles.
    EXPECT_EQ(f.majorTable().selectedRow(), 2);
    EXPECT_TRUE(f.strip().dataCells().empty());

    // DVD profiles get the DVD cell.
    f.selectMajor(rows - 1);
    ASSERT_EQ(f.strip().dataCells().size(), 4u);
    for (const auto& cell : f.strip().dataCells()) {
        // The cast yields null for any other cell class, so this checks the type each cell really
        // has.
        EXPECT_NE(dynamic_cast<NXDVDProfilePreviewCell*>(cell.get()), nullptr);
    }
    EXPECT_EQ(f.strip().selectedCellIndex(), 0);
}

TEST(ProfileChooserSheet, HidingCancelHidesApplyToAllAndMovesDone) {
    ChooserSheet f;
    auto& c = f.chooser();
    // These measures are taken before anything is hidden, because Done's place is computed from
    // the panel's width while its height in the panel must not change.
    const double panelWidth = c.choosePanel->frame().size.width;
    const double doneY = c.doneButton->frame().origin.y;
    const double doneWidth = c.doneButton->frame().size.width;
    c.setCancelButtonHidden(true);
    EXPECT_TRUE(c.cancelButton->isHidden());
    EXPECT_TRUE(c.apply2AllButton->isHidden());
    // Done ends 20 points from the right edge. In a panel 600 points wide, a button of 80 would
    // start at 600 - 80 - 20 = 500.
    EXPECT_EQ(c.doneButton->frame().origin, (Point{panelWidth - doneWidth - 20, doneY}));
    c.setCancelButtonHidden(false);
    EXPECT_FALSE(c.cancelButton->isHidden());
    EXPECT_FALSE(c.apply2AllButton->isHidden());
    // Once shown again, Apply to all needs its width to the right of Done. With the same numbers
    // and 120 points for it, Done would start at 600 - 80 - 120 - 20 = 380.
    EXPECT_EQ(c.doneButton->frame().origin,
              (Point{panelWidth - doneWidth - c.apply2AllButton->frame().size.width - 20, doneY}));
}

}  // namespace
