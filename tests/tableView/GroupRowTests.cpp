// The group row: its layout, texts and hover; the strip that follows the members' thumbnails
// (without a timer, empty below two pictures, never updated once the row is gone); opening and
// closing the member rows; renaming by typing; the requests its buttons send; a group of one.
#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <functional>

#include "GroupRowTestSupport.h"
#include "KitTestSupport.h"
#include "controls/BundleImage.h"

using namespace platform;
using namespace medialisttest;

namespace {

using Strings = std::vector<std::string>;
using Nodes = NXMediaTableView::NodeArray;
using Views = std::vector<std::shared_ptr<View>>;
using IDs = std::vector<std::int32_t>;

// Compares the encoded pictures byte for byte, so a button passes by what it displays, whatever
// name its image was loaded under.
bool shows(const Button& button, const char* imageName) {
    return button.image().pngData() == controls::bundleImageNamed(imageName).pngData();
}

Views rowsOf(const std::vector<std::shared_ptr<DNFileNode>>& files) {
    Views rows;
    for (const auto& file : files) rows.push_back(DNCell::cellOfNode(file.get()));
    return rows;
}

// A null target view converts to window coordinates, which kittest::click takes.
Point middleInWindow(const View& view) {
    const Rect b = view.bounds();
    return view.convertPointToView(Point(b.midX(), b.midY()), nullptr);
}

}  // namespace

TEST(GroupRow, ANewRowPlacesItsColumnsAndKeepsThemWhenWidened) {
    const auto row = DNGroupCell::cellNormal();
    EXPECT_EQ(row->frame(), Rect(0, 0, 600, 115));
    const std::vector<std::pair<std::shared_ptr<View>, Rect>> frames = {
        {row->openupButton(), Rect(9, 39, 34, 60)},       {row->iconsContainer(), Rect(50, 34, 275, 77)},
        {row->outputColumn(), Rect(343, 30, 300, 70)},    {row->profileIcon(), Rect(510, 42.5, 80, 60)},
        {row->toolbarContainer(), Rect(105, 0, 390, 30)}, {row->toolBarInfo(), Rect(0, 8, 70, 20)},
        {row->toolBarEdit(), Rect(160, 8, 70, 20)},       {row->toolBarRename(), Rect(320, 8, 70, 20)},
    };
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].first->frame(), frames[i].second) << i;
    EXPECT_EQ(row->profileName()->frame().origin, Point(0, 52));
    EXPECT_EQ(row->profileName()->frame().width(), 180);
    EXPECT_EQ(row->trackName_output()->frame().origin, Point(20, 12));
    EXPECT_EQ(row->trackName_output()->frame().width(), 120);
    EXPECT_TRUE(row->trackName_output()->isEditable());
    EXPECT_FALSE(row->iconsContainer()->showsScrollbar());
    EXPECT_TRUE(row->isOpenup());
    EXPECT_TRUE(shows(*row->openupButton(), "expand.png"));
    // A group has no information or editor of its own, no menu and no move or remove buttons.
    EXPECT_FALSE(row->toolBarInfo()->isEnabled());
    EXPECT_FALSE(row->toolBarEdit()->isEnabled());
    EXPECT_TRUE(row->toolBarRename()->isEnabled());
    EXPECT_EQ(row->menuForEvent(Event()), nullptr);
    EXPECT_EQ(row->profileIcon()->hostCell(), row);

    // Widening by 200 goes to the right-hand parts: the output column grows from 300 to 500, the
    // name field from 120 to 320, and the profile picture moves from 510 to 710. The toolbar stays
    // centred, so its middle moves by half of that, from 300 to 400. The button and the strip keep
    // their frames.
    row->setFrameSize(Size(800, 115));
    EXPECT_EQ(row->outputColumn()->frame().width(), 500);
    EXPECT_EQ(row->trackName_output()->frame().width(), 320);
    EXPECT_EQ(row->profileIcon()->frame().origin.x, 710);
    EXPECT_EQ(row->toolbarContainer()->frame().midX(), 400);
    EXPECT_EQ(row->openupButton()->frame(), Rect(9, 39, 34, 60));
    EXPECT_EQ(row->iconsContainer()->frame(), Rect(50, 34, 275, 77));
}

