// The file row: its layout for both types, its background by selection and hover, and what it
// shows for a node (tracks, time range, output name, profile). Nodes are built in code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "LayoutChecks.h"
#include "controls/BundleImage.h"
#include "model/DNFileNode.h"
#include "platform/kit/LocalizedStrings.h"
#include "tableView/DNRootCell.h"

using namespace platform;

namespace {

std::shared_ptr<DNTVideo> videoTrack(int width, int height, float duration, const std::string& codec) {
    auto track = std::make_shared<DNTVideo>();
    track->setWidth(width);
    track->setHeight(height);
    track->setDuration(duration);
    track->setCodec(codec);
    return track;
}

// `aid` is the stream number that the row puts in brackets when the language is empty; a negative
// one leaves the brackets out.
std::shared_ptr<DNTAudio> audioTrack(const std::string& language, int aid, int channels,
                                     const std::string& codec) {
    auto track = std::make_shared<DNTAudio>();
    track->setLanguage(language);
    track->setAid(aid);
    track->setChannel(channels);
    track->setCodec(codec);
    return track;
}

std::shared_ptr<DNTSubtitle> subtitleTrack(const std::string& language) {
    auto track = std::make_shared<DNTSubtitle>();
    track->setLanguage(language);
    return track;
}

// An empty title is not set at all, which leaves the profile untitled rather than titled with an
// empty text; the row then reads "No Profile".
std::shared_ptr<DNProfile> profile(const std::string& title, const std::string& suffix,
                                   const std::string& icon) {
    auto made = std::make_shared<DNProfile>();
    if (!title.empty()) made->setInternationalTitles(Value(title));
    made->setFileNameSuffix(suffix);
    made->setIconID(icon);
    return made;
}

// A file node of one 100.4 s H.264 video track, no audio or subtitles, output name "clip.avi".
std::shared_ptr<DNFileNode> clipNode() {
    // No profile is set here, so the output name stays "clip.avi" until a test gives the node one.
    auto node = std::make_shared<DNFileNode>();
    node->setPath("/media/holiday/clip.avi");
    node->setVideoTracks({videoTrack(1280, 720, 100.4f, "AVC")});
    node->nodeInfo()->setOutputName("clip.avi");
    return node;
}

// A row showing the node; the node keeps it, as in the list.
std::shared_ptr<DNRootCell> rowFor(const std::shared_ptr<DNFileNode>& node) {
    // The row is made the node's view before setData, so it already belongs to the node when its
    // content is filled in.
    auto row = DNRootCell::cellNormal();
    node->setDataView(row);
    row->setData(node);
    return row;
}

// Separators are reported as 0, which cannot be confused with the items' tags in these tests:
// tracks count from 101, and the other entries use 777, 888 and 999.
std::vector<int> tagsOf(const PopUpButton& popUp) {
    std::vector<int> tags;
    for (int i = 0; i < popUp.numberOfItems(); ++i)
        tags.push_back(popUp.itemAtIndex(i)->isSeparatorItem() ? 0 : popUp.itemAtIndex(i)->tag());
    return tags;
}

// The text colour at a byte offset of an attributed text.
Color colourAt(const AttributedString& text, std::size_t offset) {
    // Walks the runs, making the offset relative to the next run each time one is skipped. If the
    // text were split into runs of 8, 3 and 8 bytes, offset 11 would become 3, then 0, and fall on
    // the first byte of the third run.
    for (const auto& run : text.runs()) {
        if (offset < run.text.size()) return run.attributes.foregroundColor;
        offset -= run.text.size();
    }
    // An offset past the end gives the clear colour. That is not black either, so a check for "not
    // black" needs an offset inside the text to mean anything.
    return Color::clear();
}

// Compares the encoded pixels, not the image objects. Both pictures must be valid, so two missing
// pictures do not count as equal and a misspelt name makes the check fail.
bool samePicture(const Image& a, const Image& b) {
    return a.isValid() && b.isValid() && a.pngData() == b.pngData();
}

// Where a view sits in its superview.
Point originOf(const std::shared_ptr<View>& view) {
    return view->frame().origin;
}

}  // namespace

