// The chooser a person sees after adding a DVD, over the shipped DVD catalogue, in every language
// the program speaks: the major list with its many device families, the makers of the Android
// family and the profiles of one maker. Every category title shows whole beside its icon and
// arrow and in the bar beside the back button, every profile cell of the catalogue shows its
// whole title, description and summary, and pictures of the list's top and end and of the second
// level are left in the pictures folder.
#include <gtest/gtest.h>

#include "ChooserSheetSupport.h"
#include "LayoutChecks.h"

using choosertest::ChooserSheet;
using choosertest::rowOfMajor;

namespace {

constexpr std::int32_t kDVDProfiles = 1;

// Whether the row's title fits between its icon and its arrow (headings have neither).
void expectTitlesFit(NXCategoryTableView& table) {
    for (int row = 0; row < table.numberOfRows(); ++row) {
        const NXCategoryCell& cell = table.prepareCellForRow(row);
        SCOPED_TRACE(cell.stringValue());
        EXPECT_FALSE(cell.stringValue().empty()) << "row " << row;
        const double inset = 3 + 5;
        double needed = cell.cellSize().width + inset;
        if (!table.isGroupAtRowIndex(row)) {
            needed += NXCategoryCell::kArrowAreaWidth;
            if (cell.image().isValid()) needed += NXCategoryCell::kOtherIconSide - cell.image().size().width;
        }
        EXPECT_LE(needed, table.rectOfRow(row).size.width) << "row " << row;
    }
}

// The bar's title shows whole and, centred, stays clear of the back button.
void expectBarTitleClearOfBackButton(NXNavigationBar& bar) {
    const platform::TextField& title = *bar.currentTitleField();
    SCOPED_TRACE(title.stringValue());
    const double width = title.font().widthOfString(title.stringValue());
    const platform::Rect field = title.frame();
    EXPECT_TRUE(layout_checks::labelShowsWholeText(title));
    EXPECT_GE(field.minX(), 0);
    EXPECT_LE(field.maxX(), bar.bounds().width());
    if (bar.backButton() && !bar.backButton()->isHidden()) {
        EXPECT_GE(field.origin.x + (field.width() - width) / 2, bar.backButton()->frame().maxX());
    }
}

// The DVD backups' cells show no summary line.
void expectWholeTexts(const NXProfilePreviewCell& cell) {
    for (const platform::TextField* field :
         {cell.profileTitleField(), cell.describeField(), cell.otherInfoField()}) {
        if (field == cell.otherInfoField() && !field) continue;
        ASSERT_TRUE(field);
        SCOPED_TRACE(field->stringValue());
        EXPECT_FALSE(field->stringValue().empty());
        EXPECT_TRUE(layout_checks::labelShowsWholeText(*field));
    }
}

int rowOfSecondary(ChooserSheet& f, const std::string& id) {
    const auto& items = f.chooser().secondaryTableController->dataSource();
    for (std::size_t row = 0; row < items.size(); ++row) {
        if (items[row]->ID().toString() == id) return static_cast<int>(row);
    }
    return -1;
}

using DVDChooserPicture = choosertest::ChooserLanguageTest;

TEST_P(DVDChooserPicture, EveryFamilyMakerAndProfileShowsItsWholeTitle) {
    const std::string language = GetParam();
    ASSERT_TRUE(useLanguage());
    ChooserSheet f;
    f.chooser().setProfileType(kDVDProfiles);
    f.open();
    f.finishAnimations();
    ASSERT_TRUE(f.sheetShown());
    expectTitlesFit(f.majorTable());
    expectBarTitleClearOfBackButton(*f.chooser().navigationBar);
    EXPECT_TRUE(f.chooser().choosePanel->imageOfWindow(1).savePNG(kittest::picturesFolder() +
                                                                  "/dvd-chooser-" + language + ".png"));

    // The list ends with the backups, below the fold.
    const int backups = rowOfMajor(f, "Backup");
    ASSERT_EQ(backups, f.majorTable().numberOfRows() - 1);
    f.majorTable().scrollRowToVisible(backups);
    EXPECT_TRUE(f.chooser().choosePanel->imageOfWindow(1).savePNG(kittest::picturesFolder() +
                                                                  "/dvd-chooser-end-" + language + ".png"));

    const int android = rowOfMajor(f, "Android");
    ASSERT_GE(android, 0);
    f.selectMajor(android);
    f.finishAnimations();
    expectTitlesFit(f.secondaryTable());
    expectBarTitleClearOfBackButton(*f.chooser().navigationBar);
    const int samsung = rowOfSecondary(f, "Samsung");
    ASSERT_GE(samsung, 0);
    f.selectSecondary(samsung);
    f.finishAnimations();

    const auto expected = f.manager.profilesOfSecondary(
        f.chooser().secondaryTableController->dataSource()[samsung], kDVDProfiles);
    ASSERT_EQ(f.stripProfiles().size(), expected.size());
    EXPECT_GE(expected.size(), 10u);
    expectBarTitleClearOfBackButton(*f.chooser().detailNavigationBar);
    EXPECT_EQ(f.strip().selectedCellIndex(), 0);
    EXPECT_TRUE(f.chooser().choosePanel->imageOfWindow(1).savePNG(
        kittest::picturesFolder() + "/dvd-chooser-android-" + language + ".png"));

    // Every profile of the catalogue in the strip at once.
    const auto all = choosertest::everyProfileOfType(f, kDVDProfiles);
    EXPECT_GE(all.size(), 298u);
    f.chooser().detaileProfileTableController->setDataSource(all);
    f.chooser().detaileProfileTableController->reloadData();
    ASSERT_EQ(f.strip().dataCells().size(), all.size());
    for (const auto& cell : f.strip().dataCells()) expectWholeTexts(*cell);
}

INSTANTIATE_TEST_SUITE_P(Languages, DVDChooserPicture, ::testing::ValuesIn(layout_checks::programLanguages()),
                         layout_checks::languageTestName);

}  // namespace