TEST(GroupRow, TheTargetFormatAndOutputNameComeFromTheGroup) {
    struct Case {
        const char* what;
        std::function<void(DNFileGroupNode&)> setUp;
        std::string targetFormat;
    };
    const Case cases[] = {
        {"a titled profile", [](DNFileGroupNode&) {}, "Target format: MP4 Video"},
        {"a profile without title", [](DNFileGroupNode& g) { g.setProfile(profileWithSuffix("", "mp4")); },
         "Target format: No Profile"},
        {"no profile", [](DNFileGroupNode& g) { g.setProfile(nullptr); }, "Target format: No Profile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto group = groupOf(members({true, true}));
        // The change is made before the row gets the group, so the text comes from the row's first
        // reading of it.
        c.setUp(*group);
        const auto row = DNGroupCell::cellNormal();
        row->setData(group);
        EXPECT_EQ(row->profileName()->stringValue(), c.targetFormat);
        EXPECT_EQ(row->profileName()->toolTip(), c.targetFormat) << "the whole line, however narrow the row";
        EXPECT_EQ(row->trackName_output()->stringValue(), "member0");
    }
    // A row that never got a node must survive an update and show empty texts, not the "No
    // Profile" line of a group without a profile.
    const auto empty = DNGroupCell::cellNormal();
    empty->updateCellContent();
    EXPECT_EQ(empty->profileName()->stringValue(), "");
    EXPECT_EQ(empty->trackName_output()->stringValue(), "");
}

TEST(GroupRow, TheStripFollowsTheMembersThumbnailsWithoutATimer) {
    struct Case {
        const char* what;
        std::vector<bool> thumbnails;
    };
    const Case cases[] = {
        {"every member has one", {true, true, true}},
        {"one member lacks one", {true, false, true}},
        {"only one member has one", {false, true, false}},
        {"none has one", {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A row alone in a window: the member rows of a list have timers of their own.
        VirtualClock clock;
        const auto window = kittest::showWindow(Rect(100, 100, 600, 115));
        const auto files = members(c.thumbnails);
        const auto group = groupOf(files);
        const auto row = DNGroupCell::cellNormal();
        window->contentView()->addSubview(row);
        row->setData(group);
        // setData only queues the strip's update. This check has to come before the pump, which
        // lets the update run.
        EXPECT_TRUE(stripMembers(*row).empty()) << "the strip changes on a later pass of the run loop";
        kittest::pump();

        IDs shown;
        for (std::size_t i = 0; i < files.size(); ++i)
            if (c.thumbnails[i]) shown.push_back(files[i]->nodeID());
        // A single picture makes no strip: for {false, true, false} the loop collects one number
        // and the expected strip is empty again.
        if (shown.size() < 2) shown.clear();
        EXPECT_EQ(stripMembers(*row), shown);
        // Members without a thumbnail are followed too. That is how a picture that arrives later
        // reaches the strip without polling.
        EXPECT_EQ(row->observedMemberCount(), files.size());
        EXPECT_EQ(timersLeftAfterAWhile(clock), 0u) << "a member without a thumbnail keeps no timer running";

        // The thumbnail jobs finish: the strip fills in, one member after the other.
        for (std::size_t i = 0; i < files.size(); ++i)
            if (!c.thumbnails[i]) files[i]->setThumbnail(colourThumbnail(Color::rgb(0.9, 0.2, 0.1)));
        kittest::pump();
        // The strip is in member order, not in order of arrival: with {true, false, true} the late
        // picture belongs between the two already shown.
        EXPECT_EQ(stripMembers(*row), memberIDs(files));
        EXPECT_EQ(timersLeftAfterAWhile(clock), 0u);
        window->close();
    }
}

TEST(GroupRow, MembersThatLeaveGoFromTheStripAndBelowTwoPicturesItIsEmpty) {
    GroupRowFixture r;
    const auto files = members({true, true, true, false});
    const auto group = groupOf(files);
    r.f.s.add({group});
    const auto row = r.groupRow(group);
    kittest::pump();
    ASSERT_EQ(stripMembers(*row), memberIDs({files[0], files[1], files[2]}));

    // Picture and layers are taken before the removal, because the indexes shift after it: what
    // was item 1 becomes item 0. Comparing the layers themselves tells a kept item from one
    // rebuilt with the same content.
    const auto picture = row->iconsContainer()->content()[1].imageData;
    const auto layers = row->iconsContainer()->itemLayers();
    r.f.s.list->removeChildNodeAtPaths({r.row(files[0])->nodePath()});
    kittest::pump();
    EXPECT_EQ(stripMembers(*row), memberIDs({files[1], files[2]}));
    EXPECT_EQ(row->iconsContainer()->content()[0].imageData, picture) << "a member that stays keeps its picture";
    EXPECT_EQ(row->iconsContainer()->itemLayers(), (decltype(layers){layers[1], layers[2]}))
        << "the members that stay keep their items";
    // The fourth member has no picture but still counts, so four followed members become three
    // while the strip goes from three items to two.
    EXPECT_EQ(row->observedMemberCount(), 3u);
    // The member that left no longer reaches the row.
    files[0]->setThumbnail(colourThumbnail(Color::whiteColor()));
    kittest::pump();
    // The new thumbnail was set on a file outside the group. Had the row still followed it, the
    // pump would have given the update its chance to run.
    EXPECT_EQ(stripMembers(*row), memberIDs({files[1], files[2]}));

    // One picture left: the strip shows none rather than keeping the one that went.
    files[1]->setThumbnail(nullptr);
    kittest::pump();
    // files[3] never had a picture, so taking the one of files[1] leaves files[2] alone with one,
    // below the two a strip needs.
    EXPECT_TRUE(stripMembers(*row).empty());
    EXPECT_TRUE(row->previewIcons().empty());
}

TEST(GroupRow, AQueuedStripUpdateNeverReachesARowThatIsGone) {
    {
        // A group dissolved while its update waits: its row leaves the list before the loop turns
        // again, and the strip keeps what it showed.
        GroupRowFixture r;
        const auto files = members({true, true, false});
        const auto group = groupOf(files);
        r.f.s.add({group});
        // This reference keeps the row alive after the list lets go of it, so that its strip and
        // counts can still be read.
        const auto row = r.groupRow(group);
        kittest::pump();
        ASSERT_EQ(stripMembers(*row), memberIDs({files[0], files[1]}));
        // The third thumbnail queues an update, and the ungrouping follows without a pump in
        // between. With a pump here the update would run while the row is still listed, and the
        // case would test nothing.
        files[2]->setThumbnail(colourThumbnail(Color::whiteColor()));
        r.f.s.list->ungroupMergedGroup(row->nodePath());
        kittest::pump();
        ASSERT_EQ(row->superview(), nullptr);
        EXPECT_EQ(r.f.listed(), (Nodes{files[0], files[1], files[2]}));
        EXPECT_EQ(stripMembers(*row), memberIDs({files[0], files[1]}));
        // The files it showed no longer reach it.
        EXPECT_EQ(row->observedMemberCount(), 0u);
        files[0]->setThumbnail(nullptr);
        kittest::pump();
        EXPECT_EQ(stripMembers(*row), memberIDs({files[0], files[1]}));
        // The row had taken in the third picture before it left, and only the strip's update was
        // dropped: hence three icons beside two strip items. Losing the thumbnail of files[0]
        // afterwards does not lower the count, as the row no longer follows that file.
        EXPECT_EQ(row->previewIcons().size(), 3u);
    }
    {
        // A group removed from the list stops following its members as well.
        GroupRowFixture removal;
        const auto removed = groupOf(members({true, true}));
        removal.f.s.add({removed});
        const auto removedRow = removal.groupRow(removed);
        removal.f.s.list->removeNodeAtPaths({removedRow->nodePath()});
        // There is no pump before this check: the row must stop following its members during the
        // removal itself, not on a later pass of the run loop.
        EXPECT_EQ(removedRow->observedMemberCount(), 0u);
    }

    // A row freed while its update waits: nothing runs on freed memory, and the members it
    // followed no longer call it.
    const auto loose = members({true, true});
    // The group and its members are held outside the inner block, so they outlive the row and can
    // still send changes once it is gone.
    const auto looseGroup = groupOf(loose);
    {
        const auto freed = DNGroupCell::cellNormal();
        freed->setData(looseGroup);
    }
    // The first pump runs what setData queued for the freed row, the second what the thumbnail
    // change sets off. There is no value to compare: the case passes if neither touches the row.
    kittest::pump();
    loose[0]->setThumbnail(nullptr);
    kittest::pump();
}

TEST(GroupRow, TheDisclosureButtonClosesAndOpensTheMembersThroughTheListsAnimation) {
    GroupRowFixture r;
    const auto files = members({true, true, true});
    const auto group = groupOf(files);
    const auto after = clipNode();
    r.f.s.add({group, after});
    const auto row = r.groupRow(group);
    kittest::pump();

    r.click(*row->openupButton());
    // Only the first entry is checked, since the order matters here: the selection changes before
    // anything else is logged.
    EXPECT_EQ(r.f.log.front(), "selection YES") << "the row is selected alone first";
    EXPECT_EQ(r.f.s.list->viewSelectedNodes(), Nodes{group});
    EXPECT_TRUE(group->isHiddenChildren());
    EXPECT_EQ(r.f.animations.targets(ViewAnimationEffect::FadeOut), rowsOf(files));
    for (const auto& file : files) EXPECT_TRUE(r.row(file)->isHidden());
    EXPECT_FALSE(row->isOpenup());
    EXPECT_TRUE(shows(*row->openupButton(), "pick.png"));
    // With the members hidden the next row moves up directly under the group row, which is 115
    // high.
    EXPECT_EQ(r.row(after)->frame().minY(), 115);

    // Drops the runs recorded while closing, so that the targets below come from the second click
    // alone.
    r.f.animations.runs.clear();
    r.click(*row->openupButton());
    EXPECT_FALSE(group->isHiddenChildren());
    EXPECT_EQ(r.f.animations.targets(ViewAnimationEffect::FadeIn), rowsOf(files));
    for (const auto& file : files) EXPECT_FALSE(r.row(file)->isHidden());
    EXPECT_TRUE(row->isOpenup());
    EXPECT_TRUE(shows(*row->openupButton(), "expand.png"));
    // Three member rows of 85 lie between again: 115 + 255 = 370.
    EXPECT_EQ(r.row(after)->frame().minY(), 115 + 3 * 85);
}

TEST(GroupRow, ATypedOutputNameIsStoredWithTheSuffixAndSurvivesARefresh) {
    struct Case {
        std::string typed;
        std::string stored;
    };
    // The suffix comes from the group's mp4 profile and is added unless the name already ends in
    // it, whatever the case of its letters. A slash would split the name into folders, so it
    // becomes an underscore.
    const Case cases[] = {
        {"holiday", "holiday.mp4"},
        {"holiday.MP4", "holiday.MP4"},
        {"trips/day 1", "trips_day 1.mp4"},
        // Nothing usable: the stored name stays and shows again.
        {"", "member0"},
        {"   ", "member0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed '" + c.typed + "'");
        // A fresh list for each case, so that "member0" is the stored name whenever typing starts
        // and the rejected texts have it to fall back to.
        GroupRowFixture r;
        const auto group = groupOf(members({true, true}));
        r.f.s.add({group});
        const auto row = r.groupRow(group);
        r.typeGroupOutputName(*row, c.typed);
        EXPECT_EQ(group->nodeInfo()->outputName(), c.stored);
        EXPECT_EQ(row->trackName_output()->stringValue(), c.stored);
        // The refresh fills the field from the node again. A name that lived only in the field
        // would be lost here.
        r.f.s.list->refreshAllCells();
        EXPECT_EQ(row->trackName_output()->stringValue(), c.stored);
    }
}

TEST(GroupRow, TheRenameCommandMovesTheKeyboardIntoTheOutputName) {
    GroupRowFixture r;
    const auto group = groupOf(members({true, true}));
    r.f.s.add({group});
    const auto row = r.groupRow(group);
    row->setEditState(true);
    kittest::pump();
    EXPECT_EQ(r.f.s.window->firstResponder(), row->trackName_output().get());
    // No text is selected here first: the result is "trip.mp4" and not a mix with "member0", so
    // entering the edit state must select the old name.
    for (char c : std::string("trip")) QTest::keyClick(kittest::qtWindow(*r.f.s.window), c);
    // Leaving the edit state stores the text just as Return does, with the suffix added.
    row->setEditState(false);
    kittest::pump();
    EXPECT_FALSE(row->trackName_output()->isEditing());
    EXPECT_EQ(group->nodeInfo()->outputName(), "trip.mp4");
}

TEST(GroupRow, ButtonsSelectTheRowAloneThenAskTheListAndInfoAndEditDoNothing) {
    GroupRowFixture r;
    const auto file = clipNode();
    const auto group = groupOf(members({true, true}));
    r.f.s.add({file, group});
    const auto row = r.groupRow(group);
    struct Case {
        const char* what;
        std::function<void()> act;
        Strings log;
        Nodes selected;
    };
    // The group stands second in the list, after the file, which is the 1 in the logged requests.
    // The log is compared in order, so the selection has to come before the request.
    const Case cases[] = {
        {"profile picture",
         [&] { r.click(*row->profileIcon()->leftButton()); },
         {"selection YES", "current profile 1,-1"},
         {group}},
        {"profile settings",
         [&] { r.click(*row->profileIcon()->rightButton()); },
         {"selection YES", "profile 1,-1"},
         {group}},
        {"toolbar Rename", [&] { r.click(*row->toolBarRename()); }, {"selection YES", "tag 1,-1"}, {group}},
        {"toolbar Info", [&] { r.click(*row->toolBarInfo()); }, {}, {file}},
        {"toolbar Edit", [&] { r.click(*row->toolBarEdit()); }, {}, {file}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the selected file makes a move of the selection visible, and shows for
        // Info and Edit that it stayed. The log is cleared afterwards because selecting may write
        // to it.
        r.f.s.list->cellSelected(r.row(file), false);
        r.f.log.clear();
        c.act();
        EXPECT_EQ(r.f.log, c.log);
        EXPECT_EQ(r.f.s.list->viewSelectedNodes(), c.selected);
    }
}

TEST(GroupRow, HoverSwitchesTheRenamePictureAndTheBackground) {
    const auto window = kittest::showWindow(Rect(100, 100, 600, 115));
    const auto row = DNGroupCell::cellNormal();
    window->contentView()->addSubview(row);
    row->setData(groupOf(members({true, true})));
    // The strip must have filled before the idle picture is taken. Otherwise its late update would
    // change the row's look and pass for a hover effect.
    kittest::pump();
    const Image idle = row->imageOfView();

    Event entered;
    entered.type = EventType::MouseEntered;
    row->mouseEntered(entered);
    EXPECT_TRUE(row->isFocused());
    EXPECT_TRUE(shows(*row->toolBarRename(), "toolbar_rename_on"));
    EXPECT_NE(row->imageOfView().pngData(), idle.pngData()) << "the hover background shows";

    Event exited;
    exited.type = EventType::MouseExited;
    row->mouseExited(exited);
    EXPECT_FALSE(row->isFocused());
    EXPECT_TRUE(shows(*row->toolBarRename(), "toolbar_rename_nor"));
    // Leaving has to restore the row exactly, as the two pictures are compared byte for byte.
    EXPECT_EQ(row->imageOfView().pngData(), idle.pngData());
    // Only 0 and 1 are states of the toolbar.
    row->setToolBarButtonState(7);
    // The value 7 is ignored: the picture set by the mouse leaving stays.
    EXPECT_TRUE(shows(*row->toolBarRename(), "toolbar_rename_nor"));
    window->close();
}

TEST(GroupRow, AGroupOfOneShowsAnEmptyStripThatIgnoresClicksAndKeys) {
    GroupRowFixture r;
    const auto file = clipNode();
    // The file has a picture, so the strip below is empty because one is too few, not because
    // there is nothing to show.
    file->setThumbnail(colourThumbnail(Color::rgb(0.2, 0.6, 0.3)));
    r.f.s.add({file});
    r.f.s.list->mergeMovieNodes({file});
    // Merging a single file still makes a group, which takes the file's place at the top level, so
    // the list keeps one entry.
    ASSERT_EQ(r.f.listed().size(), 1u);
    const auto group = r.f.listed().front();
    ASSERT_EQ(group->mediaType(), NXMediaTypeFileGroup);
    const auto row = r.groupRow(group);
    ASSERT_TRUE(row);
    kittest::pump();

    const auto& strip = *row->iconsContainer();
    EXPECT_TRUE(strip.content().empty());
    const Size item = strip.itemSize();
    // A size worked out from the content could divide by the number of items, and with none that
    // gives infinity or NaN, which would spread into the layout.
    EXPECT_TRUE(std::isfinite(item.width) && std::isfinite(item.height));
    EXPECT_EQ(strip.rectForItemAtIndex(0), Rect());
    // The strip is 275 x 77, so this point lies at about its middle, where an item would be if
    // there were one.
    EXPECT_EQ(strip.indexOfItemAtPoint(Point(137, 38)), NXCoverFlowView::NotFound);

    // Starts without a selection and with an empty log, so that whatever is found below comes from
    // the click or the keys.
    r.f.s.list->unselectMovieViewCell();
    r.f.log.clear();
    kittest::click(*r.f.s.window, middleInWindow(strip));
    // Key presses go to the first responder, so the strip has to accept that role even when empty.
    // Without it the keys would prove nothing about the strip.
    ASSERT_TRUE(r.f.s.window->makeFirstResponder(row->iconsContainer().get()));
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Return})
        kittest::keyClick(*r.f.s.window, key);
    kittest::pump();
    // Neither arrow moves the index away from 0, although with no items there is no item 0 either.
    EXPECT_EQ(strip.selectionIndex(), 0);
    EXPECT_TRUE(r.f.s.list->viewSelectedNodes().empty()) << "a click in the strip does not select the row";
    EXPECT_EQ(r.f.log, Strings{});
    // The empty strip draws without a fault.
    EXPECT_EQ(row->imageOfView().size(), row->bounds().size);
}
