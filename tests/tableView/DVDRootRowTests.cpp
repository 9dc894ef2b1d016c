// The DVD source row: its layout, what it shows for a disc (main and chosen titles, target, output
// name), the rules its profile sets for merging and for the title rows, its background and hover,
// what its controls ask of the list, and the end of its observation.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "DVDRowTestSupport.h"
#include "KitTestSupport.h"
#include "controls/BundleImage.h"
#include "platform/foundation/Bundle.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Window.h"
#include "tableView/DNRootCell.h"

using namespace platform;
using namespace dvdrowtest;

namespace {

using Strings = std::vector<std::string>;

// A separator comes out as "-", so a menu's entries, their order and its dividers can all be
// compared as one list of strings.
std::vector<std::string> menuTitles(const Menu& menu) {
    Strings titles;
    for (const auto& item : menu.items()) titles.push_back(item->isSeparatorItem() ? "-" : item->title());
    return titles;
}

// Counts what the observers of a node's key are told.
struct KeyWatch {
    // Counting starts here: a change made to the node before the watch exists is not seen. The
    // callback holds `this`, so a KeyWatch must stay where it was built and not be copied or
    // moved.
    KeyWatch(NXBasicMediaNode& node, const char* key) : node(node) {
        token = node.addObserver(key, [this](const std::string&) { ++changes; });
    }
    // Uses the node reference, so the node must outlive the watch. Declaring the watch after the
    // disc in the same scope ensures that, since locals are destroyed in reverse order.
    ~KeyWatch() { node.removeObserver(token); }
    NXBasicMediaNode& node;
    ObserverToken token;
    int changes = 0;
};

}  // namespace

TEST(DVDSourceRow, ANewRowIsOpenWithItsColumnsInPlaceAndItsActionsHidden) {
    const auto row = DNDVDRootCell::DVDRootCell();
    EXPECT_EQ(row->frame(), Rect(0, 0, 585, 85));
    EXPECT_EQ(row->subviews().front(), row->backgroundView()) << "the background lies under everything";
    // The columns meet edge to edge: the thumbnail ends at 50 + 100 = 150, where the second
    // container starts, that one ends at 280, and the third at 465, where the profile view starts.
    // Widening one column means moving those after it.
    const std::vector<std::pair<std::shared_ptr<View>, Rect>> frames = {
        {row->backgroundView(), Rect(0, 2, 585, 81)},   {row->openupButton(), Rect(9, 9, 34, 60)},
        {row->thumbnailView(), Rect(50, 3, 100, 79)},   {row->secondContainer(), Rect(150, 5, 130, 85)},
        {row->thirdContainer(), Rect(280, 5, 185, 85)}, {row->setTagButton(), Rect(0, 1, 69, 16)},
        {row->profileView(), Rect(465, 12.5, 80, 60)},  {row->up(), Rect(564, 63, 14, 12)},
        {row->down(), Rect(564, 48, 14, 12)},           {row->remove(), Rect(563, 8, 15, 19)},
    };
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].first->frame(), frames[i].second) << i;
    EXPECT_EQ(row->mainTitle()->frame().origin, Point(0, 51));
    EXPECT_EQ(row->titlesSelected()->frame().origin, Point(0, 28));
    EXPECT_EQ(row->trackName_output()->frame().origin, Point(15, 18));
    EXPECT_TRUE(row->trackName_output()->isEditable());
    // The switch follows its label and stays inside the summary column.
    EXPECT_EQ(row->mergeSwitch()->frame().origin.x, row->mergeLabel()->frame().maxX() + 2);
    EXPECT_LE(row->mergeSwitch()->frame().maxX(), row->secondContainer()->frame().width());
    // No disc has been given to the row yet, so there is nothing to merge.
    EXPECT_FALSE(row->mergeSwitch()->enable());

    EXPECT_TRUE(row->isOpenup());
    EXPECT_TRUE(samePicture(row->openupButton()->image(), controls::bundleImageNamed("expand.png")));
    // The row is in no list here, so this shows that the flag alone changes the button's picture.
    row->setIsOpenup(false);
    EXPECT_TRUE(samePicture(row->openupButton()->image(), controls::bundleImageNamed("pick.png")));
    for (const auto& button : {row->up(), row->down(), row->remove()}) EXPECT_TRUE(button->isHidden());

    ASSERT_TRUE(row->menu());
    EXPECT_EQ(menuTitles(*row->menu()), (Strings{"Output Profile", "Edit Profile", "Target File Name", "-",
                                                 "Remove", "Move Up", "Move Down"}));
    // Loading each picture by name reports a file absent from the bundle as such, not as a
    // puzzling picture mismatch.
    for (const char* name : {"expand.png", "pick.png", "set_tag_on.png", "set_tag_down.png"})
        EXPECT_TRUE(controls::bundleImageNamed(name).isValid()) << name;
}

