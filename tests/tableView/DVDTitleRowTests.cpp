// The DVD title row: its layout, what it shows for a title (number, time range, picture size,
// track pop-ups, edit button, background), which pop-ups the disc's profile leaves open, the track
// choices it writes, and its clicks, check box and menu in a shown list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "DVDRowTestSupport.h"
#include "KitTestSupport.h"
#include "controls/BundleImage.h"
#include "model/DNDVDTExtSubtitle.h"
#include "platform/kit/LocalizedStrings.h"
#include "tableView/DNRootCell.h"

using namespace platform;
using namespace dvdrowtest;

namespace {

using Strings = std::vector<std::string>;

// Titles of the pop-up's items, "-" for a separator.
Strings itemsOf(const PopUpButton& popUp) {
    Strings titles;
    // A separator is written as "-" so that it cannot be taken for an item with an empty title.
    for (int i = 0; i < popUp.numberOfItems(); ++i)
        titles.push_back(popUp.itemAtIndex(i)->isSeparatorItem() ? "-" : popUp.itemTitleAtIndex(i));
    return titles;
}

std::vector<int> tagsOf(const PopUpButton& popUp) {
    std::vector<int> tags;
    for (int i = 0; i < popUp.numberOfItems(); ++i) tags.push_back(popUp.itemAtIndex(i)->tag());
    return tags;
}

// A disc whose one title (number 2) lasts 100 s and has two equal audio tracks and two disc
// subtitles.
std::shared_ptr<DNDVDNode> richDisc() {
    // The index counts from 0, so 1 is shown as "title 2". Both audio tracks have the same text,
    // which leaves their position as the one thing to tell them apart.
    return disc({title(1, 100, {720, 576}, {16, 9}, {{"ac3", "English", 6}, {"ac3", "English", 6}},
                       {"French", "German"})});
}

// Chooses the item at the index as a user would: selected, then the pop-up's action.
void choose(PopUpButton& popUp, int index) {
    // Selecting an item from code does not send the action by itself, so the row would not hear of
    // the choice without the second call.
    popUp.selectItemAtIndex(index);
    popUp.sendAction();
}

}  // namespace

// A row fresh from its factory, without a title, is 585 x 30, and the numbers below follow from
// that size. The vertical middle is 15, and the columns run from the check box at 10 to the edit
// button, which ends at 583.
TEST(DVDTitleRow, ANewRowLaysOutItsColumns) {
    const auto row = DNDVDTitleCell::DVDTitleCell();
    EXPECT_EQ(row->frame(), Rect(0, 0, 585, 30));
    // The first subview is drawn first, so the background stays behind the columns.
    EXPECT_EQ(row->subviews().front(), row->backgroundView());
    EXPECT_EQ(row->backgroundView()->frame(), Rect(0, 2, 585, 26));
    const Rect box = row->check()->frame();
    EXPECT_EQ(box.origin.x, 10);
    EXPECT_DOUBLE_EQ(box.midY(), 15);
    EXPECT_EQ(row->titleName()->frame().origin.x, box.maxX() + 1);
    EXPECT_DOUBLE_EQ(row->titleName()->frame().midY(), 15);

    // Times at 95 with the picture size beside them, the edit button at the right end, and the
    // two pop-up groups sharing what lies between (equally while nothing is chosen).
    const auto inRow = [&](const View& view) { return view.convertRectToView(view.bounds(), row.get()); };
    EXPECT_EQ(row->titleDuration()->frame().origin.x, 95);
    EXPECT_DOUBLE_EQ(row->titleDuration()->frame().midY(), 15);
    EXPECT_EQ(row->titleResolution()->frame().origin.x, row->titleDuration()->frame().maxX() + 5);
    // 530 + 53 = 583 leaves 2 points at the right end, and 5 + 20 + 5 = 30 centres the button.
    EXPECT_EQ(inRow(*row->edit()), Rect(530, 5, 53, 20));
    const Rect audioGroup = inRow(*row->audioTracks()->superview());
    const Rect subtitleGroup = inRow(*row->subtitleTracks()->superview());
    // The pop-ups are 15 high, so (30 - 15) / 2 = 7.5 centres them in the row.
    EXPECT_EQ(audioGroup.origin, Point(inRow(*row->titleResolution()).maxX() + 2, 7.5));
    EXPECT_EQ(subtitleGroup.minX(), audioGroup.maxX() + 2);
    EXPECT_EQ(subtitleGroup.maxX(), 530 - 2);
    // This frame is in the group's own coordinates: the first 16 points of the group stay free of
    // the pop-up, which fills the rest.
    EXPECT_EQ(row->audioTracks()->frame(), Rect(16, 0, audioGroup.width() - 16, 15));
    EXPECT_NEAR(row->audioTracks()->frame().width(), row->subtitleTracks()->frame().width(), 1);
    EXPECT_LE(inRow(*row->titleResolution()).maxX(), inRow(*row->audioTracks()->superview()).minX());
    EXPECT_TRUE(
        samePicture(row->edit()->image(), controls::bundleImageNamed("title_celll_edit_inactive_nor.png")));

    Strings menu;
    for (const auto& item : row->menu()->items())
        menu.push_back(item->isSeparatorItem() ? "-" : item->title());
    EXPECT_EQ(menu, (Strings{"Audio Volume", "Subtitle", "Trim", "Crop & Expand", "-", "Deselect All"}));
}

