// What rows ask of the media list: moving, removing, opening and closing rows, the play request,
// the requests handed on to the delegate, and requests from rows that have left the list.
#include <gtest/gtest.h>

#include "MediaListOperationsSupport.h"

using namespace platform;
using namespace medialisttest;

namespace {
using Strings = std::vector<std::string>;
using Nodes = NXMediaTableView::NodeArray;

// Counts the hover re-test broadcasts.
struct Broadcasts {
    int count = 0;
    ObserverToken token;
    // The observer captures this, so the object must stay where it was built until the destructor
    // removes the token. A copy would share the token, and an observer left behind would count
    // into a dead object.
    Broadcasts() {
        token = NotificationCenter::defaultCenter().addObserver(DNNotificationScrollWheel, nullptr,
                                                                [this](const Notification&) { ++count; });
    }
    ~Broadcasts() { NotificationCenter::defaultCenter().removeObserver(token); }
};
}  // namespace

// Each move is checked three ways: the order of the sources, the order of the group's members, and
// a broadcast after the request, which is due even when the row is already at an end and nothing
// moves.
TEST(MediaListCellRequests, MovingStopsAtTheEndsYetAlwaysSchedulesTheHoverRetest) {
    OperationsFixture f;
    auto first = fileNode();
    auto group = groupNode(3);
    auto last = fileNode();
    f.s.add({first, group, last});
    const Nodes members = group->children();
    Broadcasts broadcasts;

    struct Case {
        const char* what;
        std::shared_ptr<NXBasicMediaNode> row;
        bool up;
        Nodes expectedTop, expectedMembers;
    };
    // The cases share one list and run in this order, so each expected order starts from the one
    // before. "member up again" undoes "member down", and the last two go from {first, group,
    // last} through {group, first, last} to {group, last, first}. Adding or moving a case changes
    // what the later ones must expect.
    const Case cases[] = {
        {"first row up", first, true, {first, group, last}, members},
        {"last row down", last, false, {first, group, last}, members},
        {"first member up", members[0], true, {first, group, last}, members},
        {"last member down", members[2], false, {first, group, last}, members},
        {"member down", members[0], false, {first, group, last}, {members[1], members[0], members[2]}},
        {"member up again", members[0], true, {first, group, last}, members},
        {"file down past a group", first, false, {group, first, last}, members},
        {"file up past a file", last, true, {group, last, first}, members},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so that broadcasts from earlier moves cannot satisfy the check
        // below.
        const int before = broadcasts.count;
        if (c.up)
            f.s.list->cellMoveUp(f.cell(c.row));
        else
            f.s.list->cellMoveDown(f.cell(c.row));
        EXPECT_EQ(f.listed(), c.expectedTop);
        EXPECT_EQ(group->children(), c.expectedMembers);
        // The re-test is scheduled, not sent inside the request, so the clock has to move before
        // it is counted. One broadcast is required and more are accepted.
        f.clock.advance(0.5);
        EXPECT_GE(broadcasts.count, before + 1);
    }
    // The rows stand where the new order puts them.
    EXPECT_EQ(f.cell(group)->frame().minY(), 0);
    // The group row is 115 high and its three members 85 each, so last starts at 115 + 255 = 370
    // and first, one file row further down, at 485.
    EXPECT_EQ(f.cell(last)->frame().minY(), 115 + 3 * 85);
    EXPECT_EQ(f.cell(first)->frame().minY(), 115 + 3 * 85 + 115);
}

TEST(MediaListCellRequests, TheRowBaseMovesItselfDownThroughItsList) {
    OperationsFixture f;
    auto first = fileNode();
    auto second = fileNode();
    f.s.add({first, second});
    f.cell(first)->onMoveDown();
    EXPECT_EQ(f.listed(), (Nodes{second, first}));
}

// The group of two shrinks to one file on the first request, so the repeated request comes from a
// row whose old position now belongs to another file. Acting on the position alone would remove
// members[1].
TEST(MediaListCellRequests, RemovingThroughARowActsOnceEvenWhenTheRequestComesAgain) {
    OperationsFixture f;
    auto group = groupNode(2);
    auto next = fileNode();
    f.s.add({group, next});
    const Nodes members = group->children();

    // A member's remove leaves one file, which takes the group's place.
    f.s.list->cellRemove(f.cell(members[0]));
    EXPECT_EQ(f.listed(), (Nodes{members[1], next}));
    EXPECT_EQ(members[1]->mediaType(), NXMediaTypeFile);

    // A second press on the removed member's button must not take the file now in its place.
    f.s.list->cellRemove(f.cell(members[0]));
    EXPECT_EQ(f.listed(), (Nodes{members[1], next}));

    f.s.list->cellRemove(f.cell(members[1]));
    f.s.list->cellRemove(f.cell(members[1]));
    EXPECT_EQ(f.listed(), Nodes{next});
    // The log covers the whole test. Dissolving the group kept two sources, members[1] and next,
    // so it added no entry; only the removal of members[1], from two sources to one, did, and its
    // repeat added none.
    EXPECT_EQ(f.log, Strings{"amount YES"});
}

TEST(MediaListCellRequests, RemovingATitleOfTheSelectedDiscForgetsTheSelectedDisc) {
    OperationsFixture f;
    auto dvd = dvdNode(2);
    f.s.add({dvd});
    f.s.list->selectDvdNode(dvd);
    ASSERT_EQ(f.s.list->selectedDVDNode(), dvd);
    // Fetched before the removal, because the checks below need the title itself and not whatever
    // stands at index 0 afterwards.
    const auto kept = dvd->children()[0];
    f.s.list->cellRemove(f.cell(dvd->children()[1]));
    EXPECT_EQ(f.s.list->selectedDVDNode(), nullptr);
    // A disc is no file group: its last title stays a title of it.
    EXPECT_EQ(f.listed(), Nodes{dvd});
    EXPECT_EQ(dvd->children(), Nodes{kept});
    EXPECT_EQ(kept->mediaType(), NXMediaTypeDVDTitle);
}

