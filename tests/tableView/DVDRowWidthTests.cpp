// The DVD rows at the widths the main window gives its list: the title rows' track pop-ups share
// the row's spare width so that the usual track choices show whole (a choice cut short is in the
// pop-up's tool tip), the other columns keep their places, and the source row's texts are not
// cut; with pictures of both rows at the smallest and the default window width.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include "DVDRowTestSupport.h"
#include "KitTestSupport.h"
#include "tableView/DNRootCell.h"

using namespace platform;
using namespace dvdrowtest;

namespace {

constexpr double DefaultWindowWidth = 980;
constexpr double SmallestWindowWidth = 860;

// The rows' width in a main window of the width: the list is what the right column and the
// margins leave, less the room for its scroller.
double rowWidthInWindow(double windowWidth) {
    return windowWidth - 350 - 2 * 8 + 4 - 15;
}

std::shared_ptr<DNDVDTitleCell> titleRowAtWidth(const std::shared_ptr<DNDVDTitle>& shown,
                                                double windowWidth) {
    auto row = rowFor(shown);
    row->setFrameSize(Size(rowWidthInWindow(windowWidth), row->frame().height()));
    return row;
}

double textWidth(const std::string& text, const Font& font) {
    TextAttributes attributes;
    attributes.font = font;
    return AttributedString(text, attributes).size().width;
}

// Whether the pop-up draws its shown choice whole: the pixels of its title match those of a
// pop-up in the same font that is wide enough for anything.
bool drawsChoiceWhole(PopUpButton& popUp) {
    const std::string shown = popUp.titleOfSelectedItem();
    auto roomy = DNCellTrackPopUp();
    roomy->setFont(popUp.font());
    roomy->setFrame(Rect(0, 0, 600, popUp.frame().height()));
    roomy->addItemWithTitle(shown);
    // The title starts 8.5 points in; one more column past its end catches an ellipsis.
    const int titleEnd = static_cast<int>(std::ceil(8.5 + textWidth(shown, popUp.font()))) + 1;
    if (titleEnd >= popUp.frame().width()) return false;
    const Image drawn = popUp.imageOfView();
    const Image reference = roomy->imageOfView();
    for (int x = 0; x <= titleEnd; ++x)
        for (int y = 0; y < static_cast<int>(popUp.frame().height()); ++y)
            if (drawn.colorAtPoint(Point(x + 0.5, y + 0.5)) !=
                reference.colorAtPoint(Point(x + 0.5, y + 0.5)))
                return false;
    return true;
}

// The view's frame in the row's coordinates.
Rect inRow(const View& view, const View& row) {
    return view.convertRectToView(view.bounds(), &row);
}

struct TrackCase {
    const char* what;
    std::vector<Audio> audio;
    std::vector<std::string> subtitles;
    std::int32_t subtitleIndex;  // -1 with forced set picks "Forced Subtitle", else "Disabled Subtitle"
    bool forced;
    std::string audioShown, subtitleShown;
};

std::shared_ptr<DNDVDTitle> titleFor(const TrackCase& c) {
    const auto shown = disc({title(0, 60, {720, 576}, {16, 9}, c.audio, c.subtitles)})->titles().front();
    shown->setting()->setAudioIndex(0);
    shown->setting()->setSubtitleIndex(c.subtitleIndex);
    shown->setting()->setForceSubOnly(c.forced);
    return shown;
}

}  // namespace

