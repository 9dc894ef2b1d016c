// The media list's operations on groups and neighbours: removing group members, merging,
// dissolving, opening and closing children, and swapping two neighbours.
#include <gtest/gtest.h>

#include "MediaListOperationsSupport.h"

using namespace platform;
using namespace medialisttest;

namespace {
using Strings = std::vector<std::string>;
using Nodes = NXMediaTableView::NodeArray;
using Views = std::vector<std::shared_ptr<View>>;

// Reads the path from the node's row at the time of the call. Operations renumber rows, so a test
// asks again before each one instead of keeping a path from before a move.
std::shared_ptr<NXMediaPath> pathOf(const OperationsFixture& f,
                                    const std::shared_ptr<NXBasicMediaNode>& node) {
    return f.cell(node)->nodePath();
}

// A row taken out of the list can still be asked for through its node, so having a row proves
// nothing. What tells whether it is shown in the list is its superview being the document view.
bool inDocument(const OperationsFixture& f, const std::shared_ptr<NXBasicMediaNode>& node) {
    return f.cell(node)->superview() == &f.s.list->documentNXView();
}
}  // namespace

// Starting from three members shows both outcomes: the first removal leaves two and the group
// stands, the second leaves one and the group has to go.
TEST(MediaListGroupMembers, RemovingMembersFadesThemLinearlyAndDissolvesAGroupOfOne) {
    OperationsFixture f;
    auto group = groupNode(3);
    auto after = fileNode();
    f.s.add({group, after});
    const Nodes members = group->children();

    f.s.list->removeChildNodeAtPaths({pathOf(f, members[1])});
    EXPECT_EQ(group->children(), (Nodes{members[0], members[2]}));
    EXPECT_EQ(cellOf(group)->groupIconUpdates, 1);
    ASSERT_EQ(f.animations.runs.size(), 1u);
    EXPECT_EQ(f.animations.runs[0].curve, AnimationCurve::Linear);
    // Only the removed row fades. It has already left the document view when the call returns,
    // which the next check relies on without moving the clock.
    EXPECT_EQ(f.animations.targets(ViewAnimationEffect::FadeOut), Views{f.cell(members[1])});
    EXPECT_FALSE(inDocument(f, members[1]));

    // The one file left takes the group's place as a plain file.
    f.s.list->removeChildNodeAtPaths({pathOf(f, members[0])});
    EXPECT_EQ(f.listed(), (Nodes{members[2], after}));
    EXPECT_EQ(members[2]->mediaType(), NXMediaTypeFile);
    EXPECT_EQ(members[2]->parent(), nullptr);
    // Rows of top-level files have type 0 and rows of group members type 1, so the row must change
    // its type along with its node. A child index of -1 likewise marks a path to a source itself.
    EXPECT_EQ(f.cell(members[2])->type(), 0);
    EXPECT_EQ(f.cell(members[2])->nodePath()->childIndex(), -1);
    EXPECT_EQ(f.cell(members[2])->frame().minY(), 0);
    EXPECT_FALSE(inDocument(f, group));
    EXPECT_TRUE(f.log.empty());  // the selection and the amount of sources stayed the same
}

TEST(MediaListGroupMembers, RemovingSelectedMembersOrTheLastOnesTellsTheObservers) {
    OperationsFixture f;
    auto group = groupNode(2);
    f.s.add({group});
    const Nodes members = group->children();
    f.s.list->cellSelected(f.cell(members[0]), false);
    f.s.list->cellSelected(f.cell(members[1]), true);
    f.log.clear();

    // Both members go in one call, so no single file is left to take the group's place: the group
    // row goes too and the list ends up empty. The log then holds the selection entry before the
    // amount entry.
    f.s.list->removeChildNodeAtPaths(f.s.list->viewSelectedCellPaths());
    EXPECT_TRUE(f.listed().empty());
    EXPECT_FALSE(inDocument(f, group));
    EXPECT_TRUE(f.s.list->viewSelectedCell().empty());
    EXPECT_EQ(f.log, (Strings{"selection YES", "amount NO"}));
}