TEST(MediaListCellRequests, APlayRequestSelectsTheRowQuietlyThenAsksToPlay) {
    OperationsFixture f;
    auto first = fileNode();
    auto second = fileNode();
    f.s.add({first, second});
    // Another row is selected first, so the final check also proves that the play request replaces
    // the selection instead of adding to it.
    f.s.list->cellSelected(f.cell(first), false);
    f.log.clear();

    f.s.list->cellPlayPressed(f.cell(second));
    EXPECT_EQ(f.log, (Strings{"selection NO", "play"}));
    EXPECT_EQ(f.s.list->viewSelectedCell(), std::vector<std::shared_ptr<DNCell>>{f.cell(second)});
}

TEST(MediaListCellRequests, RowRequestsReachTheDelegateWithTheRowsPath) {
    OperationsFixture f;
    auto file = fileNode();
    auto group = groupNode(2);
    f.s.add({file, group});
    f.s.list->cellSelected(f.cell(file), false);  // other rows' requests go through all the same
    f.log.clear();
    // The group is the second source and this is its second child, so its path is main index 1,
    // child index 1: the "1,1" in the expected entries.
    const auto member = f.cell(group->children()[1]);

    using Request = void (NXMediaTableView::*)(const std::shared_ptr<DNCell>&);
    // Pointers to member functions let one loop send every request from the same row. The last two
    // entries carry no path: those requests reach the delegate as being about the selection, even
    // though a row is passed in.
    const std::pair<Request, std::string> cases[] = {
        {&NXMediaTableView::cellSettingPressed, "setting 1,1"},
        {&NXMediaTableView::cellChangeCurProfilePressed, "current profile 1,1"},
        {&NXMediaTableView::cellChangeProfilePressed, "profile 1,1"},
        {&NXMediaTableView::cellChangeTagPressed, "tag 1,1"},
        {&NXMediaTableView::cellEditLoadExtSubtitle, "subtitle 1,1"},
        {&NXMediaTableView::cellEdit, "edit 1,1 tab 0"},
        {&NXMediaTableView::cellEditChangeVolume, "edit 1,1 tab 0"},
        {&NXMediaTableView::cellEditTrim, "edit 1,1 tab 2"},
        {&NXMediaTableView::cellEditCropExpand, "edit 1,1 tab 3"},
        {&NXMediaTableView::onEditCell, "edit selected"},
        {&NXMediaTableView::onInfoOfCell, "info of selected"},
    };
    for (const auto& [request, expected] : cases) {
        f.log.clear();
        ((*f.s.list).*request)(member);
        EXPECT_EQ(f.log, Strings{expected});
    }

    // A row that left the list asks for nothing.
    const auto gone = f.cell(file);
    // The row pointer was taken before the removal, so the row object outlives its place in the
    // list. The log is cleared afterwards to keep entries of the removal itself out of the final
    // check.
    f.s.list->removeNodeAtPaths({gone->nodePath()});
    f.log.clear();
    f.s.list->cellSettingPressed(gone);
    f.s.list->cellEditTrim(gone);
    f.s.list->cellPlayPressed(gone);
    EXPECT_TRUE(f.log.empty());
}

TEST(MediaListCellRequests, GroupRowsOpenCloseAndDissolveButADiscRowKeepsItsTitles) {
    OperationsFixture f;
    auto group = groupNode(2);
    auto dvd = dvdNode(2);
    f.s.add({group, dvd});

    f.s.list->cellHiddenGroupChild(f.cell(group));
    EXPECT_TRUE(group->isHiddenChildren());
    // With both members hidden the disc moves up to sit directly under the 115 high group row.
    EXPECT_EQ(f.cell(dvd)->frame().minY(), 115);
    f.s.list->cellShowGroupChild(f.cell(group));
    EXPECT_FALSE(group->isHiddenChildren());
    // A member row is no group: nothing to open or close.
    f.s.list->cellHiddenGroupChild(f.cell(group->children()[0]));
    EXPECT_FALSE(group->isHiddenChildren());

    f.s.list->cellUpGroup(f.cell(dvd));
    EXPECT_EQ(dvd->children().size(), 2u);
    EXPECT_EQ(f.listed().size(), 2u);
    f.s.list->cellUpGroup(f.cell(group));
    // The group gives way to its two members, so two sources become 2 - 1 + 2 = 3, while the same
    // request on the disc above changed nothing.
    EXPECT_EQ(f.listed().size(), 3u);
}

TEST(MediaListCellRequests, TheCheckBoxTogglesTheTitlesChoice) {
    OperationsFixture f;
    auto dvd = dvdNode(2);
    f.s.add({dvd});
    // The cast is unchecked and relies on the children of a disc node being titles. The checks
    // compare with the state found at the start, so they hold whichever way a new title is set.
    const auto title = std::static_pointer_cast<DNDVDTitle>(dvd->children()[0]);
    const bool initially = title->isSelected();
    f.s.list->cellCheckStateChanged(f.cell(title));
    EXPECT_NE(title->isSelected(), initially);
    f.s.list->cellCheckStateChanged(f.cell(title));
    EXPECT_EQ(title->isSelected(), initially);
}