TEST(FileRow, TheRowArtworkShipsUnderItsNames) {
    for (const char* name : {"video_icon.png", "audio_icon.png", "subtitle_icon.png", "cell_move_up.png",
                             "cell_move_up_down.png", "cell_move_down.png", "cell_move_down_down.png",
                             "cell_remove.png", "cell_remove_down.png"})
        EXPECT_TRUE(controls::bundleImageNamed(name).isValid()) << name;
    for (const char* what : {"info", "edit", "rename"})
        for (const char* look : {"nor", "down", "on"}) {
            // These names carry no extension, unlike those above. The size is that of the toolbar
            // buttons' frames, so the picture fills the button without scaling.
            const std::string name = std::string("toolbar_") + what + "_" + look;
            EXPECT_EQ(controls::bundleImageNamed(name).size(), Size(70, 20)) << name;
        }
}

TEST(FileRow, ANewRowPlacesItsColumnsAndHidesItsActions) {
    const auto row = DNRootCell::cellNormal();
    EXPECT_EQ(row->frame(), Rect(0, 0, 600, 115));
    EXPECT_EQ(row->subviews().front(), row->backgroundView()) << "the background lies under everything";
    // No state or hover has been set yet, and the new row still carries the selected and hovered
    // picture; the tests below show it change once a type or state is set.
    EXPECT_TRUE(samePicture(row->backgroundView()->image(),
                            DNCell::backgroundImage(DNCellBackground::SelectedHover)));

    // Each frame is in the coordinates of the view's own container, not of the row. The y axis
    // runs upwards: the up button at 63 sits above the down button at 48, and the toolbar at 0
    // lies along the row's bottom edge.
    const std::vector<std::pair<std::shared_ptr<View>, Rect>> frames = {
        {row->backgroundView(), Rect(0, 2, 600, 111)},
        {row->thumbnailView(), Rect(1, 33, 100, 79)},
        {row->secondContainer(), Rect(110, 35, 220, 115)},
        {row->videoTracks(), Rect(16, 36, 180, 15)},
        {row->audioTracks(), Rect(16, 19, 180, 15)},
        {row->subtitleTracks(), Rect(16, 3, 180, 15)},
        {row->thirdContainer(), Rect(310, 35, 170, 115)},
        {row->profileView(), Rect(490, 42.5, 80, 60)},
        {row->fourthContainer(), Rect(580, 30, 15, 85)},
        {row->up(), Rect(0, 63, 14, 12)},
        {row->down(), Rect(0, 48, 14, 12)},
        {row->remove(), Rect(0, 8, 15, 19)},
        {row->toolbarContainer(), Rect(105, 0, 390, 30)},
        {row->toolBarInfo(), Rect(0, 8, 70, 20)},
        {row->toolBarEdit(), Rect(160, 8, 70, 20)},
        {row->toolBarRename(), Rect(320, 8, 70, 20)},
    };
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].first->frame(), frames[i].second) << i;
    EXPECT_EQ(originOf(row->trackName_original()), Point(0, 51));
    EXPECT_EQ(row->trackName_original()->frame().width(), 200);
    EXPECT_EQ(originOf(row->profileName()), Point(0, 52));
    EXPECT_EQ(originOf(row->trackName_output()), Point(20, 18));
    EXPECT_TRUE(row->trackName_output()->isEditable());
    EXPECT_EQ(row->duration_output()->stringValue(), "00:00:00 - 00:00:00");
    EXPECT_EQ(row->profileName()->stringValue(), "Target format: ");

    for (const auto& button : {row->up(), row->down(), row->remove()}) EXPECT_TRUE(button->isHidden());
    // The argument says whether the buttons are hidden, so false shows them and true hides them
    // again.
    row->setActionsButtonState(false);
    for (const auto& button : {row->up(), row->down(), row->remove()}) EXPECT_FALSE(button->isHidden());
    row->setActionsButtonState(true);
    for (const auto& button : {row->up(), row->down(), row->remove()}) EXPECT_TRUE(button->isHidden());

    // The widgets call back into the row they sit in.
    EXPECT_EQ(row->thumbnailView()->hostCell(), row);
    EXPECT_EQ(row->profileView()->hostCell(), row);
    EXPECT_TRUE(row->thumbnailView()->drawPlayIcon());
}