TEST(MediaListMerge, MergingGathersTheListedPlainFilesIntoANewGroupAtTheFirstOnesPlace) {
    OperationsFixture f;
    auto photo = photoNode();
    auto first = fileNode();
    auto dvd = dvdNode(1);
    auto second = fileNode();
    f.s.add({photo, first, dvd, second});
    f.s.list->cellSelected(f.cell(first), false);
    f.s.list->cellSelected(f.cell(second), true);

    // The photo and the disc are passed in on purpose and must be skipped, not refused together
    // with the files. The new group lands at index 1, where first stood, and the disc closes up
    // behind it.
    f.s.list->mergeMovieNodes({first, photo, dvd, second});
    ASSERT_EQ(f.listed().size(), 3u);
    const auto group = f.listed()[1];
    EXPECT_EQ(f.listed(), (Nodes{photo, group, dvd}));
    EXPECT_EQ(group->mediaType(), NXMediaTypeFileGroup);
    EXPECT_EQ(group->children(), (Nodes{first, second}));
    EXPECT_EQ(photo->mediaType(), NXMediaTypeGraphics);
    EXPECT_EQ(f.cell(second)->type(), 1);
    // The photo row takes 0 to 115 and the group row 115 to 230, so first starts at 230 and second
    // follows by the height of first.
    EXPECT_EQ(f.cell(group)->frame(), Rect(0, 115, 585, 115));
    EXPECT_EQ(f.cell(second)->frame().minY(), 230 + f.cell(first)->frame().height());
    EXPECT_TRUE(f.s.list->viewSelectedCell().empty());

    // Nothing to merge, nothing done.
    f.s.list->mergeMovieNodes({photo, dvd});
    EXPECT_EQ(f.listed().size(), 3u);
}

TEST(MediaListMerge, MergingIntoAGroupTakesOnlyPlainFilesAndUnselectsThem) {
    OperationsFixture f;
    auto group = groupNode(2);
    auto file = fileNode();
    auto photo = photoNode();
    auto otherGroup = groupNode(2);
    f.s.add({group, file, photo, otherGroup});
    f.s.list->cellSelected(f.cell(file), false);
    f.log.clear();

    // Of the three nodes passed only the plain file may move; a group is not nested in another
    // group. The file joins at the end, after children 0 and 1, and so gets child index 2.
    f.s.list->mergeMovieNodes_toGroup({file, photo, otherGroup}, pathOf(f, group));
    EXPECT_EQ(f.listed(), (Nodes{group, photo, otherGroup}));
    EXPECT_EQ(group->children().back(), file);
    EXPECT_EQ(file->mediaType(), NXMediaTypeGroupedFile);
    EXPECT_EQ(file->parent(), group);
    EXPECT_EQ(f.cell(file)->type(), 1);
    EXPECT_EQ(f.cell(file)->nodePath()->childIndex(), 2);
    EXPECT_EQ(cellOf(group)->groupIconUpdates, 1);
    EXPECT_TRUE(f.s.list->viewSelectedCell().empty());
    // The file was selected as a top-level row. Joining the group drops it from the selection, and
    // the observers are told of that once.
    EXPECT_EQ(f.log, Strings{"selection YES"});

    // A path that names no group merges nothing.
    auto another = fileNode();
    f.s.add({another});
    f.s.list->mergeMovieNodes_toGroup({another}, pathOf(f, photo));
    EXPECT_EQ(another->mediaType(), NXMediaTypeFile);
}

