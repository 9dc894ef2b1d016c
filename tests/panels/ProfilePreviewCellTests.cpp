/*
 * Checks the profile preview cells from the outside: where each kind puts its parts, how the
 * "Recommended" mark shifts the description, which colours selection gives, and how a slider move
 * reaches the target. Most tests build cells directly and read back frames, fonts and colours, and
 * painting is checked through a recording context that keeps each drawing call as a record. The
 * slider test needs a shown window, because it sends real clicks. The test language is switched on
 * only where the mark's wording is compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KitTestSupport.h"
#include "PanelsTestSupport.h"
#include "panels/NXProfilePreviewCell.h"
#include "platform/graphics/RecordingGraphicsContext.h"

using namespace platform;

namespace {

// Heights in the cell count upward: the title at y 40 stands above the description at y 23, and a
// smaller y means lower down.
const Rect kCellFrame(0, 0, 460, 80);
// The mark's green while the cell is not selected; under selection it turns white like the other
// texts.
const Color kMark = Color::rgb(0, 0.5, 0.2);

// The three kinds share the title and description but differ in the rest: only the general cell
// has a slider with its labels, and the DVD cell has no third line either. Code that handles cells
// through the base pointer must therefore expect null from these getters.
TEST(NXProfilePreviewCell, EachKindHasItsOwnParts) {
    NXProfilePreviewCell general(kCellFrame);
    NXDVDProfilePreviewCell dvd(kCellFrame);
    NXMusicProfilePreviewCell music(kCellFrame);
    for (NXProfilePreviewCell* cell : std::initializer_list<NXProfilePreviewCell*>{&general, &dvd, &music}) {
        ASSERT_NE(cell->profileTitleField(), nullptr);
        EXPECT_EQ(cell->profileTitleField()->frame(), Rect(10, 40, 320, 30));
        EXPECT_TRUE(cell->profileTitleField()->font().isBold());
        EXPECT_FALSE(cell->profileTitleField()->isEditable());
        EXPECT_FALSE(cell->profileTitleField()->drawsBackground());
        ASSERT_NE(cell->describeField(), nullptr);
        // The mark's label does not exist until setRecommend(true), so the getter gives null on a
        // new cell.
        EXPECT_EQ(cell->recommendLabel(), nullptr);
    }
    EXPECT_EQ(general.describeField()->frame(), Rect(10, 23, 310, 14));
    EXPECT_EQ(music.describeField()->frame(), Rect(10, 23, 310, 14));
    // The DVD description is 30 high from y 10, reaching up to 40 where the title begins; it takes
    // the room that the other kinds give to their third line.
    EXPECT_EQ(dvd.describeField()->frame(), Rect(10, 10, 400, 30));
    EXPECT_EQ(general.otherInfoField()->frame(), Rect(10, 3, 320, 14));
    EXPECT_NE(music.otherInfoField(), nullptr);
    EXPECT_EQ(dvd.otherInfoField(), nullptr);
    EXPECT_EQ(dvd.levelSlider(), nullptr);
    EXPECT_EQ(music.levelSlider(), nullptr);
    EXPECT_EQ(music.speedLabelLeft(), nullptr);
    dvd.setBottomOtherInfomationText("ignored");  // nothing to show it in
    // The level is kept by the cell itself, so a kind without a slider still stores it and gives
    // it back.
    dvd.setConvert_model(2);
    EXPECT_EQ(dvd.convert_model(), 2);

    Slider* slider = general.levelSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->frame(), Rect(330, 25, 100, 26));
    EXPECT_EQ(slider->minValue(), 0);
    EXPECT_EQ(slider->maxValue(), 2);
    // Three ticks over the range 0 to 2 put one tick on each whole level, and since only tick
    // values are allowed the slider never rests between two levels.
    EXPECT_EQ(slider->numberOfTickMarks(), 3);
    EXPECT_TRUE(slider->allowsTickMarkValuesOnly());
    // Under and over the slider, flush with its ends.
    EXPECT_EQ(general.speedLabelLeft()->frame().origin, (Point{330, 5}));
    // The right-hand labels are checked by their right edge, 330 + 100 = 430, because their width
    // follows their text and their left edge moves with it.
    EXPECT_EQ(general.speedLabelRight()->frame().maxX(), 430);
    EXPECT_EQ(general.speedLabelRight()->frame().minY(), 5);
    EXPECT_EQ(general.qualityLabelLeft()->frame().origin, (Point{330, 55}));
    EXPECT_EQ(general.qualityLabelRight()->frame().maxX(), 430);
    EXPECT_EQ(general.qualityLabelRight()->frame().minY(), 55);
    EXPECT_EQ(general.speedLabelRight()->alignment(), TextAlignment::Right);
    EXPECT_GT(general.speedLabelLeft()->frame().size.width, 10);  // sized to its text
    general.setConvert_model(1);
    // Setting the level from code moves the slider as well, so the two agree.
    EXPECT_EQ(slider->intValue(), 1);
    EXPECT_EQ(general.convert_model(), 1);
}

TEST(NXProfilePreviewCell, RecommendedMarkFollowsTheTitleOrTakesALineOfItsOwn) {
    panelstest::TestLanguage language;
    NXProfilePreviewCell general(kCellFrame);
    NXDVDProfilePreviewCell dvd(kCellFrame);
    // The count before any mark, against which the test sees that marking adds exactly one view
    // and unmarking takes it away again.
    const size_t generalViews = general.subviews().size();
    std::string longText = "A";
    for (int words = 0; words < 5; ++words) longText += " long description";
    const std::string longTitle = "A profile title far too long for the mark";

    general.setProfileTitle("Phone");
    // Marking twice must not add a second label, which the view count below would show.
    for (int twice = 0; twice < 2; ++twice) general.setRecommend(true);
    ASSERT_NE(general.recommendLabel(), nullptr);
    EXPECT_EQ(general.subviews().size(), generalViews + 1);
    EXPECT_EQ(general.recommendLabel()->stringValue(), "\xE2\x9E\xA4 Empfohlen");
    EXPECT_EQ(general.recommendLabel()->textColor(), kMark);
    // After the title, on its baseline, inside the title's room: the description keeps its place
    // and, when long, its second line.
    const Rect title = general.profileTitleField()->frame();
    const Rect mark = general.recommendLabel()->frame();
    // The end of the title's text, not of its field: the field is 320 wide whatever it holds, so
    // the mark's place comes from the measured width of "Phone" in the title's font.
    const double titleEnd = title.minX() + general.profileTitleField()->font().widthOfString("Phone");
    EXPECT_EQ(mark.minX(), titleEnd + NXProfilePreviewCell::kMarkGap);
    EXPECT_LE(mark.maxX(), title.maxX());
    // With heights counting upward, a text's baseline is the top of its field less the font's
    // ascender. The two fonts may differ in size, so equal baselines need not mean equal tops.
    EXPECT_NEAR(mark.maxY() - general.recommendLabel()->font().ascender(),
                title.maxY() - general.profileTitleField()->font().ascender(), 0.01);
    EXPECT_FALSE(general.markTakesALine());
    EXPECT_EQ(general.describeField()->frame(), Rect(10, 23, 310, 14));
    general.setDescribe(longText);
    // The long description grows from 14 to 30 high for its second line, reaching from y 17 to 47.
    // It keeps no tool tip, as nothing of it is cut off.
    EXPECT_EQ(general.describeField()->frame(), Rect(10, 17, 310, 30));
    EXPECT_EQ(general.describeField()->lineBreakMode(), LineBreakMode::WordWrap);
    EXPECT_EQ(general.describeField()->toolTip(), "");

    // A title that leaves no room: the mark takes its own line and the description keeps to one,
    // smaller, whole in its tool tip.
    general.setProfileTitle(longTitle);
    // Changing the title of a cell that is already marked lays the mark out again, without another
    // call to setRecommend.
    EXPECT_TRUE(general.markTakesALine());
    EXPECT_EQ(general.recommendLabel()->frame(), Rect(10, 33, 320, 14));
    // The mark fills y 33 to 47, where the two-line description stood. One line from 18 to 32 ends
    // a point below the mark, so the texts do not overlap.
    EXPECT_EQ(general.describeField()->frame(), Rect(10, 18, 310, 14));
    EXPECT_EQ(general.describeField()->lineBreakMode(), LineBreakMode::TruncateTail);
    EXPECT_EQ(general.describeField()->font().pointSize(), NXProfilePreviewCell::kSmallTextMinimumFontSize);
    EXPECT_EQ(general.describeField()->toolTip(), longText);
    general.setRecommend(false);
    EXPECT_EQ(general.recommendLabel(), nullptr);
    EXPECT_EQ(general.subviews().size(), generalViews);
    // Without the mark the description gets its two lines back, although the title is still the
    // long one.
    EXPECT_EQ(general.describeField()->frame(), Rect(10, 17, 310, 30));

    // A DVD description moves 8 points lower only under a mark on its own line.
    dvd.setProfileTitle("DVD to ISO Image");
    dvd.setRecommend(true);
    EXPECT_FALSE(dvd.markTakesALine());
    EXPECT_EQ(dvd.describeField()->frame(), Rect(10, 10, 400, 30));
    dvd.setProfileTitle(longTitle);
    EXPECT_EQ(dvd.recommendLabel()->frame(), Rect(10, 33, 320, 14));
    // At its usual place the DVD description would reach up to y 40 and run into the mark, which
    // starts at 33. Eight points lower it ends at 32 and still keeps its full height of 30.
    EXPECT_EQ(dvd.describeField()->frame(), Rect(10, 2, 400, 30));
    dvd.setRecommend(false);
    EXPECT_EQ(dvd.describeField()->frame(), Rect(10, 10, 400, 30));
    EXPECT_EQ(dvd.recommendLabel(), nullptr);
}

// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(const Color& a, const Color& b) {
    // The relative luminance weighs the three channels after undoing their gamma. For the
    // selection's blue it gives about 0.185, so white on it has a contrast of 1.05 / 0.235, or
    // about 4.47.
    auto luminance = [](const Color& c) {
        auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // is at least 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every text of the cell, the mark too, reads on its ground selected or not: as well as white on
// the selection's blue (4.47 : 1), the most that blue allows.
TEST(NXProfilePreviewCell, EveryTextReadsOnItsGroundSelectedOrNot) {
    NXProfilePreviewCell cell(kCellFrame);
    // Marked before the loop, since the label would otherwise be null when its colour is read.
    cell.setRecommend(true);
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        cell.setSelected(selected);
        RecordingGraphicsContext drawn(cell.isFlipped());
        cell.drawRect(drawn, kCellFrame);
        // The ground is taken from what the cell really paints, its first fill, so a changed
        // background colour is measured too. The at(0) throws if nothing was filled.
        const Color ground = drawn.records(DrawingRecord::Kind::Fill).at(0).color;
        for (TextField* text : {cell.profileTitleField(), cell.describeField(), cell.otherInfoField(),
                                cell.recommendLabel(), cell.speedLabelLeft(), cell.qualityLabelRight()})
            EXPECT_GE(contrast(text->textColor(), ground), 4.4) << text->stringValue();
    }
}

TEST(NXProfilePreviewCell, SelectionTurnsTheTextsWhiteOnBlue) {
    NXProfilePreviewCell cell(kCellFrame);
    cell.setRecommend(true);
    // The mark is left out of this list because it returns to green, not black, and because its
    // label goes away with setRecommend(false), which would leave a stale pointer here.
    const std::vector<TextField*> texts = {
        cell.profileTitleField(), cell.describeField(),    cell.otherInfoField(),   cell.speedLabelLeft(),
        cell.speedLabelRight(),   cell.qualityLabelLeft(), cell.qualityLabelRight()};
    cell.setSelected(true);
    for (TextField* text : texts) EXPECT_EQ(text->textColor(), Color::whiteColor());
    EXPECT_EQ(cell.recommendLabel()->textColor(), Color::whiteColor());

    RecordingGraphicsContext selected(cell.isFlipped());
    cell.drawRect(selected, Rect(0, 0, 460, 80));
    // A selected cell paints its blue ground and nothing else; the two border lines belong to the
    // plain state.
    ASSERT_EQ(selected.records().size(), 1u);
    EXPECT_EQ(selected.records()[0].kind, DrawingRecord::Kind::Fill);
    EXPECT_EQ(selected.records()[0].rect, Rect(0, 0, 460, 80));
    EXPECT_TRUE(selected.records()[0].color.isClose(Color::rgb(0.219608, 0.458824, 0.843137), 1e-5));

    cell.setSelected(false);
    for (TextField* text : texts) EXPECT_EQ(text->textColor(), Color::black());
    EXPECT_EQ(cell.recommendLabel()->textColor(), kMark);
    // Marked while selected: it takes the selected colour at once.
    cell.setRecommend(false);
    cell.setSelected(true);
    cell.setRecommend(true);
    EXPECT_EQ(cell.recommendLabel()->textColor(), Color::whiteColor());

    cell.setSelected(false);
    RecordingGraphicsContext plain(cell.isFlipped());
    cell.drawRect(plain, Rect(0, 0, 460, 80));
    const auto fills = plain.records(DrawingRecord::Kind::Fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].color, Color::whiteColor());
    const auto lines = plain.records(DrawingRecord::Kind::Stroke);
    // The borders are two level lines, at y 0 and y 80, so the bounds of their paths have no
    // height.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].path.bounds(), Rect(0, 0, 460, 0));
    EXPECT_EQ(lines[1].path.bounds(), Rect(0, 80, 460, 0));
    EXPECT_EQ(lines[0].lineWidth, 1);
}

// The chooser's side of the slider: notes the level of the cell it is told about.
struct LevelListener {
    // Read from the cell during the call, so the new level must be stored before the target is
    // told; otherwise the old one would be noted here.
    std::vector<int> levels;
    void qualityModelChanged(NXProfilePreviewCell* cell) { levels.push_back(cell->convert_model()); }
};

TEST(NXProfilePreviewCell, MovingTheSliderTellsTheTargetTheNewLevel) {
    auto window = kittest::showWindow(Rect(60, 60, 460, 80));
    auto cell = std::make_shared<NXProfilePreviewCell>(kCellFrame);
    window->contentView()->addSubview(cell);
    Slider* slider = cell->levelSlider();
    // Fractions are measured along the slider's bar, not its frame, so that 0 and 1 mean the
    // lowest and highest level.
    const Rect bar = slider->barRect();
    auto clickSliderAt = [&](double fraction) {
        const Point inSlider{bar.origin.x + bar.size.width * fraction, bar.origin.y + bar.size.height / 2};
        // The click needs window coordinates, which converting to a null view gives.
        kittest::click(*window, slider->convertPointToView(inSlider, nullptr));
    };

    // Without a target the level stays.
    clickSliderAt(1.0);
    EXPECT_EQ(slider->intValue(), 2);
    // The slider itself moves to 2, but the cell takes over a new level only when there is a
    // target to tell.
    EXPECT_EQ(cell->convert_model(), 0);

    auto listener = std::make_shared<LevelListener>();
    cell->setTarget(listener, &LevelListener::qualityModelChanged);
    clickSliderAt(0.45);  // snaps to the middle tick
    clickSliderAt(0.0);
    // 0.45 of the range 0 to 2 is 0.9, and the nearest tick is 1; the click at the left end then
    // gives 0.
    EXPECT_EQ(listener->levels, (std::vector<int>{1, 0}));
    EXPECT_EQ(cell->convert_model(), 0);

    // This drops the last reference, so the cell must not own its target. Had it kept the listener
    // alive, the click at the right end would set the level to 2.
    listener.reset();  // a target that is gone hears nothing and changes nothing
    clickSliderAt(1.0);
    EXPECT_EQ(cell->convert_model(), 0);
}

}  // namespace