TEST(FileRow, AWiderRowKeepsTheIconAndActionsAtTheRightAndTheToolbarCentred) {
    const auto row = DNRootCell::cellNormal();
    // The row grows by 200. The icon and the actions move by all of it (490 to 690, 580 to 780),
    // the toolbar's centre by half of it (300 to 400), and the background stretches instead of
    // moving.
    row->setFrameSize(Size(800, 115));
    EXPECT_EQ(row->profileView()->frame().origin.x, 690);
    EXPECT_EQ(row->fourthContainer()->frame().origin.x, 780);
    EXPECT_EQ(row->toolbarContainer()->frame().midX(), 400);
    EXPECT_EQ(row->backgroundView()->frame(), Rect(0, 2, 800, 111));
}

TEST(FileRow, TheTypeMovesColumnsAndChangesHeightAndBackgroundSet) {
    const auto row = DNRootCell::cellNormal();
    // The row loses 30 in height, so the columns move down by 30 to keep their distance from the
    // top: the thumbnail goes from y 33 to 3 and the actions from 30 to 0. The thumbnail and the
    // text column also move 50 to the right. The toolbar ends at y -30, which puts it wholly below
    // the row's bounds.
    row->setType(1);
    EXPECT_EQ(row->type(), 1);
    EXPECT_EQ(row->frame().size, Size(600, 85));
    EXPECT_TRUE(row->thirdContainer()->isHidden());
    EXPECT_TRUE(row->profileView()->isHidden());
    EXPECT_EQ(originOf(row->thumbnailView()), Point(51, 3));
    EXPECT_EQ(originOf(row->secondContainer()), Point(160, 5));
    EXPECT_EQ(originOf(row->fourthContainer()), Point(580, 0));
    EXPECT_EQ(originOf(row->toolbarContainer()), Point(105, -30));
    // The index tells only selection and hover, and is the same for both types. The type decides
    // which set of pictures it is looked up in, so the picture has to be checked as well.
    EXPECT_EQ(row->imageIndex(), DNRootCellImageNormalIdle);
    EXPECT_TRUE(samePicture(row->backgroundView()->image(),
                            DNCell::backgroundImage(DNCellBackground::NormalIdleNoLine)));

    // Going back has to restore every position, since a row that kept part of the group layout
    // would be drawn with overlapping or missing columns.
    row->setType(0);
    EXPECT_EQ(row->frame().size, Size(600, 115));
    EXPECT_FALSE(row->thirdContainer()->isHidden());
    EXPECT_FALSE(row->profileView()->isHidden());
    EXPECT_EQ(originOf(row->thumbnailView()), Point(1, 33));
    EXPECT_EQ(originOf(row->secondContainer()), Point(110, 35));
    EXPECT_EQ(originOf(row->fourthContainer()), Point(580, 30));
    EXPECT_EQ(originOf(row->toolbarContainer()), Point(105, 0));
    EXPECT_EQ(row->backgroundView()->frame(), Rect(0, 2, 600, 111));
    EXPECT_TRUE(
        samePicture(row->backgroundView()->image(), DNCell::backgroundImage(DNCellBackground::NormalIdle)));

    // Another type is only recorded.
    row->setType(7);
    EXPECT_EQ(row->type(), 7);
    EXPECT_EQ(row->frame().size, Size(600, 115));
    EXPECT_EQ(originOf(row->thumbnailView()), Point(1, 33));
}

TEST(FileRow, TheBackgroundFollowsSelectionAndHover) {
    struct Case {
        bool hover;
        std::int32_t state;
        std::int32_t index;
        DNCellBackground picture;
    };
    // The four pairs of hover and selection each have their own index and picture. The fifth case
    // shows that an unset state counts as not selected.
    const Case cases[] = {
        {true, DNCellStateSelected, DNRootCellImageSelectedHover, DNCellBackground::SelectedHover},
        {true, DNCellStateNormal, DNRootCellImageNormalHover, DNCellBackground::NormalHover},
        {false, DNCellStateSelected, DNRootCellImageSelectedIdle, DNCellBackground::SelectedIdle},
        {false, DNCellStateNormal, DNRootCellImageNormalIdle, DNCellBackground::NormalIdle},
        {true, DNCellStateUnset, DNRootCellImageNormalHover, DNCellBackground::NormalHover},
    };
    for (const auto& c : cases) {
        // A fresh row for each case keeps the index left by the previous one from hiding a change
        // that was not made.
        const auto row = DNRootCell::cellNormal();
        row->setIsFocused(c.hover);
        row->setState(c.state);
        row->setNeedsDisplay(true);
        EXPECT_EQ(row->imageIndex(), c.index) << c.hover << " " << c.state;
        EXPECT_TRUE(samePicture(row->backgroundView()->image(), DNCell::backgroundImage(c.picture)))
            << c.hover << " " << c.state;
    }
}