TEST(MediaListUngroup, DissolvingPutsTheMembersInTheGroupsPlaceAndTellsTheDelegateLater) {
    // Both states must end in the same list. They differ in the fading only: members of a
    // collapsed group were hidden and have to appear, while those of an open group are on screen
    // already.
    for (const bool collapsed : {true, false}) {
        SCOPED_TRACE(collapsed ? "collapsed group" : "open group");
        OperationsFixture f;
        auto before = fileNode();
        auto group = groupNode(3);
        f.s.add({before, group});
        const Nodes members = group->children();
        if (collapsed) f.s.list->hiddenGroupChildrenAtMoviePath(pathOf(f, group));
        f.s.list->cellSelected(f.cell(members[2]), false);
        f.log.clear();
        // Collapsing the group ran animations of its own, which must not be counted with those of
        // the ungrouping.
        f.animations.runs.clear();

        f.s.list->ungroupMergedGroup(pathOf(f, group));
        EXPECT_EQ(f.listed(), (Nodes{before, members[0], members[1], members[2]}));
        for (const auto& member : members) {
            EXPECT_EQ(member->mediaType(), NXMediaTypeFile);
            EXPECT_EQ(member->parent(), nullptr);
            EXPECT_EQ(f.cell(member)->type(), 0);
            EXPECT_FALSE(f.cell(member)->isHidden());
        }
        EXPECT_FALSE(inDocument(f, group));
        // before keeps index 0 and the members take 1, 2 and 3, so the middle one is at 2.
        EXPECT_EQ(f.cell(members[1])->nodePath()->mainIndex(), 2);
        EXPECT_EQ(f.animations.targets(ViewAnimationEffect::FadeIn).size(), collapsed ? 3u : 0u);
        // The selected member is a plain file now, of the files' selection class.
        EXPECT_EQ(f.s.list->viewSelectedType(), NXMediaTableSelectionFile);
        EXPECT_EQ(f.log, Strings{"selection YES"});
        // Advancing by zero runs what was put off to the next pass. Until then only the selection
        // entry is logged, so the delegate hears of the ungrouping after the call has returned.
        f.clock.advance(0);
        EXPECT_EQ(f.log, (Strings{"selection YES", "ungrouped"}));
    }
}

TEST(MediaListUngroup, ASelectedGroupRowLeavesTheSelectionAndADiscIsNeverDissolved) {
    OperationsFixture f;
    auto group = groupNode(2);
    auto dvd = dvdNode(2);
    f.s.add({group, dvd});
    f.s.list->cellSelected(f.cell(group), false);
    f.log.clear();

    f.s.list->ungroupMergedGroup(pathOf(f, group));
    EXPECT_TRUE(f.s.list->viewSelectedCell().empty());
    EXPECT_EQ(f.log, Strings{"selection YES"});

    f.s.list->ungroupMergedGroup(pathOf(f, dvd));
    // The dissolved group left its two files beside the disc, which makes three sources. The
    // request on the disc must keep that number and both of its titles.
    EXPECT_EQ(f.listed().size(), 3u);
    EXPECT_EQ(dvd->children().size(), 2u);
    EXPECT_EQ(dvd->children()[0]->mediaType(), NXMediaTypeDVDTitle);
}

TEST(MediaListOpenClose, ClosingFadesVisibleMembersOutAndOpeningFadesThemInButTitlesNeverFade) {
    OperationsFixture f;
    auto group = groupNode(4);  // members at 115, 200, 285, 370: the last is out of view
    auto dvd = dvdNode(2);
    f.s.add({group, dvd});
    const Nodes members = group->children();

    f.s.list->hiddenGroupChildrenAtMoviePath(pathOf(f, group));
    EXPECT_TRUE(group->isHiddenChildren());
    // Only the three members in view are expected to fade. The fourth is hidden and shown along
    // with them but without an animation, which is why the isHidden checks go over all four.
    const Views shown{f.cell(members[0]), f.cell(members[1]), f.cell(members[2])};
    EXPECT_EQ(f.animations.targets(ViewAnimationEffect::FadeOut), shown);
    for (const auto& member : members) EXPECT_TRUE(f.cell(member)->isHidden());
    EXPECT_EQ(cellOf(group)->openupReports, std::vector<bool>{false});
    EXPECT_EQ(f.cell(dvd)->frame().minY(), 115);

    f.animations.runs.clear();
    f.s.list->showGroupChildrenAtMoviePath(pathOf(f, group));
    EXPECT_FALSE(group->isHiddenChildren());
    EXPECT_EQ(f.animations.targets(ViewAnimationEffect::FadeIn), shown);
    for (const auto& member : members) EXPECT_FALSE(f.cell(member)->isHidden());
    // The reports add up over the whole test, so the earlier false for closing stays in front of
    // the true for opening.
    EXPECT_EQ(cellOf(group)->openupReports, (std::vector<bool>{false, true}));
    EXPECT_EQ(f.cell(dvd)->frame().minY(), 115 + 4 * 85);

    // Closing every disc: the titles are hidden at once, groups stay open.
    f.animations.runs.clear();
    f.s.list->hiddenGroupForType(NXMediaTypeDVD);
    EXPECT_TRUE(f.animations.runs.empty());
    EXPECT_TRUE(dvd->isHiddenChildren());
    EXPECT_TRUE(f.cell(dvd->children()[1])->isHidden());
    EXPECT_FALSE(group->isHiddenChildren());
    EXPECT_EQ(cellOf(dvd)->openupReports, std::vector<bool>{false});

    // A path of no group closes nothing.
    f.s.list->hiddenGroupChildrenAtMoviePath(pathOf(f, members[0]));
    EXPECT_FALSE(group->isHiddenChildren());
}

