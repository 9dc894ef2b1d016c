// The video chooser in every language the program speaks: the message under the lists shows whole
// left of the buttons, on two lines where it must; the slider's labels stay over and under the
// slider; a profile's description and its translated summary line fit their cell; and a pinned
// heading hides the row that scrolls under it. A picture of the sheet with its three buttons is
// left in the pictures folder.
#include <gtest/gtest.h>

#include <set>

#include "ChooserSheetSupport.h"
#include "LayoutChecks.h"

using choosertest::ChooserSheet;
using platform::Rect;

namespace {

constexpr std::int32_t kDVDProfiles = 1;
constexpr std::int32_t kVideoProfiles = 2;

// The message shows whole, between the panel's left edge and the first shown button, under the
// lists.
void expectFootbarFits(ChooserSheet& f) {
    NXProfileChooserController& c = f.chooser();
    const platform::TextField& message = *c.footbar_msg;
    SCOPED_TRACE(message.stringValue());
    EXPECT_TRUE(layout_checks::labelShowsWholeText(message));
    const Rect frame = message.frame();
    EXPECT_GE(frame.minX(), 0);
    EXPECT_GE(frame.minY(), 0);
    EXPECT_LE(frame.maxY(), c.leftBox->frame().minY());
    for (const auto& button : {c.cancelButton, c.doneButton, c.apply2AllButton}) {
        if (button->isHidden()) continue;
        EXPECT_FALSE(frame.intersects(button->frame())) << button->title();
    }
}

using ChooserInEveryLanguage = choosertest::ChooserLanguageTest;

TEST_P(ChooserInEveryLanguage, FootbarShowsEveryMessageWholeLeftOfTheButtons) {
    ASSERT_TRUE(useLanguage());
    ChooserSheet f;
    f.open();
    f.finishAnimations();
    ASSERT_FALSE(f.chooser().cancelButton->isHidden());
    ASSERT_FALSE(f.chooser().apply2AllButton->isHidden());

    // The prompt of every category that opens a second level.
    const auto& rows = f.chooser().majorTableController->rows();
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        if (!rows[row].item || rows[row].item->memberType() != NXMemberTypeCategories) continue;
        f.selectMajor(row);
        f.finishAnimations();
        ASSERT_TRUE(f.chooser().isShowingSecondaryLevel()) << rows[row].item->title();
        expectFootbarFits(f);
        f.chooser().navigationBar->buttonClick(nullptr);
        f.finishAnimations();
    }

    // The selection message of every profile, the longest also with Done alone.
    const auto all = choosertest::everyProfileOfType(f, kVideoProfiles);
    ASSERT_GE(all.size(), 50u);
    f.chooser().detaileProfileTableController->setDataSource(all);
    f.chooser().detaileProfileTableController->reloadData();
    std::size_t longest = 0, longestLength = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        f.strip().selectCellAtIndex(static_cast<int>(i));
        ASSERT_EQ(f.selectedProfile(), all[i]);
        expectFootbarFits(f);
        if (f.footbar().size() > longestLength) longest = i, longestLength = f.footbar().size();
    }
    f.chooser().detaileProfileTableController->reloadData();  // one cell selected in the picture
    f.strip().selectCellAtIndex(static_cast<int>(longest));
    EXPECT_TRUE(f.chooser().choosePanel->imageOfWindow(1).savePNG(
        kittest::picturesFolder() + "/chooser-footbar-" + std::string(GetParam()) + ".png"));
    f.chooser().setCancelButtonHidden(true);
    expectFootbarFits(f);
    EXPECT_GT(f.chooser().footbar_msg->frame().maxX(), f.chooser().cancelButton->frame().maxX())
        << "the room of the hidden buttons is the message's";
}

TEST_P(ChooserInEveryLanguage, SliderLabelsStayOverAndUnderTheSlider) {
    ASSERT_TRUE(useLanguage());
    NXProfilePreviewCell cell(Rect(0, 0, 460, NXProfilePreviewCell::kHeight));
    const Rect slider = cell.levelSlider()->frame();
    for (auto [left, right] : {std::pair{cell.speedLabelLeft(), cell.speedLabelRight()},
                               std::pair{cell.qualityLabelLeft(), cell.qualityLabelRight()}}) {
        SCOPED_TRACE(left->stringValue() + " / " + right->stringValue());
        EXPECT_TRUE(layout_checks::labelShowsWholeText(*left));
        EXPECT_TRUE(layout_checks::labelShowsWholeText(*right));
        EXPECT_EQ(left->frame().minX(), slider.minX());
        EXPECT_EQ(right->frame().maxX(), slider.maxX());
        EXPECT_LE(left->frame().maxX(), right->frame().minX()) << "the two labels overlap";
    }
}