// Positions in the cases count from 0 while the row's text counts from 1. In the second case
// position 1 is the longest at 300, so the main title reads 2, and the chosen positions 1 and 4
// read "2,5". With nothing chosen the tool tip is empty, although the label says "No Title".
TEST(DVDSourceRow, MainAndChosenTitlesAreListed) {
    struct Case {
        const char* what;
        std::vector<int> lengths;
        std::vector<int> mainTitles, chosenTitles;  // positions
        std::string mainText, chosenText, toolTip;
    };
    const Case cases[] = {
        {"four main titles list three",
         {60, 60, 60, 60},
         {0, 1, 2, 3},
         {},
         "Main title detected: 1,2,3",
         "Titles ready to rip: No Title",
         ""},
        {"no flag: the longest title",
         {60, 300, 90},
         {},
         {1, 4},
         "Main title detected: 2",
         "Titles ready to rip: 2,5",
         "Titles ready to rip: 2,5"},
        {"no flag and no length",
         {0, 0},
         {},
         {0},
         "Main title detected: None",
         "Titles ready to rip: 1",
         "Titles ready to rip: 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::shared_ptr<DNDVDTitle>> titles;
        // Each disc gets at least five titles, those beyond the given lengths having length 0. The
        // second case needs this: it gives three lengths but chooses position 4.
        for (std::size_t i = 0; i < std::max<std::size_t>(c.lengths.size(), 5); ++i)
            titles.push_back(title(static_cast<int>(i), i < c.lengths.size() ? c.lengths[i] : 0));
        for (int i : c.mainTitles) titles[i]->setIsMainTitle(true);
        for (int i : c.chosenTitles) titles[i]->setIsSelected(true);
        // The flags are set before the row exists, so its very first fill has to show them.
        const auto dvd = disc(titles);
        const auto row = rowFor(dvd);
        EXPECT_EQ(row->mainTitle()->stringValue(), c.mainText);
        EXPECT_EQ(row->titlesSelected()->stringValue(), c.chosenText);
        EXPECT_EQ(row->titlesSelected()->toolTip(), c.toolTip);
    }
}

// A switch can be off limits for two reasons with different effects. With too few chosen titles it
// is greyed but the disc's merge flag stays as it was; with a profile that cannot join titles it
// is greyed and the flag is cleared. The first case and the four backup and audio cases hold the
// two apart.
TEST(DVDSourceRow, TheProfileDecidesMergingAndWhetherTitleRowsShow) {
    struct Case {
        const char* what;
        std::shared_ptr<DNProfile> profile;
        int chosen;
        bool switchEnabled, mergeKept, openButtonShows;
    };
    const Case cases[] = {
        {"file profile, one title", shippedVideoProfile("MP4_H264_profile"), 1, false, true, true},
        {"file profile, two titles", shippedVideoProfile("MP4_H264_profile"), 2, true, true, true},
        {"audio profile", shippedDVDProfile("DVD_Music_MP3_profile"), 2, false, false, true},
        {"whole-disc backup", shippedDVDProfile("DVD_ISO_Backup_profile"), 2, false, false, false},
        {"full title backup", shippedDVDProfile("DVD_Full_Backup_profile"), 2, false, false, true},
        {"MKV backup", shippedDVDProfile("DVD_MKV_Backup_profile"), 2, false, false, true},
        {"no profile", nullptr, 3, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto dvd = discOfTitles(3);
        for (int i = 0; i < c.chosen; ++i) dvd->titles()[i]->setIsSelected(true);
        dvd->setProfile(c.profile);
        // The flag is set before the watch and before the row. The watch then misses this change
        // and counts just what filling the row does to the flag.
        dvd->setMergeIntoOne(true);
        KeyWatch merge(*dvd, "mergeIntoOne");
        const auto row = rowFor(dvd);
        EXPECT_EQ(row->mergeSwitch()->enable(), c.switchEnabled);
        EXPECT_EQ(dvd->mergeIntoOne(), c.mergeKept);
        EXPECT_EQ(row->mergeSwitch()->isOn(), c.mergeKept);
        // A cleared merge flag goes through the node's setter once, so that observers hear of it.
        EXPECT_EQ(merge.changes, c.mergeKept ? 0 : 1);
        // In this table the whole-disc backup alone hides the button. The other backups refuse
        // merging too, yet their title rows can still be opened and closed.
        EXPECT_EQ(row->openupButton()->isHidden(), !c.openButtonShows);
    }
}

// Every DVD profile the bundle ships: those whose output holds one title (the sound extractions
// and the backups) offer no merge and say why on the switch and its label; the others offer it.
TEST(DVDSourceRow, EveryShippedProfileThatCannotJoinTitlesRefusesMergingAndSaysWhy) {
    // A shipped profile that cannot join titles must be listed here. One that is left out fails
    // both its own checks in the loop and the comparison of the two sets at the end.
    const std::set<std::string> oneTitleAFile = {
        "DVD_Music_MP3_profile",   "DVD_Music_AAC_profile",   "DVD_Music_AC3_profile",  "DVD_Full_Backup_profile",
        "DVD_Main_Backup_profile", "DVD_MKV_Backup_profile", "DVD_ISO_Backup_profile",
    };
    // The profiles are found by reading the folder, so a newly shipped one is tested without being
    // named here.
    const std::string folder = Bundle::main().resourcePath() + "/configFiles/Profiles/DVD";
    std::set<std::string> refused;
    int profiles = 0;
    const auto dvd = discOfTitles(3);
    dvd->titles()[0]->setIsSelected(true);
    dvd->titles()[2]->setIsSelected(true);
    // One row serves for all the profiles, so state left over from the profile before, such as an
    // old reason in the tool tip, would show up as a failure.
    const auto row = rowFor(dvd);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".plist") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ++profiles;
        dvd->setProfile(shippedDVDProfile(name));
        // The row fills again as the node's merge changes.
        dvd->setMergeIntoOne(false);
        // Going through false first makes true a new value whatever the last profile left. Under a
        // profile that refuses, the row clears the flag again before this call returns, which is
        // why it can be read straight away below.
        dvd->setMergeIntoOne(true);
        const std::string why = row->mergeSwitch()->toolTip();
        if (!dvd->mergeIntoOne()) refused.insert(name);
        const bool refuses = oneTitleAFile.count(name) > 0;
        EXPECT_EQ(row->mergeSwitch()->enable(), !refuses);
        EXPECT_EQ(row->mergeSwitch()->isOn(), !refuses);
        EXPECT_EQ(row->mergeLabel()->toolTip(), why);
        // Only the profile's title is looked for here, as it differs from one profile to the next.
        // The full wording is checked further down for one profile of each kind of reason.
        if (refuses)
            EXPECT_NE(why.find(dvd->profile()->title()), std::string::npos) << why;
        else
            EXPECT_EQ(why, "");
    }
    // Guards against a folder that holds few profiles: the comparison of refused names would still
    // pass if those that allow merging were absent.
    EXPECT_GT(profiles, 200);
    EXPECT_EQ(refused, oneTitleAFile);

    // The reasons as a person reads them.
    const auto reasonFor = [](const char* name) {
        // A fresh disc for each reason, with both titles chosen, so that the profile is the sole
        // ground for refusing and not a lack of titles.
        const auto dvd = discOfTitles(2);
        for (const auto& each : dvd->titles()) each->setIsSelected(true);
        dvd->setProfile(shippedDVDProfile(name));
        // The text is returned by value, so it stays valid after the temporary row is gone.
        return rowFor(dvd)->mergeSwitch()->toolTip();
    };
    EXPECT_EQ(reasonFor("DVD_MKV_Backup_profile"),
              "\u201cDVD to MKV Backup\u201d makes a file of its own for each title, so titles cannot be merged.");
    EXPECT_EQ(reasonFor("DVD_ISO_Backup_profile"),
              "\u201cDVD to ISO Image\u201d makes one image of the whole disc, so its titles are not merged.");
}