TEST(FileRow, AnUnchangedBackgroundIndexLeavesThePictureAlone) {
    const auto row = DNRootCell::cellNormal();
    // Moves the row off its initial picture first, so that the index is known to be the normal
    // idle one before the marker goes in.
    row->setState(DNCellStateNormal);
    ASSERT_EQ(row->imageIndex(), DNRootCellImageNormalIdle);
    // The marker is a picture that is no row background. If the row assigned its background again,
    // even the same one, the marker would be gone and the check would notice.
    const Image marker = controls::bundleImageNamed("playIcon.png");
    row->backgroundView()->setImage(marker);

    row->setState(DNCellStateUnset);  // still unselected, still idle
    row->setNeedsDisplay(false);
    EXPECT_TRUE(samePicture(row->backgroundView()->image(), marker));

    // Here the index does change, from normal idle to normal hover, so the marker must be replaced
    // without a call to setNeedsDisplay.
    row->setIsFocused(true);
    EXPECT_EQ(row->imageIndex(), DNRootCellImageNormalHover);
    EXPECT_TRUE(
        samePicture(row->backgroundView()->image(), DNCell::backgroundImage(DNCellBackground::NormalHover)));
}

TEST(FileRow, TheToolbarButtonsSwitchBetweenNormalAndHoverPictures) {
    const auto row = DNRootCell::cellNormal();
    const std::vector<std::pair<std::shared_ptr<Button>, std::string>> buttons = {
        {row->toolBarInfo(), "info"}, {row->toolBarEdit(), "edit"}, {row->toolBarRename(), "rename"}};
    // Checks the pressed picture along with the current one, because changing the look must leave
    // the alternate image as it was.
    const auto expectLook = [&](const char* look) {
        for (const auto& [button, what] : buttons) {
            EXPECT_TRUE(
                samePicture(button->image(), controls::bundleImageNamed("toolbar_" + what + "_" + look)))
                << what << " " << look;
            EXPECT_TRUE(samePicture(button->alternateImage(),
                                    controls::bundleImageNamed("toolbar_" + what + "_down")));
        }
    };
    expectLook("nor");
    row->setToolBarButtonState(1);
    expectLook("on");
    // A state other than 0 gives the hover look, so 5 acts like 1 and must not fall back to
    // normal.
    row->setToolBarButtonState(5);
    expectLook("on");
    row->setToolBarButtonState(0);
    expectLook("nor");
}

TEST(FileRow, EachToolbarTitleStaysInsideItsPillInEveryLanguage) {
    for (const char* language : layout_checks::programLanguages()) {
        SCOPED_TRACE(language);
        // The language is chosen before the row is built, and a new row is made for each one, so
        // that its titles are created in that language.
        LocalizedStrings::setPreferredLanguages({language});
        const auto row = DNRootCell::cellNormal();
        const std::vector<std::shared_ptr<Button>> pills = {row->toolBarInfo(), row->toolBarEdit(),
                                                            row->toolBarRename()};
        for (int state : {0, 1}) {
            row->setToolBarButtonState(state);
            // Holds the right edge of the previous pill. Starting at 0, it also demands that the
            // first pill does not begin left of the container.
            double lastEnd = 0;
            for (const auto& pill : pills) {
                // For example, a pill of 70 by 20 leaves 50 for its title once 10 is taken off at
                // each end.
                const Rect frame = pill->frame();
                // The round ends take half the height at each side.
                EXPECT_GE(frame.width(), pill->font().widthOfString(pill->title()) + frame.height())
                    << pill->title();
                // The picture must be as wide as the button, or the round ends would be stretched
                // or would not meet the button's edges.
                EXPECT_EQ(pill->image().size().width, frame.width()) << pill->title();
                EXPECT_TRUE(row->toolbarContainer()->bounds().containsRect(frame)) << pill->title();
                EXPECT_GE(frame.minX(), lastEnd) << pill->title();
                lastEnd = frame.maxX();
            }
        }
    }
    // The preferred languages are shared by the whole process. Without this reset the last
    // language would stay in force and break the tests that compare English texts.
    LocalizedStrings::setPreferredLanguages({});
}