TEST(MediaListSwap, TwoPlainRowsCrossWithoutARelayoutAndCloseUpWhateverTheirHeights) {
    OperationsFixture f;
    auto first = fileNode();
    auto second = fileNode();
    auto third = fileNode();
    f.s.add({first, second, third});
    // Unequal heights make the swap more than an exchange of positions: after the relayout first
    // takes 0 to 60 and second 60 to 175.
    f.cell(first)->setFrameSize({585, 60});
    f.s.list->repostionAllCellViewsWithoutAnimation();
    const double before = f.clock.now();

    f.s.list->exchangeMovieNodeAt_toMovieNode(pathOf(f, first), pathOf(f, second));
    // The swap itself moves the test clock by the length of the crossing. A relayout after it
    // would show up as extra time here.
    EXPECT_NEAR(f.clock.now() - before, 0.5, 1e-9);  // the crossing, and no relayout after it
    EXPECT_EQ(f.listed(), (Nodes{second, first, third}));
    ASSERT_EQ(f.animations.runs.size(), 1u);
    // second moves to the top and first goes right below it, at 115 and not at the old 60.
    // Together they still end at 175, so third has no need to move.
    EXPECT_EQ(f.cell(second)->frame(), Rect(0, 0, 585, 115));
    EXPECT_EQ(f.cell(first)->frame(), Rect(0, 115, 585, 60));
    EXPECT_EQ(f.cell(second)->MainOrder(), 0);
    EXPECT_EQ(f.cell(first)->MainOrder(), 1);
}

TEST(MediaListSwap, MembersSwapInTheirGroupAndAGroupMovesThroughTheRelayout) {
    OperationsFixture f;
    auto file = fileNode();
    auto group = groupNode(2);
    f.s.add({file, group});
    const Nodes members = group->children();

    f.s.list->exchangeMovieNodeAt_toMovieNode(pathOf(f, members[1]), pathOf(f, members[0]));
    EXPECT_EQ(group->children(), (Nodes{members[1], members[0]}));
    EXPECT_EQ(f.cell(members[1])->ChildOrder(), 0);
    // The file row and the group row take 115 each, so the members start at 230 and, one member
    // row of 85 further, at 315.
    EXPECT_EQ(f.cell(members[1])->frame().minY(), 115 + 115);
    EXPECT_EQ(f.cell(members[0])->frame().minY(), 115 + 115 + 85);

    f.animations.runs.clear();
    f.s.list->exchangeMovieNodeAt_toMovieNode(pathOf(f, file), pathOf(f, group));
    // A group brings its member rows along, so this swap is done by the relayout and records no
    // view animation, unlike the crossing of two plain rows.
    EXPECT_TRUE(f.animations.runs.empty());
    EXPECT_EQ(f.listed(), (Nodes{group, file}));
    EXPECT_EQ(f.cell(group)->frame().minY(), 0);
    // The group now starts at 0 with its row of 115 and two members of 85, which puts the file at
    // 285.
    EXPECT_EQ(f.cell(file)->frame().minY(), 115 + 2 * 85);
    EXPECT_EQ(f.cell(file)->MainOrder(), 1);

    // A member and a top-level row, or a path to nothing: no neighbours, nothing swapped.
    f.s.list->exchangeMovieNodeAt_toMovieNode(pathOf(f, file), pathOf(f, members[0]));
    f.s.list->exchangeMovieNodeAt_toMovieNode(pathOf(f, file),
                                              NXMediaPath::nodePathWithMainIndex_childIndex(5, -1));
    EXPECT_EQ(f.listed(), (Nodes{group, file}));
    EXPECT_EQ(group->children().size(), 2u);
}