TEST(DVDSourceRow, TheMergeSwitchWritesTheNodeAndTheRowFollowsIt) {
    const auto dvd = discOfTitles(3);
    dvd->titles()[0]->setIsSelected(true);
    dvd->titles()[2]->setIsSelected(true);
    const auto row = rowFor(dvd);
    // Merging needs at least two chosen titles, hence positions 0 and 2 above. The handler below
    // is tested on a switch a person could really use.
    ASSERT_TRUE(row->mergeSwitch()->enable());
    row->mergeSwitch()->setOn(true);
    // Calling the handler directly tests what it writes to the disc, not how a click reaches it.
    row->onMergeSwitchChanged(row->mergeSwitch().get());
    EXPECT_TRUE(dvd->mergeIntoOne());
    dvd->setMergeIntoOne(false);
    // The other direction: the disc changes without the switch being touched, and the row hears of
    // it as an observer.
    EXPECT_FALSE(row->mergeSwitch()->isOn());
    // A new chosen title shows once the node's current title changes, as a click on it does.
    dvd->titles()[1]->setIsSelected(true);
    dvd->setTitleSelected(1);
    EXPECT_EQ(row->titlesSelected()->stringValue(), "Titles ready to rip: 1,2,3");
}

// A stored name's extension is replaced, so "Movie.avi" with suffix "mp4" becomes "Movie.mp4". No
// suffix or no profile leaves the name alone, and an empty name stays empty.
TEST(DVDSourceRow, TheTargetAndTheStoredOutputNameTakeTheProfileSuffix) {
    struct Case {
        std::shared_ptr<DNProfile> profile;
        std::string stored, target, name;
    };
    const Case cases[] = {
        {profileOfClass(3, 1, "mp4"), "Movie.avi", "Target format: Class 3/1", "Movie.mp4"},
        {profileOfClass(3, 1, ""), "Movie.avi", "Target format: Class 3/1", "Movie.avi"},
        {nullptr, "Movie.avi", "Target format: No Profile", "Movie.avi"},
        // The suffix alone would name a hidden file.
        {profileOfClass(3, 1, "mp4"), "", "Target format: Class 3/1", ""},
    };
    for (const auto& c : cases) {
        const auto dvd = discOfTitles(1);
        dvd->nodeInfo()->setOutputName(c.stored);
        dvd->setProfile(c.profile);
        const auto row = rowFor(dvd);
        EXPECT_EQ(row->profileName()->stringValue(), c.target);
        EXPECT_EQ(row->trackName_output()->stringValue(), c.name);
        // The field and the disc must agree: the suffix is written back to the stored name, not
        // just added to the text on screen.
        EXPECT_EQ(dvd->nodeInfo()->outputName(), c.name);
    }
}