TEST(FileRow, AnEmptyRowShowsNothingFromANode) {
    const auto row = DNRootCell::cellNormal();
    // Refreshing a row that was never given a node must leave it empty rather than reach for the
    // missing node.
    row->updateCellContent();
    EXPECT_EQ(row->videoTracks()->numberOfItems(), 0);
    EXPECT_EQ(row->trackName_original()->stringValue(), "");
}

TEST(FileRow, TheSourceNameAndVideoTracksComeFromTheNode) {
    auto node = clipNode();
    // The duration is cut to whole seconds, not rounded: 3725.9 is 1 hour (3600), 2 minutes (120)
    // and 5.9 seconds, shown as 01:02:05.
    node->videoTracks().push_back(videoTrack(640, 360, 3725.9f, "MPEG-4 Visual"));
    // A clip shot upright reads as it shows.
    auto upright = videoTrack(1920, 1080, 12.0f, "HEVC");
    // A quarter turn swaps the sides in the title, so 1920x1080 is listed as 1080x1920.
    upright->setRotation(270);
    node->videoTracks().push_back(upright);
    // The index counts from 0 and so means the second track here, whose item has the tag 102, one
    // more than 101 plus nothing for the first.
    node->setting()->setVideoIndex(1);
    const auto row = rowFor(node);

    EXPECT_EQ(row->trackName_original()->stringValue(), "clip.avi");
    EXPECT_EQ(row->trackName_original()->toolTip(), "/media/holiday/clip.avi");
    EXPECT_EQ(row->videoTracks()->itemTitles(),
              (std::vector<std::string>{"00:01:40 1280x720 AVC", "01:02:05 640x360 MPEG-4 Visual",
                                        "00:00:12 1080x1920 HEVC"}));
    EXPECT_EQ(tagsOf(*row->videoTracks()), (std::vector<int>{101, 102, 103}));
    EXPECT_EQ(row->videoTracks()->indexOfSelectedItem(), 1);

    // A refresh rebuilds the items rather than adding to them; -1 keeps the first selected.
    node->setting()->setVideoIndex(-1);
    row->updateCellContent();
    EXPECT_EQ(row->videoTracks()->numberOfItems(), 3);
    EXPECT_EQ(row->videoTracks()->indexOfSelectedItem(), 0);
}

TEST(FileRow, AudioTracksAreTitledByLanguageOrStreamNumber) {
    struct Case {
        std::vector<std::shared_ptr<DNTAudio>> tracks;
        std::int32_t audioIndex;
        std::vector<std::string> titles;
        std::vector<int> tags;
        int selected;
    };
    // The first case has two tracks with the same title, which must stay two items with the second
    // selected. The next ones show that a stream number of 0 is shown while -1 is not, and that a
    // file without audio gets one placeholder item with the tag 999.
    const std::vector<Case> cases = {
        {{audioTrack("English", 1, 2, "aac"), audioTrack("English", 1, 2, "aac")},
         1,
         {"[English] 2ch aac", "[English] 2ch aac"},
         {101, 102},
         1},
        {{audioTrack("", 2, 6, "aac")}, 0, {"[2] 6ch aac"}, {101}, 0},
        {{audioTrack("", -1, 6, "aac"), audioTrack("", 0, 1, "mp3")},
         0,
         {"6ch aac", "[0] 1ch mp3"},
         {101, 102},
         0},
        {{}, 0, {"No Audio"}, {999}, 0},
        // An index past the tracks leaves the first selected.
        {{audioTrack("Deutsch", 3, 2, "ac3")}, 4, {"[Deutsch] 2ch ac3"}, {101}, 0},
    };
    for (const auto& c : cases) {
        auto node = clipNode();
        node->setAudioTracks(c.tracks);
        // The index is set before rowFor, as the row reads the tracks and the selection when it is
        // given the node.
        node->setting()->setAudioIndex(c.audioIndex);
        const auto row = rowFor(node);
        EXPECT_EQ(row->audioTracks()->itemTitles(), c.titles);
        EXPECT_EQ(tagsOf(*row->audioTracks()), c.tags);
        EXPECT_EQ(row->audioTracks()->indexOfSelectedItem(), c.selected) << c.titles.front();
    }
}