TEST(DVDTitleRowWidths, TheUsualTrackChoicesShowWholeAtTheDefaultWindowWidth) {
    const TrackCase cases[] = {
        {"English surround, no subtitles",
         {{"ac3", "English", 6}},
         {},
         -1,
         false,
         "ac3 [English] 6ch",
         "No Subtitle"},
        {"French stereo, no subtitles",
         {{"mpeg1", "French", 2}},
         {},
         -1,
         false,
         "mpeg1 [French] 2ch",
         "No Subtitle"},
        {"Japanese surround, no subtitles",
         {{"dts", "Japanese", 6}},
         {},
         -1,
         false,
         "dts [Japanese] 6ch",
         "No Subtitle"},
        {"subtitles off",
         {{"ac3", "English", 6}},
         {"English"},
         -1,
         false,
         "ac3 [English] 6ch",
         "Disabled Subtitle"},
        {"a subtitle chosen",
         {{"ac3", "English", 6}},
         {"English", "French"},
         1,
         false,
         "ac3 [English] 6ch",
         "Track2 [French]"},
        {"forced subtitles",
         {{"lpcm", "German", 2}},
         {"German"},
         -1,
         true,
         "lpcm [German] 2ch",
         "Forced Subtitle"},
        {"no audio", {}, {"Spanish"}, 0, false, "No Audio", "Track1 [Spanish]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto row = titleRowAtWidth(titleFor(c), DefaultWindowWidth);
        auto& audio = *row->audioTracks();
        auto& subtitle = *row->subtitleTracks();
        ASSERT_EQ(audio.titleOfSelectedItem(), c.audioShown);
        ASSERT_EQ(subtitle.titleOfSelectedItem(), c.subtitleShown);
        EXPECT_TRUE(drawsChoiceWhole(audio)) << audio.frame().width();
        EXPECT_TRUE(drawsChoiceWhole(subtitle)) << subtitle.frame().width();
        EXPECT_EQ(audio.toolTip(), "");
        EXPECT_EQ(subtitle.toolTip(), "");
        // The pop-ups sit side by side between the picture size and the edit button.
        const Rect audioFrame = inRow(audio, *row), subtitleFrame = inRow(subtitle, *row);
        EXPECT_GE(audioFrame.minX(), inRow(*row->titleResolution(), *row).maxX());
        EXPECT_LT(audioFrame.maxX(), subtitleFrame.minX());
        EXPECT_LT(subtitleFrame.maxX(), inRow(*row->edit(), *row).minX());
    }
}

TEST(DVDTitleRowWidths, AChoiceThatCannotFitIsCutAndShownWholeInTheToolTip) {
    struct Case {
        const char* what;
        double windowWidth;
        TrackCase tracks;
        bool audioWhole, subtitleWhole;
    };
    const Case cases[] = {
        // The shorter choice shows whole and the longer one takes the rest.
        {"a long audio choice",
         DefaultWindowWidth,
         {"",
          {{"mpeg1", "Portuguese", 2}},
          {"Portuguese"},
          -1,
          false,
          "mpeg1 [Portuguese] 2ch",
          "Disabled Subtitle"},
         false,
         true},
        {"the smallest window",
         SmallestWindowWidth,
         {"", {{"ac3", "English", 6}}, {"English"}, -1, false, "ac3 [English] 6ch", "Disabled Subtitle"},
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto row = titleRowAtWidth(titleFor(c.tracks), c.windowWidth);
        for (const auto& [popUp, whole, text] :
             {std::tuple{row->audioTracks(), c.audioWhole, c.tracks.audioShown},
              std::tuple{row->subtitleTracks(), c.subtitleWhole, c.tracks.subtitleShown}}) {
            ASSERT_EQ(popUp->titleOfSelectedItem(), text);
            EXPECT_EQ(drawsChoiceWhole(*popUp), whole) << text << " in " << popUp->frame().width();
            EXPECT_EQ(popUp->toolTip(), whole ? "" : text);
        }
        // Cut or not, the menus keep every item whole.
        EXPECT_EQ(row->audioTracks()->itemTitles(), std::vector<std::string>{c.tracks.audioShown});
        EXPECT_EQ(row->subtitleTracks()->itemTitles(),
                  (std::vector<std::string>{"Track1 [" + c.tracks.subtitles.front() + "]", "",
                                            "Forced Subtitle", "Load Subtitle...", "Disabled Subtitle"}));
        // The columns left of the pop-ups and the edit button keep their places, whole.
        EXPECT_EQ(row->titleDuration()->frame().origin.x, 95);
        EXPECT_LE(row->titleDuration()->frame().maxX(), row->titleResolution()->frame().minX());
        EXPECT_LE(inRow(*row->titleResolution(), *row).maxX(), inRow(*row->audioTracks(), *row).minX());
        EXPECT_EQ(inRow(*row->edit(), *row).maxX(), row->frame().width() - 2);
    }
}

TEST(DVDTitleRowWidths, AnotherChoiceOrWidthSharesTheStripAgain) {
    const std::string commentary = "Track2 [Portuguese (Brazil) commentary]";
    const auto shown =
        titleFor({"", {{"ac3", "", 2}}, {"English", "Portuguese (Brazil) commentary"}, -1, false, "", ""});
    const auto row = titleRowAtWidth(shown, DefaultWindowWidth);
    auto& audio = *row->audioTracks();
    auto& subtitle = *row->subtitleTracks();
    ASSERT_EQ(subtitle.titleOfSelectedItem(), "Disabled Subtitle");
    const double audioWidth = audio.frame().width();
    EXPECT_TRUE(drawsChoiceWhole(audio));
    EXPECT_TRUE(drawsChoiceWhole(subtitle));

    // The long choice takes all the room the audio choice leaves, and is cut.
    subtitle.selectItemAtIndex(1);
    subtitle.sendAction();
    EXPECT_EQ(shown->setting()->subtitleIndex(), 1);
    EXPECT_LT(audio.frame().width(), audioWidth);
    EXPECT_TRUE(drawsChoiceWhole(audio));
    EXPECT_FALSE(drawsChoiceWhole(subtitle));
    EXPECT_EQ(subtitle.toolTip(), commentary);
    EXPECT_EQ(audio.toolTip(), "");

    // A wider row gives it room.
    row->setFrameSize(Size(rowWidthInWindow(DefaultWindowWidth) + 200, row->frame().height()));
    EXPECT_TRUE(drawsChoiceWhole(audio));
    EXPECT_TRUE(drawsChoiceWhole(subtitle));
    EXPECT_EQ(subtitle.toolTip(), "");
    EXPECT_EQ(inRow(*row->edit(), *row).maxX(), row->frame().width() - 2);
}

TEST(DVDSourceRowWidths, TheSummaryStaysWholeAndTheOutputColumnTakesTheRest) {
    struct Case {
        double windowWidth;
        bool outputWhole;
    };
    for (const auto& c : {Case{DefaultWindowWidth, true}, Case{SmallestWindowWidth, false}}) {
        SCOPED_TRACE(c.windowWidth);
        auto titles = std::vector<std::shared_ptr<DNDVDTitle>>{title(0, 60), title(1, 60), title(2, 60)};
        titles[0]->setIsMainTitle(true);
        titles[1]->setIsSelected(true);
        titles[2]->setIsSelected(true);
        const auto dvd = disc(titles);
        showAsAUsersDisc(*dvd, "BILINGUAL");
        const auto row = rowFor(dvd);
        row->setFrameSize(Size(rowWidthInWindow(c.windowWidth), row->frame().height()));

        // What each text needs in the labels' font, against the width it has.
        const auto whole = [](const TextField& field) {
            return DNCellLabel(field.stringValue())->frame().width() <= field.frame().width();
        };
        for (const auto& label : {row->mainTitle(), row->titlesSelected(), row->mergeLabel()})
            EXPECT_TRUE(whole(*label)) << label->stringValue();
        EXPECT_EQ(row->titlesSelected()->stringValue(), "Titles ready to rip: 2,3");
        EXPECT_LE(row->mergeSwitch()->frame().maxX(), row->secondContainer()->frame().width());

        const auto& output = *row->thirdContainer();
        EXPECT_EQ(output.frame().minX(), row->secondContainer()->frame().maxX());
        EXPECT_EQ(output.frame().maxX(), row->profileView()->frame().minX());
        EXPECT_EQ(whole(*row->profileName()), c.outputWhole) << row->profileName()->stringValue();
        EXPECT_EQ(whole(*row->trackName_output()), c.outputWhole) << row->trackName_output()->stringValue();
        EXPECT_EQ(row->profileName()->toolTip(), "Target format: MP4 Video (H.264)");
        EXPECT_EQ(row->trackName_output()->toolTip(), "BILINGUAL.mp4");
        EXPECT_LE(row->trackName_output()->frame().maxX(), output.frame().width());
        EXPECT_LE(row->setTagButton()->frame().maxX(), output.frame().width());
    }
}

TEST(DVDRowWidths, PicturesOfADiscWithThreeTitlesAtTheSmallestAndTheDefaultWindowWidth) {
    ShownDVDList s;
    s.shown.list->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    auto titles = std::vector<std::shared_ptr<DNDVDTitle>>{
        title(0, 1, {720, 576}, {16, 9}, {{"ac3", "English", 6}, {"mpeg1", "French", 2}}, {"English"}),
        title(1, 1, {720, 576}, {16, 9}, {{"mpeg1", "French", 2}}),
        title(2, 1, {720, 576}, {16, 9}, {{"mpeg1", "French", 2}}, {"English", "French"})};
    titles[0]->setIsMainTitle(true);
    titles[1]->setIsSelected(true);
    titles[2]->setIsSelected(true);
    titles[2]->setting()->setSubtitleIndex(1);
    auto dvd = disc(titles);
    showAsAUsersDisc(*dvd, "BILINGUAL");
    s.add(dvd);

    // The rows were made for the list's first width and follow the window from there.
    for (const double windowWidth : {SmallestWindowWidth, DefaultWindowWidth}) {
        SCOPED_TRACE(windowWidth);
        const double rowWidth = rowWidthInWindow(windowWidth);
        s.shown.window->setContentSize(Size(rowWidth + 15, 300));
        kittest::pump();
        for (const auto& shown : titles) EXPECT_EQ(s.rowOf(shown)->frame().width(), rowWidth);
        EXPECT_EQ(s.rowOf(dvd)->frame().width(), rowWidth);
        const std::string path =
            kittest::picturesFolder() + fmt::format("/dvd-rows-window-{:.0f}.png", windowWidth);
        EXPECT_TRUE(s.shown.window->contentView()->imageOfView().savePNG(path)) << path;
        // Large enough to judge the pop-ups' texts.
        EXPECT_TRUE(s.shown.window->contentView()->imageOfView(2).savePNG(
            fmt::format("{}/dvd-rows-window-{:.0f}@2x.png", kittest::picturesFolder(), windowWidth), 2));
    }
}