// A typed name gains the suffix unless it already ends in it, whatever the case of the letters.
// Another extension is kept as part of the name, so "Holiday.avi" becomes "Holiday.avi.mp4",
// unlike a stored name, whose extension is replaced. Slashes turn into "_" and leading dots go:
// "../films/Holiday" gives "_films_Holiday.mp4". If nothing is left, as with "..", the former name
// stays.
TEST(DVDSourceRow, ATypedOutputNameIsStoredWithTheSuffixAndABlankOneIsDropped) {
    struct Case {
        std::string typed, stored;
    };
    const Case cases[] = {
        {"Holiday", "Holiday.mp4"},
        {"Holiday.MP4", "Holiday.MP4"},
        {"Holiday.avi", "Holiday.avi.mp4"},
        {"../films/Holiday", "_films_Holiday.mp4"},
        {".secret", "secret.mp4"},
        {"..", "Movie.mp4"},
        {"", "Movie.mp4"},
        {"   ", "Movie.mp4"},
    };
    for (const auto& c : cases) {
        const auto dvd = discOfTitles(1);
        dvd->nodeInfo()->setOutputName("Movie");
        dvd->setProfile(profileOfClass(3, 1, "mp4"));
        const auto row = rowFor(dvd);
        row->trackName_output()->setStringValue(c.typed);
        // Stands in for a person leaving the field. The notification carries the field as its
        // sender, which tells the row whose editing has ended.
        NotificationCenter::defaultCenter().post(ControlTextDidEndEditingNotification,
                                                 row->trackName_output().get());
        EXPECT_EQ(dvd->nodeInfo()->outputName(), c.stored) << "'" << c.typed << "'";
        // The field must show the cleaned name as well, even where the typed one was dropped.
        EXPECT_EQ(row->trackName_output()->stringValue(), c.stored) << "'" << c.typed << "'";
    }
}