// The row shows the subtitle that is converted: with the editor's switch off, none, though the
// switch keeps the chosen track.
TEST(FileRow, SubtitleTracksOfferLoadingAndDisabling) {
    struct Case {
        std::vector<std::shared_ptr<DNTSubtitle>> tracks;
        std::int32_t subtitleIndex;
        bool subtitleSwitch;
        std::vector<std::string> titles;
        std::vector<int> tags;  // 0 for the separator
        std::string selected;
    };
    // Track numbers in the titles count from 1 while the index counts from 0, so index 1 selects
    // "Track2". A track without a language reads "undef", and the empty text stands for the
    // separator.
    const std::vector<std::string> twoTracks = {"Track1 [undef]", "Track2 [French]", "", "Load Subtitle...",
                                                "Disabled Subtitle"};
    // Without tracks there is nothing to disable, so the list has no separator and no "Disabled
    // Subtitle". With one track, item 1 is the separator and item 2 the load command, so using
    // index 2 directly as an item position would select "Load Subtitle...".
    const std::vector<Case> cases = {
        {{}, -1, false, {"No Subtitle", "Load Subtitle..."}, {999, 888}, "No Subtitle"},
        {{subtitleTrack("English")},
         -1,
         false,
         {"Track1 [English]", "", "Load Subtitle...", "Disabled Subtitle"},
         {101, 0, 888, 777},
         "Disabled Subtitle"},
        {{subtitleTrack(""), subtitleTrack("French")},
         1,
         true,
         twoTracks,
         {101, 102, 0, 888, 777},
         "Track2 [French]"},
        {{subtitleTrack(""), subtitleTrack("French")},
         1,
         false,
         twoTracks,
         {101, 102, 0, 888, 777},
         "Disabled Subtitle"},
        // An index past the tracks must not pick the separator or a command.
        {{subtitleTrack("English")},
         2,
         true,
         {"Track1 [English]", "", "Load Subtitle...", "Disabled Subtitle"},
         {101, 0, 888, 777},
         "Disabled Subtitle"},
    };
    for (const auto& c : cases) {
        auto node = clipNode();
        node->setSubtitleTracks(c.tracks);
        node->setting()->setSubtitleEnable(c.subtitleSwitch);
        node->setting()->setSubtitleIndex(c.subtitleIndex);
        const auto row = rowFor(node);
        // A separator's own title is of no interest, so it is blanked in this copy of the titles
        // before the comparison; the pop-up itself is not changed.
        auto titles = row->subtitleTracks()->itemTitles();
        for (int i = 0; i < row->subtitleTracks()->numberOfItems(); ++i)
            if (row->subtitleTracks()->itemAtIndex(i)->isSeparatorItem()) titles[i] = "";
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(tagsOf(*row->subtitleTracks()), c.tags);
        EXPECT_EQ(row->subtitleTracks()->titleOfSelectedItem(), c.selected);
    }
}