// The title lasts 100 s, so the whole range ends at 00:01:40. The trim points are fractions of the
// length: 0.1 gives 10 s and 0.5 gives 50 s.
TEST(DVDTitleRow, NumberTimeRangeAndPictureSizeComeFromTheTitle) {
    struct Case {
        const char* what;
        bool trim;
        std::int32_t videoIndex;
        std::string range;
        bool startRed, endRed;
        std::string resolution;
    };
    const Case cases[] = {
        {"untrimmed", false, 0, "00:00:00 - 00:01:40", false, false, "720x576(16:9)"},
        {"trimmed", true, 0, "00:00:10 - 00:00:50", true, true, "720x576(16:9)"},
        {"no video choice", false, -1, "00:00:00 - 00:01:40", false, false, ""},
        {"choice past the tracks", false, 1, "00:00:00 - 00:01:40", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shown = richDisc()->titles().front();
        shown->setting()->setTrimEnable(c.trim);
        // The trim points are set in the untrimmed cases as well, which shows that they have no
        // effect on the range while trimming is off.
        shown->setting()->setTrimStartPercent(0.1f);
        shown->setting()->setTrimEndPercent(0.5f);
        // The video choice is a position in the track list and not the track's own number. title()
        // numbers the single stream 1, yet choice 0 finds it, while choice 1 is past the end and
        // leaves the text empty.
        shown->setting()->setVideoIndex(c.videoIndex);
        const auto row = rowFor(shown);
        EXPECT_EQ(row->titleName()->stringValue(), "title 2");
        const auto& range = row->titleDuration()->attributedStringValue();
        EXPECT_EQ(range.string(), c.range);
        // The first run holds the start time and the last run the end time. The check is for a
        // colour other than black, so it does not pin down the exact shade.
        EXPECT_EQ(range.runs().front().attributes.foregroundColor != Color::black(), c.startRed);
        EXPECT_EQ(range.runs().back().attributes.foregroundColor != Color::black(), c.endRed);
        EXPECT_EQ(row->titleResolution()->stringValue(), c.resolution);
    }
}

// The tag of an item is the track's position, so equal texts stay distinct and choice 1 selects
// the second of two equal items. A choice of 3 with one track selects nothing, which reads as -1.
// Without tracks the pop-up holds the placeholder "No Audio" with tag 999, and that one is
// selected.
TEST(DVDTitleRow, TheAudioPopUpListsEveryTrackByPosition) {
    struct Case {
        std::vector<Audio> audio;
        std::int32_t audioIndex;
        Strings items;
        std::vector<int> tags;
        int selected;
    };
    const std::vector<Case> cases = {
        {{{"ac3", "English", 6}, {"ac3", "English", 6}},
         1,
         {"ac3 [English] 6ch", "ac3 [English] 6ch"},
         {0, 1},
         1},
        {{{"mpeg1", "", 2}}, 0, {"mpeg1 [] 2ch"}, {0}, 0},
        {{{"lpcm", "German", 2}}, 3, {"lpcm [German] 2ch"}, {0}, -1},
        {{}, 0, {"No Audio"}, {999}, 0},
    };
    for (const auto& c : cases) {
        const auto shown = title(0, 60, {720, 576}, {4, 3}, c.audio);
        shown->setting()->setAudioIndex(c.audioIndex);
        const auto row = rowFor(shown);
        EXPECT_EQ(itemsOf(*row->audioTracks()), c.items);
        EXPECT_EQ(tagsOf(*row->audioTracks()), c.tags);
        EXPECT_EQ(row->audioTracks()->indexOfSelectedItem(), c.selected) << c.items.front();
    }
}

// Without tracks the pop-up offers "No Subtitle" and the load command. Once there is a track,
// "Disabled Subtitle" closes the list instead, and with disc subtitles a separator and "Forced
// Subtitle" come after the tracks.
TEST(DVDTitleRow, TheSubtitlePopUpOffersForcedSubtitlesOnlyForDiscSubtitles) {
    const std::string folder = ::testing::TempDir() + "dvd-title-row";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // case reads it. Its name without the extension becomes the track's name, as in "Track1
    // [Film]".
    std::ofstream(folder + "/Film.srt") << "1\n00:00:01,000 --> 00:00:02,000\nHello\n";
    struct Case {
        const char* what;
        Strings discSubtitles;
        bool subtitleFile;
        std::int32_t subtitleIndex;
        bool forcedOnly;
        Strings items;
        std::string selected;
    };
    // With index -1 the forced flag picks between the forced and the disabled entry; where the
    // forced entry is not offered, a set flag still shows "Disabled Subtitle". A choice of 4 with
    // one track matches no item, so the shown title is empty.
    const Case cases[] = {
        {"none", {}, false, -1, false, {"No Subtitle", "Load Subtitle..."}, "No Subtitle"},
        {"disc subtitles, off",
         {"French", "German"},
         false,
         -1,
         false,
         {"Track1 [French]", "Track2 [German]", "-", "Forced Subtitle", "Load Subtitle...",
          "Disabled Subtitle"},
         "Disabled Subtitle"},
        {"disc subtitles, forced only",
         {"French"},
         false,
         -1,
         true,
         {"Track1 [French]", "-", "Forced Subtitle", "Load Subtitle...", "Disabled Subtitle"},
         "Forced Subtitle"},
        {"a file only",
         {},
         true,
         0,
         false,
         {"Track1 [Film]", "Load Subtitle...", "Disabled Subtitle"},
         "Track1 [Film]"},
        {"a file only, forced asked",
         {},
         true,
         -1,
         true,
         {"Track1 [Film]", "Load Subtitle...", "Disabled Subtitle"},
         "Disabled Subtitle"},
        {"choice past the tracks",
         {"French"},
         false,
         4,
         false,
         {"Track1 [French]", "-", "Forced Subtitle", "Load Subtitle...", "Disabled Subtitle"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shown = title(0, 60, {720, 576}, {16, 9}, {}, c.discSubtitles);
        if (c.subtitleFile)
            shown->subtitleTracks().push_back(
                DNDVDTExtSubtitle::dvdExtraSubtitleWithFile(folder + "/Film.srt"));
        shown->setting()->setSubtitleIndex(c.subtitleIndex);
        shown->setting()->setForceSubOnly(c.forcedOnly);
        const auto row = rowFor(shown);
        EXPECT_EQ(itemsOf(*row->subtitleTracks()), c.items);
        EXPECT_EQ(row->subtitleTracks()->titleOfSelectedItem(), c.selected);
    }
}

// A choice settles the index, the on flag and the forced flag together. A track gives its
// position, on and not forced; "Disabled Subtitle" gives -1, off and not forced; "Forced Subtitle"
// gives -1, on and forced. "Load Subtitle..." keeps index 1 and on, is expected to leave the
// forced flag cleared, and sends a request.
TEST(DVDTitleRow, TrackChoicesWriteTheSettingAndCommandsChangeNothingElse) {
    struct Case {
        const char* what;
        std::string item;
        std::int32_t subtitleIndex;
        bool subtitleEnable, forcedOnly;
        Strings requests;
    };
    // Each starts from the second disc subtitle chosen, on, with forced subtitles asked.
    const Case cases[] = {
        {"a track", "Track1 [French]", 0, true, false, {}},
        {"disabled", "Disabled Subtitle", -1, false, false, {}},
        {"forced", "Forced Subtitle", -1, true, true, {}},
        {"load a file", "Load Subtitle...", 1, true, false, {"load subtitle 0/0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShownDVDList s;
        const auto dvd = richDisc();
        const auto shown = dvd->titles().front();
        auto& setting = *shown->setting();
        setting.setSubtitleIndex(1);
        setting.setSubtitleEnable(true);
        setting.setForceSubOnly(true);
        s.add(dvd);
        const auto row = s.rowOf(shown);
        // The item is looked up by title because its index depends on the tracks before it. With
        // two disc subtitles and the separator at 2, "Forced Subtitle" is at 3 and "Disabled
        // Subtitle" at 5.
        choose(*row->subtitleTracks(), row->subtitleTracks()->indexOfItemWithTitle(c.item));
        EXPECT_EQ(setting.subtitleIndex(), c.subtitleIndex);
        EXPECT_EQ(setting.subtitleEnable(), c.subtitleEnable);
        EXPECT_EQ(setting.forceSubOnly(), c.forcedOnly);
        EXPECT_EQ(s.delegate->requests, c.requests);
        // The pop-up shows what the setting holds.
        EXPECT_EQ(row->subtitleTracks()->titleOfSelectedItem(),
                  c.subtitleIndex == 1 ? "Track2 [German]" : c.item);
    }

    // The audio choice stores the track's position, whatever number the reader gave the track.
    const auto shown = richDisc()->titles().front();
    shown->audioTracks()[1]->setIndex(7);
    const auto row = rowFor(shown);
    choose(*row->audioTracks(), 1);
    EXPECT_EQ(shown->setting()->audioIndex(), 1);

    // Item 0 of both pop-ups is a placeholder here. Choosing "No Audio" must leave the audio
    // choice at 0 and not store its tag 999, and choosing "No Subtitle" must leave the subtitles
    // at -1 and off.
    const auto silent = title(0, 60);
    silent->setting()->setAudioIndex(0);
    const auto silentRow = rowFor(silent);
    choose(*silentRow->audioTracks(), 0);
    choose(*silentRow->subtitleTracks(), 0);
    EXPECT_EQ(silent->setting()->audioIndex(), 0);
    EXPECT_EQ(silent->setting()->subtitleIndex(), -1);
    EXPECT_FALSE(silent->setting()->subtitleEnable());
}

TEST(DVDTitleRow, TheEditButtonShowsWhetherTheTitleHasEdits) {
    struct Case {
        const char* what;
        std::function<void(DNDVDTitleSetting&)> edit;
        const char* look;
    };
    const Case cases[] = {
        {"nothing", [](DNDVDTitleSetting&) {}, "inactive"},
        {"volume", [](DNDVDTitleSetting& s) { s.setVolume(150); }, "active"},
        {"subtitles", [](DNDVDTitleSetting& s) { s.setSubtitleEnable(true); }, "active"},
        {"trim", [](DNDVDTitleSetting& s) { s.setTrimEnable(true); }, "active"},
        {"crop", [](DNDVDTitleSetting& s) { s.setCropEnable(true); }, "active"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shown = richDisc()->titles().front();
        c.edit(*shown->setting());
        const auto row = rowFor(shown);
        const std::string stem = std::string("title_celll_edit_") + c.look;
        EXPECT_TRUE(samePicture(row->edit()->image(), controls::bundleImageNamed(stem + "_nor.png")));
        EXPECT_TRUE(samePicture(row->edit()->normalImage(), controls::bundleImageNamed(stem + "_nor.png")));
        EXPECT_TRUE(samePicture(row->edit()->highlightImage(), controls::bundleImageNamed(stem + "_on.png")));
        EXPECT_TRUE(
            samePicture(row->edit()->alternateImage(), controls::bundleImageNamed(stem + "_down.png")));
    }
}

// The profile is set on the disc, and the title's row has to take it from there. Class 4 is the
// one case here that splits the pop-ups, with audio open and subtitles closed, so a single flag
// for both would not pass.
TEST(DVDTitleRow, TheDiscProfileDecidesWhichPopUpsMayBeUsed) {
    struct Case {
        const char* what;
        std::shared_ptr<DNProfile> profile;
        bool audio, subtitle;
    };
    const Case cases[] = {
        {"file profile", shippedVideoProfile("MP4_H264_profile"), true, true},
        {"whole-disc backup", shippedDVDProfile("DVD_ISO_Backup_profile"), true, true},
        {"full title backup", shippedDVDProfile("DVD_Full_Backup_profile"), false, false},
        {"backup class 4", profileOfClass(1, 4, "mkv"), true, false},
        {"MKV backup", shippedDVDProfile("DVD_MKV_Backup_profile"), false, false},
        {"no profile", nullptr, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto dvd = richDisc();
        const auto shown = dvd->titles().front();
        dvd->setProfile(c.profile);
        const auto row = rowFor(shown);
        EXPECT_EQ(row->audioTracks()->isEnabled(), c.audio);
        EXPECT_EQ(row->subtitleTracks()->isEnabled(), c.subtitle);
    }
}

// Selection wins over the main title mark, which in turn wins over the plain look. The selected
// case is also a main title, so it would fail if the order were reversed.
TEST(DVDTitleRow, TheBackgroundMarksSelectionThenTheMainTitle) {
    struct Case {
        bool selected, mainTitle;
        std::int32_t index;
        const char* picture;
    };
    const Case cases[] = {
        {true, true, DNDVDTitleCellImageSelected, "title_cell_background_on.png"},
        {false, true, DNDVDTitleCellImageMainTitle, "title_cell_sp_background.png"},
        {false, false, DNDVDTitleCellImageNormal, "title_cell_background_nor.png"},
    };
    for (const auto& c : cases) {
        const auto shown = richDisc()->titles().front();
        shown->setIsMainTitle(c.mainTitle);
        const auto row = rowFor(shown);
        row->setState(c.selected ? DNCellStateSelected : DNCellStateNormal);
        EXPECT_EQ(row->imageIndex(), c.index);
        EXPECT_TRUE(samePicture(row->backgroundView()->image(), controls::bundleImageNamed(c.picture)))
            << c.picture;
    }
    // Hover changes nothing.
    const auto row = rowFor(richDisc()->titles().front());
    row->hoverEntered(nullptr);
    EXPECT_FALSE(row->isFocused());
}

// The steps build on one another: the selection, the chosen titles and the recorded requests carry
// over from step to step, so moving one changes what the later checks must expect.
TEST(DVDTitleRow, ClicksSelectTheTitleAndTheCheckBoxChoosesIt) {
    ShownDVDList s;
    const auto dvd = discOfTitles(4);
    s.add(dvd);
    const auto dvdRow = s.rowOf(dvd);
    const auto secondRow = s.rowOf(dvd->titles()[1]);
    const auto fourthRow = s.rowOf(dvd->titles()[3]);

    kittest::click(*s.shown.window, ShownDVDList::centreInWindow(*secondRow->titleResolution()));
    EXPECT_EQ(s.shown.list->viewSelectedNodes(), NXMediaTableView::NodeArray{dvd->titles()[1]});
    EXPECT_EQ(dvd->titleSelected(), 1);
    EXPECT_EQ(dvdRow->state(), DNCellStateSelected);
    EXPECT_TRUE(s.delegate->requests.empty());

    kittest::doubleClick(*s.shown.window, ShownDVDList::centreInWindow(*fourthRow->titleName()));
    EXPECT_EQ(s.shown.list->viewSelectedNodes(), NXMediaTableView::NodeArray{dvd->titles()[3]});
    EXPECT_EQ(s.delegate->requests, Strings{"edit tab 0 0/3"});

    // A click on a check box chooses its title, selects the row and updates the disc row.
    kittest::click(*s.shown.window, ShownDVDList::centreInWindow(*secondRow->check()));
    EXPECT_TRUE(dvd->titles()[1]->isSelected());
    EXPECT_EQ(secondRow->check()->state(), OnState);
    EXPECT_EQ(s.shown.list->viewSelectedNodes(), NXMediaTableView::NodeArray{dvd->titles()[1]});
    EXPECT_EQ(dvdRow->titlesSelected()->stringValue(), "Titles ready to rip: 2");
    kittest::click(*s.shown.window, ShownDVDList::centreInWindow(*fourthRow->check()));
    EXPECT_EQ(dvdRow->titlesSelected()->stringValue(), "Titles ready to rip: 2,4");
    EXPECT_TRUE(dvdRow->mergeSwitch()->enable());

    // Deselect All from a row's menu clears every box.
    for (const auto& item : fourthRow->menu()->items())
        if (item->title() == "Deselect All") item->performAction();
    EXPECT_EQ(secondRow->check()->state(), OffState);
    EXPECT_EQ(fourthRow->check()->state(), OffState);
    EXPECT_EQ(dvdRow->titlesSelected()->stringValue(), "Titles ready to rip: No Title");

    // The first entry is left from the double click, since the requests are not cleared in this
    // test. The others follow the order of the loop below, not that of the menu, where "Subtitle"
    // comes before "Trim". Neither the check boxes nor Deselect All added a request.
    const Strings expected = {"edit tab 0 0/3", "edit tab 2 0/3", "edit tab 3 0/3", "load subtitle 0/3"};
    for (const char* title : {"Trim", "Crop & Expand", "Subtitle"})
        for (const auto& item : fourthRow->menu()->items())
            if (item->title() == title) item->performAction();
    EXPECT_EQ(s.delegate->requests, expected);
}

TEST(DVDTitleRow, PicturesOfAnOpenDiscWithFourTitles) {
    for (const std::string language : {"en", "de", "ja"}) {
        // The language is set before the list and its rows exist, so that they are made with its
        // texts.
        platform::LocalizedStrings::setPreferredLanguages({language});
        ShownDVDList s;
        auto titles = std::vector<std::shared_ptr<DNDVDTitle>>{
            title(0, 5412, {720, 576}, {16, 9}, {{"ac3", "English", 6}, {"mpeg1", "German", 2}}, {"French"}),
            title(1, 95, {720, 576}, {16, 9}, {{"ac3", "English", 6}}),
            title(2, 1820, {352, 288}, {4, 3}, {{"lpcm", "", 2}}, {"English", "Spanish"}),
            title(3, 12, {720, 576}, {4, 3})};
        titles[0]->setIsMainTitle(true);
        titles[0]->setIsSelected(true);
        titles[2]->setIsSelected(true);
        titles[2]->setting()->setTrimEnable(true);
        // The third title lasts 1820 s, so its trimmed range runs from 455 s to 1365 s, which is
        // 00:07:35 to 00:22:45.
        titles[2]->setting()->setTrimStartPercent(0.25f);
        titles[2]->setting()->setTrimEndPercent(0.75f);
        auto dvd = disc(titles);
        showAsAUsersDisc(*dvd, "Holiday in the mountains");
        s.add(dvd);
        s.shown.list->cellSelected(s.rowOf(titles[2]), false);
        kittest::pump();
        const std::string path = kittest::picturesFolder() + "/dvd-rows-" + language + ".png";
        // The check covers the writing of the file; the picture itself is compared with nothing
        // and is there to be looked at.
        EXPECT_TRUE(s.shown.window->contentView()->imageOfView().savePNG(path)) << path;
    }
    // The language setting is not tied to this test's objects, so leaving it at "ja" would give
    // later tests Japanese texts where they expect "title 2" or "Trim".
    platform::LocalizedStrings::setPreferredLanguages({});
}