TEST(DVDSourceRow, TheBackgroundFollowsSelectionAndHover) {
    struct Case {
        bool hover;
        std::int32_t state;
        // The row's own number for its background and the shared cell picture are separate values,
        // so both are checked: a right index with the wrong picture would fail.
        std::int32_t index;
        DNCellBackground picture;
    };
    const Case cases[] = {
        {true, DNCellStateSelected, DNDVDRootCellImageSelectedHover, DNCellBackground::SelectedHoverNoLine},
        {true, DNCellStateNormal, DNDVDRootCellImageNormalHover, DNCellBackground::NormalHoverNoLine},
        {false, DNCellStateSelected, DNDVDRootCellImageSelectedIdle, DNCellBackground::SelectedIdleNoLine},
        {false, DNCellStateNormal, DNDVDRootCellImageNormalIdle, DNCellBackground::NormalIdleNoLine},
    };
    for (const auto& c : cases) {
        const auto row = DNDVDRootCell::DVDRootCell();
        row->setIsFocused(c.hover);
        row->setState(c.state);
        EXPECT_EQ(row->imageIndex(), c.index);
        EXPECT_TRUE(samePicture(row->backgroundView()->image(), DNCell::backgroundImage(c.picture)));
        // An unchanged index leaves whatever picture shows.
        row->backgroundView()->setImage(controls::bundleImageNamed("playIcon.png"));
        // The play icon serves as a marker that no background uses. A redraw that picked the
        // picture again for the same index would overwrite it.
        row->setNeedsDisplay(true);
        EXPECT_TRUE(samePicture(row->backgroundView()->image(), controls::bundleImageNamed("playIcon.png")));
    }
}