// A subtitle file is titled by the language it is given, as the editor names it, never by its
// file name; a code the editor does not offer is named as a stream of that language is.
TEST(FileRow, AnExternalSubtitleIsTitledByTheLanguageItIsGiven) {
    const std::string folder = ::testing::TempDir() + "file-row-subtitles";
    std::filesystem::create_directories(folder);
    // The file name says Chinese while the text is English, so a title taken from the name would
    // show up at once.
    const std::string path = folder + "/chinese.srt";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before a track is made from the file.
    std::ofstream(path) << "1\n00:00:01,000 --> 00:00:02,000\nHello\n";
    const struct {
        const char* given;  // null: none given
        const char* title;
    } cases[] = {{nullptr, "Track1 [English]"},
                 {"fr", "Track1 [French]"},
                 {"zh-Hans", "Track1 [Chinese (Simplified)]"},
                 {"ja", "Track1 [Japanese]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given ? c.given : "none");
        auto node = clipNode();
        node->subtitleTracks().push_back(DNTExtSubtitle::extSubtitleTrack(path));
        if (c.given) node->setExtraSubtitleLanguage(c.given);
        // With the switch off the selected item would be "Disabled Subtitle", whatever the track
        // is called.
        node->setting()->setSubtitleEnable(true);
        node->setting()->setSubtitleIndex(0);
        const auto row = rowFor(node);
        EXPECT_EQ(row->subtitleTracks()->titleOfSelectedItem(), c.title);
    }
}

TEST(FileRow, TheTimeRangeShowsTheTrimInRed) {
    struct Case {
        bool trim;
        float start, end;
        std::int32_t videoIndex;
        std::string text;
        bool startRed, endRed;
    };
    // The trim is stored as shares of the length: 0.25 of 100.4 s is 25.1 and 0.5 is 50.2, shown
    // as 25 and 50. With the switch off the shares are ignored, and a trim from 0 to 1 cuts
    // nothing, so neither end is coloured.
    const Case cases[] = {
        {true, 0.25f, 0.5f, 0, "00:00:25 - 00:00:50", true, true},
        {false, 0.25f, 0.5f, 0, "00:00:00 - 00:01:40", false, false},
        {true, 0.0f, 1.0f, 0, "00:00:00 - 00:01:40", false, false},
        // A video index naming no track falls back to the first track.
        {false, 0, 0, -1, "00:00:00 - 00:01:40", false, false},
        {false, 0, 0, 3, "00:00:00 - 00:01:40", false, false},
    };
    for (const auto& c : cases) {
        auto node = clipNode();
        node->setting()->setTrimEnable(c.trim);
        node->setting()->setTrimStartPercent(c.start);
        node->setting()->setTrimEndPercent(c.end);
        node->setting()->setVideoIndex(c.videoIndex);
        const auto row = rowFor(node);
        const auto& text = row->duration_output()->attributedStringValue();
        EXPECT_EQ(text.string(), c.text);
        // In "00:00:25 - 00:00:50" the start begins at byte 0, the dash is byte 9 and the end
        // begins at byte 11. The dash stays black even when both times are coloured.
        EXPECT_EQ(colourAt(text, 0) != Color::black(), c.startRed) << c.text;
        EXPECT_EQ(colourAt(text, 11) != Color::black(), c.endRed) << c.text;
        EXPECT_EQ(colourAt(text, 9), Color::black()) << c.text;
    }
}

// The trim as the editor sets it and shows it, in whole seconds of the file's clock: a picture a
// little shorter than the file, or starting after its sound, shows no second early.
TEST(FileRow, TheTimeRangeShowsTheSecondsTheEditorTrimmed) {
    struct Case {
        const char* name;
        float pictureStart, pictureSeconds;
        double fileSeconds;
        std::int32_t start, end;
        std::string text;
    };
    // Measuring against the picture instead of the file would lose a second. In the first case 5
    // of 40.005 s, taken as a share of 40.0 s, is 4.9994 and would be cut to 4; in the second, 24
    // of 40 s applied to 39.56 s is 23.7 and would show 23.
    const Case cases[] = {
        {"a DVD's .mpg of 40.005 s", 0, 40.0f, 40.005, 5, 30, "00:00:05 - 00:00:30"},
        {"a picture 0.44 s after its sound, from the start", 0.44f, 39.56f, 40.0, 0, 24,
         "00:00:00 - 00:00:24"},
        {"a picture 0.44 s after its sound, to the end", 0.44f, 39.56f, 40.0, 20, 40, "00:00:20 - 00:00:40"},
    };
    for (const auto& c : cases) {
        auto node = clipNode();
        node->videoTracks().front()->setStart(c.pictureStart);
        node->videoTracks().front()->setDuration(c.pictureSeconds);
        // The picture's start and length and the file's length are in place before the trim, whose
        // times are seconds on that clock.
        node->setFileSeconds(c.fileSeconds);
        node->setting()->setTrimEnable(true);
        node->setTrimStartTime(c.start);
        node->setTrimEndTime(static_cast<std::uint32_t>(c.end));
        // The start must also read back from the node as the second it was set to, so that a wrong
        // text can be told from a wrongly stored trim.
        EXPECT_EQ(node->trimStartTime(), static_cast<std::uint32_t>(c.start)) << c.name;
        const auto row = rowFor(node);
        EXPECT_EQ(row->duration_output()->attributedStringValue().string(), c.text) << c.name;
    }
}

TEST(FileRow, AClipShorterThanASecondShowsAsOneSecondNotAsNothing) {
    struct Case {
        float duration;
        bool trim;
        float trimEnd;
        std::string track, range;
    };
    // Only a length above 0 and below one second is raised to 1; 1.5 s is still cut to 1. The same
    // holds for the end of a trim: 0.004 of 100.4 s is about 0.4 s and shows as one second, while
    // a length of exactly 0 stays 0.
    const Case cases[] = {
        {0.5f, false, 1, "00:00:01 1280x720 AVC", "00:00:00 - 00:00:01"},
        {0.04f, false, 1, "00:00:01 1280x720 AVC", "00:00:00 - 00:00:01"},
        {1.5f, false, 1, "00:00:01 1280x720 AVC", "00:00:00 - 00:00:01"},
        // A trim that keeps a part of a second ends at one second too.
        {0.5f, true, 0.5f, "00:00:01 1280x720 AVC", "00:00:00 - 00:00:01"},
        {100.4f, true, 0.004f, "00:01:40 1280x720 AVC", "00:00:00 - 00:00:01"},
        // Nothing read is still nothing.
        {0, false, 1, "00:00:00 1280x720 AVC", "00:00:00 - 00:00:00"},
    };
    for (const auto& c : cases) {
        auto node = clipNode();
        node->setVideoTracks({videoTrack(1280, 720, c.duration, "AVC")});
        node->setting()->setTrimEnable(c.trim);
        node->setting()->setTrimEndPercent(c.trimEnd);
        const auto row = rowFor(node);
        EXPECT_EQ(row->videoTracks()->itemTitles(), std::vector<std::string>{c.track}) << c.duration;
        EXPECT_EQ(row->duration_output()->attributedStringValue().string(), c.range) << c.duration;
        // The end of an untrimmed clip is its end: not drawn as cut.
        if (!c.trim) {
            EXPECT_EQ(colourAt(row->duration_output()->attributedStringValue(), 11), Color::black());
        }
    }
}

TEST(FileRow, ANodeWithoutVideoTracksShowsAnEmptyRange) {
    auto node = clipNode();
    // A bad index falls back to the first track, but here there is none, so both ends of the range
    // must read zero.
    node->setVideoTracks({});
    const auto row = rowFor(node);
    EXPECT_EQ(row->duration_output()->attributedStringValue().string(), "00:00:00 - 00:00:00");
    EXPECT_EQ(row->videoTracks()->numberOfItems(), 0);
}

TEST(FileRow, TheOutputNameTakesTheProfileSuffixAndIsStoredBack) {
    struct Case {
        std::shared_ptr<DNProfile> profile;
        std::string shown;
    };
    // The suffix replaces the extension rather than being added to it. An empty suffix, like a
    // missing profile, leaves the name as it was.
    const Case cases[] = {
        {profile("MP4 Video", "mp4", "mp4"), "clip.mp4"},
        {profile("Copy", "", ""), "clip.avi"},
        {nullptr, "clip.avi"},
    };
    for (const auto& c : cases) {
        auto node = clipNode();
        node->setProfile(c.profile);
        // Showing the node is enough to change it: the row writes the name with the new extension
        // back to the node, with no typing in the field. Code that builds a row must expect the
        // node's output name to differ afterwards.
        const auto row = rowFor(node);
        EXPECT_EQ(row->trackName_output()->stringValue(), c.shown);
        EXPECT_EQ(node->nodeInfo()->outputName(), c.shown);
    }
}

TEST(FileRow, TheProfileTitleAndIconAreShown) {
    struct Case {
        std::shared_ptr<DNProfile> profile;
        std::string text;
        std::string icon;
    };
    // The title and the icon fall back separately: an unknown icon name keeps the profile's title,
    // and a profile without a title reads the same as no profile at all.
    const Case cases[] = {
        {profile("MP4 Video", "mp4", "prf_mp4"), "Target format: MP4 Video", "prf_mp4"},
        // An icon name without pictures shows the default icon rather than an empty button.
        {profile("MP4 Video", "mp4", "no_such_icon"), "Target format: MP4 Video", "icon_default"},
        {profile("", "mp4", ""), "Target format: No Profile", "icon_default"},
        {nullptr, "Target format: No Profile", "icon_default"},
    };
    for (const auto& c : cases) {
        auto node = clipNode();
        node->setProfile(c.profile);
        const auto row = rowFor(node);
        EXPECT_EQ(row->profileName()->stringValue(), c.text);
        // The icon sits on the left button of the profile view, in its normal look. An empty
        // button would fail here, because samePicture refuses an invalid image.
        const Image& shown = row->profileView()->leftButton()->image();
        EXPECT_TRUE(samePicture(shown, controls::bundleImageNamed(c.icon + "_nor.png"))) << c.text;
    }
}
