// The chooser a person sees after adding a DVD, over the shipped DVD catalogue, in every language
// the program speaks: the major list with its many device families, the makers of the Android
// family and the profiles of one maker. Every category title shows whole beside its icon and
// arrow and in the bar beside the back button, every profile cell of the catalogue shows its
// whole title, description and summary, and pictures of the list's top and end and of the second
// level are left in the pictures folder.
#include <gtest/gtest.h>

#include "ChooserSheetSupport.h"
#include "LayoutChecks.h"
#include "platform/foundation/UserDefaults.h"

using choosertest::ChooserSheet;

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

// The bar's title, centred, stays clear of the back button.
void expectBarTitleClearOfBackButton(NXNavigationBar& bar) {
    const platform::TextField& title = *bar.currentTitleField();
    SCOPED_TRACE(title.stringValue());
    const double width = title.font().widthOfString(title.stringValue());
    const platform::Rect field = title.frame();
    EXPECT_LE(width, field.width());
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

int rowOfMajor(ChooserSheet& f, const std::string& id) {
    for (int row = 0; row < f.majorTable().numberOfRows(); ++row) {
        auto item = f.chooser().majorTableController->itemAtIndex(row);
        if (item && item->ID().toString() == id) return row;
    }
    return -1;
}

int rowOfSecondary(ChooserSheet& f, const std::string& id) {
    const auto& items = f.chooser().secondaryTableController->dataSource();
    for (std::size_t row = 0; row < items.size(); ++row) {
        if (items[row]->ID().toString() == id) return static_cast<int>(row);
    }
    return -1;
}

// The catalogue's own texts follow the language chosen in the settings, as in the program.
class DVDChooserPicture : public layout_checks::LanguageTest {
protected:
    bool useLanguage() {
        if (!LanguageTest::useLanguage()) return false;
        platform::UserDefaults::standard().setObject(platform::Array{std::string(GetParam())},
                                                     "AppleLanguages");
        return true;
    }
    void TearDown() override {
        platform::UserDefaults::standard().removeObjectForKey("AppleLanguages");
        LanguageTest::TearDown();
    }
};

TEST_P(DVDChooserPicture, EveryFamilyMakerAndProfileShowsItsWholeTitle) {
    const std::string language = GetParam();
    if (!useLanguage()) GTEST_SKIP() << "no " << language << " table";
    ChooserSheet f;
    f.chooser().setProfileType(kDVDProfiles);
    f.open();
    f.finishAnimations();
    ASSERT_TRUE(f.sheetShown());
    expectTitlesFit(f.majorTable());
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
    std::vector<std::shared_ptr<DNProfile>> all;
    for (const auto& major : f.chooser().majorTableController->rows()) {
        if (!major.item) continue;
        if (major.item->memberType() == NXMemberTypeProfiles) {
            for (auto& profile : f.manager.profilesOfSecondary(major.item, kDVDProfiles))
                all.push_back(profile);
            continue;
        }
        for (const auto& secondary : f.manager.secondaryProfileCategoriesOfMajor(major.item, kDVDProfiles))
            for (auto& profile : f.manager.profilesOfSecondary(secondary, kDVDProfiles))
                all.push_back(profile);
    }
    EXPECT_GE(all.size(), 298u);
    f.chooser().detaileProfileTableController->setDataSource(all);
    f.chooser().detaileProfileTableController->reloadData();
    ASSERT_EQ(f.strip().dataCells().size(), all.size());
    for (const auto& cell : f.strip().dataCells()) expectWholeTexts(*cell);
}

INSTANTIATE_TEST_SUITE_P(Languages, DVDChooserPicture, ::testing::ValuesIn(layout_checks::programLanguages()),
                         layout_checks::languageTestName);

}  // namespace