// Time moves only through the virtual clock, so the limits can be tested exactly. A row wider than
// 800 ignores a return sooner than 0.5 s after the exit: at 801 wide, 0.49 s is ignored and 0.5 s
// counts. At 800 wide a return after 0.1 s already counts.
TEST(DVDSourceRow, HoverShowsTheActionsAndIgnoresQuickReturnsOnWideRows) {
    VirtualClock clock;
    struct Case {
        double width;
        double returnAfter;
        bool shownAgain;
    };
    const Case cases[] = {{801, 0.49, false}, {801, 0.5, true}, {800, 0.1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const auto dvd = discOfTitles(1);
        const auto row = rowFor(dvd);
        row->setFrameSize(Size(c.width, 85));
        // The first entry counts at any width, since there has been no exit to measure from.
        row->hoverEntered(nullptr);
        EXPECT_FALSE(row->remove()->isHidden());
        EXPECT_FALSE(row->thumbnailView()->playIcon()->isHidden());
        EXPECT_TRUE(row->isFocused());
        row->hoverExited(nullptr);
        EXPECT_TRUE(row->remove()->isHidden());
        clock.advance(c.returnAfter);
        row->hoverEntered(nullptr);
        EXPECT_EQ(!row->remove()->isHidden(), c.shownAgain);
        EXPECT_EQ(row->isFocused(), c.shownAgain);
        // An exit after an ignored entry is ignored too.
        row->setActionsButtonState(false);
        // The buttons were just made visible by hand; false means not hidden. An exit that counts
        // hides them, and one that is ignored leaves them showing, so being hidden must match
        // `shownAgain`.
        row->hoverExited(nullptr);
        EXPECT_EQ(row->remove()->isHidden(), c.shownAgain);
    }

    // While the disc plays the play button stays hidden, and shows when playback stops.
    const auto dvd = discOfTitles(1);
    const auto row = rowFor(dvd);
    dvd->setIsPlaying(true);
    row->hoverEntered(nullptr);
    EXPECT_FALSE(row->up()->isHidden());
    EXPECT_TRUE(row->thumbnailView()->playIcon()->isHidden());
    // No new hover event is sent: the row observes the disc and still knows that the pointer is
    // over it.
    dvd->setIsPlaying(false);
    EXPECT_FALSE(row->thumbnailView()->playIcon()->isHidden());
}

TEST(DVDSourceRow, ControlsAndMenuItemsReachTheList) {
    ShownDVDList s;
    const auto dvd = discOfTitles(2);
    const auto other = discOfTitles(1);
    s.add(dvd);
    s.add(other);
    const auto row = s.rowOf(dvd);
    struct Case {
        const char* what;
        std::function<void()> act;
        Strings requests;
    };
    // Builds an action to run later. The title is captured by value because the parameter is gone
    // once this returns; the row is captured by reference and lives as long as the test.
    const auto menuItem = [&](const char* title) {
        return [&, title] {
            const auto& items = row->menu()->items();
            // The item is looked up when the action runs. A title that matches nothing does
            // nothing, which then shows as an absent request.
            for (const auto& item : items)
                if (item->title() == title) item->performAction();
        };
    };
    const Case cases[] = {
        {"tag button", [&] { row->setTagButton()->performClick(); }, {"tag 0/-1"}},
        {"profile picture", [&] { row->profileView()->onSetting1Clicked(nullptr); }, {"choose profile 0/-1"}},
        {"profile settings", [&] { row->profileView()->onSetting2Clicked(nullptr); }, {"edit profile 0/-1"}},
        {"menu Output Profile", menuItem("Output Profile"), {"choose profile 0/-1"}},
        {"menu Edit Profile", menuItem("Edit Profile"), {"edit profile 0/-1"}},
        {"play button", [&] { row->thumbnailView()->playIcon()->performClick(); }, {"play"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.delegate->requests.clear();
        // With the selection cleared, the check after the action proves that the control selected
        // its own row before asking the list for anything.
        s.shown.list->unselectMovieViewCell();
        c.act();
        // The whole list of requests is compared, so a control that asks twice, or asks for
        // something more, fails too.
        EXPECT_EQ(s.delegate->requests, c.requests);
        EXPECT_EQ(s.shown.list->viewSelectedNodes(), NXMediaTableView::NodeArray{dvd});
    }

    menuItem("Move Down")();
    EXPECT_EQ(*s.shown.nodes, (NXMediaTableView::NodeArray{other, dvd}));
    // Besides testing the button, this puts the disc back in first place.
    row->up()->performClick();
    EXPECT_EQ(*s.shown.nodes, (NXMediaTableView::NodeArray{dvd, other}));

    menuItem("Target File Name")();
    // The field gains and loses the focus with a delay, so the clock has to move before each
    // check.
    s.clock.advance(0.1);
    EXPECT_EQ(s.shown.window->firstResponder(), row->trackName_output().get());
    row->setEditState(false);
    s.clock.advance(0.1);
    EXPECT_NE(s.shown.window->firstResponder(), row->trackName_output().get());

    // Remove takes the disc with its title rows.
    const auto titleRow = s.rowOf(dvd->titles()[0]);
    menuItem("Remove")();
    EXPECT_EQ(*s.shown.nodes, NXMediaTableView::NodeArray{other});
    // The test's own pointers keep both rows alive after the list drops them, so they can still be
    // asked for their superview.
    EXPECT_EQ(row->superview(), nullptr);
    EXPECT_EQ(titleRow->superview(), nullptr);
}

TEST(DVDSourceRow, TheOpenButtonShowsAndHidesTheTitleRows) {
    ShownDVDList s;
    const auto dvd = discOfTitles(2);
    s.add(dvd);
    const auto row = s.rowOf(dvd);
    const auto titleRow = s.rowOf(dvd->titles()[1]);
    ASSERT_FALSE(titleRow->isHidden());

    row->openupButton()->performClick();
    EXPECT_FALSE(row->isOpenup());
    EXPECT_TRUE(dvd->isHiddenChildren());
    // The title row is hidden, not thrown away: the same object shows again after the second
    // click.
    EXPECT_TRUE(titleRow->isHidden());
    EXPECT_TRUE(samePicture(row->openupButton()->image(), controls::bundleImageNamed("pick.png")));

    row->openupButton()->performClick();
    EXPECT_TRUE(row->isOpenup());
    EXPECT_FALSE(titleRow->isHidden());
}

// The open button goes at once, but the title rows close about 0.2 s later: still open at 0.19 s,
// closed at 0.21 s. The closing happens once for each time the profile comes into effect, so a
// person who opens the rows again is not overruled by later refills.
TEST(DVDSourceRow, AWholeDiscProfileClosesTheTitleRowsOnceWhenItComesIntoEffect) {
    ShownDVDList s;
    const auto dvd = discOfTitles(3);
    dvd->setProfile(shippedDVDProfile("DVD_ISO_Backup_profile"));
    s.add(dvd);
    const auto row = s.rowOf(dvd);
    EXPECT_TRUE(row->openupButton()->isHidden());
    s.clock.advance(0.19);
    EXPECT_FALSE(dvd->isHiddenChildren());
    s.clock.advance(0.02);
    EXPECT_TRUE(dvd->isHiddenChildren());
    EXPECT_FALSE(row->isOpenup()) << "the row follows the list";

    // Refills while that profile stays close nothing again.
    s.shown.list->showGroupChildrenAtMoviePath(row->nodePath());
    // This and the refresh after it each make the row fill again with the profile unchanged.
    dvd->setTitleSelected(2);
    s.shown.list->refreshAllCells();
    // Five times the closing delay, so a close that was wrongly scheduled would have run by now.
    s.clock.advance(1);
    EXPECT_FALSE(dvd->isHiddenChildren());

    // Another profile brings the button back; the whole-disc one closes the rows again.
    dvd->setProfile(shippedDVDProfile("DVD_MKV_Backup_profile"));
    // The row has to be filled with the other profile in between. That is what makes the
    // whole-disc profile count as newly come into effect when it returns.
    row->updateCellContent();
    EXPECT_FALSE(row->openupButton()->isHidden());
    dvd->setProfile(shippedDVDProfile("DVD_ISO_Backup_profile"));
    row->updateCellContent();
    s.clock.advance(0.2);
    EXPECT_TRUE(dvd->isHiddenChildren());
}

TEST(DVDSourceRow, ARowOutOfTheListNoLongerFollowsItsNode) {
    const auto dvd = discOfTitles(3);
    dvd->titles()[0]->setIsSelected(true);
    const auto row = rowFor(dvd);
    row->removeFromSuperview();
    // The second removal must do no harm once the observation has already ended.
    row->removeFromSuperview();
    dvd->titles()[1]->setIsSelected(true);
    dvd->setMergeIntoOne(true);
    dvd->setTitleSelected(1);
    // A row still observing would now read "1,2", because a change of the current title refills
    // the text.
    EXPECT_EQ(row->titlesSelected()->stringValue(), "Titles ready to rip: 1");
    EXPECT_FALSE(row->mergeSwitch()->isOn());
}

TEST(DVDSourceRow, TheSummaryAndTitleNumbersFitInEveryLanguage) {
    for (const std::string language :
         {"en", "de", "fr", "es", "it", "ja", "ko", "pt-PT", "zh-Hans", "zh-Hant"}) {
        SCOPED_TRACE(language);
        // The language is set before any row is built, so that the labels take their text from it.
        LocalizedStrings::setPreferredLanguages({language});
        auto titles = std::vector<std::shared_ptr<DNDVDTitle>>{};
        for (int i = 0; i < 12; ++i) titles.push_back(title(i, 60));
        // A longer list is cut short (the chosen list keeps the whole text in its tool tip).
        titles[11]->setIsMainTitle(true);
        // Two chosen titles fill the list with more than one number, while the main title at
        // position 11 reads as the two-digit 12.
        titles[0]->setIsSelected(true);
        titles[1]->setIsSelected(true);
        const auto dvd = disc(titles);
        const auto row = rowFor(dvd);
        const auto titleRow = rowFor(titles[11]);
        // What each label needs, against what it has.
        const auto fits = [](const TextField& label, double room) {
            // The row's labels have a fixed frame that says nothing of their text. A new label
            // with the same text takes its natural width, which is what must fit.
            return DNCellLabel(label.stringValue())->frame().width() <= room;
        };
        EXPECT_TRUE(fits(*row->mainTitle(), row->mainTitle()->frame().width()))
            << row->mainTitle()->stringValue();
        EXPECT_TRUE(fits(*row->titlesSelected(), row->titlesSelected()->frame().width()))
            << row->titlesSelected()->stringValue();
        // The switch stands to the right of its label, so a longer translation pushes it towards
        // the column's edge.
        EXPECT_LE(row->mergeSwitch()->frame().maxX(), row->secondContainer()->frame().width());
        EXPECT_LE(titleRow->titleName()->frame().maxX(), titleRow->titleDuration()->frame().minX());
    }
    // The language outlasts the test and would change the texts other tests expect. The checks
    // above are all EXPECTs, which do not return early, so this line is reached even when one
    // fails; an ASSERT in the loop would need a guard object instead.
    LocalizedStrings::setPreferredLanguages({});
}
