// The chooser opened again and again for DVDs over the shipped DVD catalogue, through real clicks:
// every opening starts from the default selection with a status line that says it, whatever was
// chosen the time before, and once a DVD has been converted the recent profile is preselected.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "SettingsPanelSupport.h"
#include "panels/NXProfileChooserController.h"

using namespace platform;
using settingstest::SettingsPanel;

namespace {

// The shipped DVD catalogue has one frequently-used category, so the default row is a heading.
constexpr int kDefaultRowWithoutRecent = 2;
const char* const kDefaultFootbar = "Mobile Video Profile Category, please choose the output profile";

struct DVDChooser : SettingsPanel {
    NXProfileChooserController& chooser() const { return *panel().profileChooseController(); }
    NXCategoryTableView& majorTable() const { return *chooser().majorTableController->tableView(); }
    NXCategoryTableView& secondaryTable() const { return *chooser().secondaryTableController->tableView(); }
    NXDetailProfileScrollView& strip() const { return *chooser().detaileProfileTableController->tableView(); }
    std::string footbar() const { return chooser().footbar_msg->stringValue(); }
    bool chooserShown() const { return window->attachedSheet() == chooser().choosePanel.get(); }

    // As the main window opens it for a loaded disc (no entry) or for a disc row (its entry).
    void openForDisc(bool afterLoad) {
        if (afterLoad) {
            panel().setChooserShowType(DNProfileTypeDVD);
            panel().setCancelButtonHidden(true);
        } else {
            panel().setMediaNode(settingstest::dvdEntry(settingstest::profileFromFile()));
            panel().setCancelButtonHidden(false);
        }
        panel().presentProfileChooseAttectToWindow(*window);
    }