TEST_P(ChooserInEveryLanguage, DescriptionsAndTranslatedSummaryLinesShowWhole) {
    ASSERT_TRUE(useLanguage());
    const bool english = std::string(GetParam()) == "en";
    ChooserSheet f;
    const auto all = choosertest::everyProfileOfType(f, kVideoProfiles);
    f.chooser().detaileProfileTableController->setDataSource(all);
    f.chooser().detaileProfileTableController->reloadData();
    int summaries = 0, marks = 0;
    for (const auto& cell : f.strip().dataCells()) {
        for (const platform::TextField* text : {cell->describeField(), cell->otherInfoField()}) {
            SCOPED_TRACE(text->stringValue());
            EXPECT_GE(text->font().pointSize(), text == cell->describeField()
                                                    ? NXProfilePreviewCell::kSmallTextMinimumFontSize
                                                    : NXProfilePreviewCell::kSummaryMinimumFontSize);
            EXPECT_TRUE(layout_checks::labelShowsWholeText(*text));
            EXPECT_EQ(text->toolTip(), "");
        }
        // The mark follows the title, whole, inside the title's room (clear of the slider) and
        // above the lines under it.
        if (const platform::TextField* mark = cell->recommendLabel()) {
            SCOPED_TRACE(cell->profileTitleField()->stringValue() + " " + mark->stringValue());
            ++marks;
            EXPECT_FALSE(cell->markTakesALine());
            EXPECT_TRUE(layout_checks::labelShowsWholeText(*mark));
            EXPECT_LE(mark->frame().maxX(), cell->profileTitleField()->frame().maxX());
            EXPECT_GE(mark->frame().minY(), cell->describeField()->frame().maxY());
        }
        const std::string summary = cell->otherInfoField()->stringValue();
        if (summary.empty()) continue;
        ++summaries;
        const bool englishWords = summary.find("Resolution:") != std::string::npos ||
                                  summary.find("Bit Rate:") != std::string::npos;
        EXPECT_EQ(englishWords, english) << summary;
    }
    EXPECT_GE(summaries, 50);
    EXPECT_GE(marks, 1);
}

// The long major list of the DVD profiles scrolled so that a heading is pinned over a category
// row: where that row's arrow would show through, the heading's band has the colour it has right
// of the arrow.
TEST_P(ChooserInEveryLanguage, PinnedHeadingHidesTheRowUnderIt) {
    ASSERT_TRUE(useLanguage());
    ChooserSheet f;
    f.chooser().setProfileType(kDVDProfiles);
    f.open();
    f.finishAnimations();
    NXCategoryTableView& table = f.majorTable();
    int covered = -1;
    for (int row = 1; row < table.numberOfRows() && covered < 0; ++row) {
        if (table.isGroupAtRowIndex(row - 1) && !table.isGroupAtRowIndex(row + 1) &&
            !table.isGroupAtRowIndex(row + 2))
            covered = row + 1;
    }
    ASSERT_GE(covered, 0);
    table.enclosingScrollView()->contentView()->scrollToPoint({0, table.rectOfRow(covered).minY()});
    table.imageOfView();  // places the pinned heading
    const platform::Image picture = table.imageOfView();
    const Rect header = table.stickyRowHeaderRect();
    const Rect cell = table.frameOfCellAtColumn(0, covered);
    ASSERT_TRUE(header.containsRect(table.rectOfRow(covered)))
        << header.minY() << " " << header.height() << " row " << table.rectOfRow(covered).minY();

    const double y = picture.size().height - cell.midY();  // pictures count from the bottom
    const double arrowX = cell.maxX() - NXCategoryCell::kArrowAreaWidth + 4;
    const platform::Color band = picture.colorAtPoint({cell.maxX() - 2, y});
    EXPECT_TRUE(picture.colorAtPoint({arrowX, y}).isClose(band, 0.01))
        << "the row's arrow shows through the heading";
    EXPECT_FALSE(band.isClose(platform::Color::whiteColor(), 0.1)) << "no heading drawn";
}

INSTANTIATE_TEST_SUITE_P(Languages, ChooserInEveryLanguage,
                         ::testing::ValuesIn(layout_checks::programLanguages()),
                         layout_checks::languageTestName);

}  // namespace