    void clickAt(View& view, Point inView) {
        kittest::click(*chooser().choosePanel, view.convertPointToView(inView, nullptr));
    }
    void clickRowTitled(NXCategoryTableView& table, const std::string& title) {
        for (int row = 0; row < table.numberOfRows(); ++row) {
            if (table.stringValueAt(0, row) != title) continue;
            table.scrollRowToVisible(row);
            const Rect rect = table.rectOfRow(row);
            clickAt(table, {rect.midX(), rect.midY()});
            return;
        }
        std::string rows;
        for (int row = 0; row < table.numberOfRows(); ++row) rows += " | " + table.stringValueAt(0, row);
        ADD_FAILURE() << "no row " << title << " among" << rows;
    }
    void clickProfileTitled(const std::string& title) {
        for (const auto& cell : strip().dataCells()) {
            if (cell->profileTitleField()->stringValue() != title) continue;
            clickAt(*cell, {20, cell->bounds().midY()});
            return;
        }
        std::string titles;
        for (const auto& cell : strip().dataCells()) titles += " | " + cell->profileTitleField()->stringValue();
        ADD_FAILURE() << "no profile " << title << " among" << titles << " (" << footbar() << ")";
    }
    // Apple Devices, iPhone, iPhone 3GS, Done: as a person picks a profile for a disc.
    void chooseIPhoneProfile() { choose("Apple Devices", "iPhone", "iPhone 3GS (H.264)"); }
    // A category, its subcategory (none for a category that lists profiles), a profile and Done.
    void choose(const std::string& category, const std::string& subcategory, const std::string& profile) {
        clickRowTitled(majorTable(), category);
        clock.advance(1.0);  // the slide to the secondary level
        if (!subcategory.empty()) clickRowTitled(secondaryTable(), subcategory);
        clickProfileTitled(profile);
        ASSERT_EQ(footbar(), profile + " Profile Selected");
        ASSERT_TRUE(chooser().doneButton->isEnabled());
        const Rect done = chooser().doneButton->bounds();
        clickAt(*chooser().doneButton, {done.midX(), done.midY()});
        clock.advance(1.0);
    }
    void expectDefaultWithoutRecent() {
        EXPECT_TRUE(chooserShown());
        EXPECT_EQ(majorTable().selectedRow(), kDefaultRowWithoutRecent);
        EXPECT_EQ(chooser().leftContainerView->frame().origin.x, 0);
        EXPECT_EQ(secondaryTable().numberOfRows(), 0);
        EXPECT_TRUE(strip().dataCells().empty());
        EXPECT_FALSE(chooser().doneButton->isEnabled());
        EXPECT_EQ(footbar(), kDefaultFootbar);
    }
};

TEST(DVDChooserReopening, EveryOpeningStartsFromTheDefaultAndARecentProfileIsPreselected) {
    for (bool afterLoad : {true, false}) {
        SCOPED_TRACE(afterLoad ? "after a load" : "for a disc row");
        DVDChooser f;
        f.openForDisc(afterLoad);
        f.expectDefaultWithoutRecent();
        f.chooseIPhoneProfile();
        EXPECT_FALSE(f.chooserShown());

        // A second disc before any conversion: nothing of the first choice shows.
        f.openForDisc(afterLoad);
        f.expectDefaultWithoutRecent();
        if (afterLoad) {
            EXPECT_TRUE(f.chooser().choosePanel->imageOfWindow(1).savePNG(kittest::picturesFolder() +
                                                                          "/dvd-chooser-second-disc.png"));
        }
        f.clickRowTitled(f.majorTable(), "Apple Devices");
        f.clock.advance(1.0);
        EXPECT_EQ(f.footbar(), "Apple Devices Category, please choose the output profile");
        f.chooser().cancelClick(nullptr);

        // Once the disc was converted, its profile is the recent one and Done takes it at once.
        auto converted = f.manager.lastProfileOfType(DNProfileTypeDVD);
        ASSERT_NE(converted, nullptr);
        ASSERT_EQ(converted->title(), "iPhone 3GS (H.264)");
        f.manager.addRecentUseProfile(converted, DNProfileTypeDVD);
        f.openForDisc(afterLoad);
        EXPECT_EQ(f.majorTable().selectedRow(), 1);
        EXPECT_EQ(f.strip().selectedCellIndex(), 0);
        EXPECT_TRUE(f.chooser().doneButton->isEnabled());
        EXPECT_EQ(f.footbar(), converted->title() + " Profile Selected");

        // Discs converted with other profiles after it: the latest one is preselected each time.
        for (const auto& [category, subcategory, title] :
             {std::tuple<std::string, std::string, std::string>{"DVD Backup", "", "Full Title Backup (MPEG)"},
              {"Apple Devices", "iPhone", "iPhone 3GS (H.264)"},
              {"DVD Backup", "", "Full Title Backup (MPEG)"}}) {
            SCOPED_TRACE(title);
            f.choose(category, subcategory, title);
            f.manager.addRecentUseProfile(f.manager.lastProfileOfType(DNProfileTypeDVD), DNProfileTypeDVD);
            f.openForDisc(afterLoad);
            ASSERT_NE(f.chooser().detaileProfileTableController->selectedProfile(), nullptr);
            EXPECT_EQ(f.chooser().detaileProfileTableController->selectedProfile()->title(), title);
            EXPECT_EQ(f.footbar(), title + " Profile Selected");
        }
        f.chooser().cancelClick(nullptr);
    }
}

// A disc's profile chosen far down the category list, then the chooser opened again for a disc
// and for files: the list shows from its top, the default row and the frequently used category
// under its heading in view, not where the last choice left it.
TEST(DVDChooserReopening, EveryOpeningShowsTheCategoryListFromItsTop) {
    for (std::int32_t next : {DNProfileTypeDVD, DNProfileTypeVideo}) {
        SCOPED_TRACE(next == DNProfileTypeDVD ? "a disc again" : "files next");
        DVDChooser f;
        f.openForDisc(true);
        f.choose("DVD Backup", "", "Full Title Backup (MPEG)");
        ASSERT_GT(f.majorTable().visibleRect().minY(), 0) << "the choice did not scroll the list";
        f.panel().setChooserShowType(next);
        f.panel().presentProfileChooseAttectToWindow(*f.window);
        EXPECT_TRUE(f.chooserShown());
        EXPECT_EQ(f.majorTable().visibleRect().minY(), 0);
        f.chooser().cancelClick(nullptr);
    }
}

}  // namespace
