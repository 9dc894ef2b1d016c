// The media list's operations that add and take away nodes: add (with the merge switch),
// insert, clear and remove, with their row animations on the virtual clock and the
// notifications they post.
#include <gtest/gtest.h>

#include "MediaListOperationsSupport.h"
#include "platform/foundation/Exception.h"

using namespace platform;
using namespace medialisttest;

namespace {
using Strings = std::vector<std::string>;
constexpr double RowWidth = 600 - 15;

// A node keeps its cell after it has left the list, so having a cell is not enough; the cell must
// also sit in this list's document view.
bool inDocument(const OperationsFixture& f, const std::shared_ptr<NXBasicMediaNode>& node) {
    const auto cell = f.cell(node);
    return cell && cell->superview() == &f.s.list->documentNXView();
}

// Later subviews draw over earlier ones. For a row that is not in the document the result is the
// number of subviews.
size_t drawingIndex(const OperationsFixture& f, const std::shared_ptr<NXBasicMediaNode>& node) {
    const auto& rows = f.s.list->documentNXView().subviews();
    return static_cast<size_t>(std::find(rows.begin(), rows.end(), f.cell(node)) - rows.begin());
}
}  // namespace

TEST(MediaListAdd, TheFirstNodeIsAnnouncedTwiceAndGrowsFromAStripAboveTheVisibleArea) {
    OperationsFixture f;
    auto group = groupNode(2);
    const double before = f.clock.now();
    f.s.list->addMovieNode(group);

    // The first add into an empty list posts the amount twice, and later adds post it once, as the
    // second file below shows.
    EXPECT_EQ(f.log, (Strings{"amount YES", "amount YES"}));
    EXPECT_TRUE(f.s.list->documentNXView().enableStickCell());
    EXPECT_EQ(f.listed(), NXMediaTableView::NodeArray{group});
    ASSERT_EQ(f.animations.runs.size(), 1u);
    const auto& run = f.animations.runs[0];
    // Only the group row moves in; its member rows wait below it and draw under it.
    ASSERT_EQ(run.entries.size(), 1u);
    EXPECT_EQ(run.entries[0].target, f.cell(group));
    // The row starts as a strip 80 points high that ends at 0, just above the visible area, and
    // grows to its full 115 points as it comes down.
    EXPECT_EQ(run.entries[0].startFrame, Rect(0, -80, RowWidth, 80));
    EXPECT_EQ(run.entries[0].endFrame, Rect(0, 0, RowWidth, 115));
    EXPECT_EQ(run.curve, AnimationCurve::EaseInOut);
    EXPECT_EQ(run.blocking, AnimationBlockingMode::Blocking);
    EXPECT_EQ(run.duration, 0.5);
    EXPECT_EQ(run.frameRate, 20);
    EXPECT_NEAR(f.clock.now() - before, 0.5, 1e-9);  // blocked for the animation
    EXPECT_EQ(f.cell(group)->frame(), Rect(0, 0, RowWidth, 115));
    EXPECT_EQ(f.cell(group->children()[1])->frame(), Rect(0, 115 + 85, RowWidth, 85));
    EXPECT_LT(drawingIndex(f, group->children()[0]), drawingIndex(f, group));
    // One request for the group and one for each of its two members.
    EXPECT_EQ(f.s.delegate->cellRequests.size(), 3u);

    // A second source unpins the first and enters below the rows already listed.
    auto file = fileNode();
    // The group row and its two members take 115 + 2 * 85 = 285 points, which is where the file's
    // row ends up.
    f.s.list->addMovieNode(file);
    EXPECT_FALSE(f.s.list->documentNXView().enableStickCell());
    EXPECT_EQ(f.log, (Strings{"amount YES", "amount YES", "amount YES"}));
    EXPECT_EQ(f.animations.runs.back().entries[0].endFrame, Rect(0, 285, RowWidth, 115));
    EXPECT_EQ(f.listed(), (NXMediaTableView::NodeArray{group, file}));
}

TEST(MediaListAdd, AnAddedDiscBringsItsCurrentTitleIntoView) {
    OperationsFixture f;
    for (int i = 0; i < 3; ++i) f.s.list->addMovieNode(fileNode());
    auto dvd = dvdNode(20);
    // Index 2 is the third title. Three files and the disc row take 460 points and two titles
    // another 60, so its row starts at 520.
    dvd->setTitleSelected(2);
    f.s.list->addMovieNode(dvd);
    // The rows run to 345 + 115 + 600; the end of the list would not show the third title.
    const Rect visible = f.s.list->documentVisibleRect();
    const Rect title = f.cell(dvd->children()[2])->frame();
    EXPECT_TRUE(visible.containsPoint(title.origin)) << visible.minY();
    // The rows end at 1060. A lower edge above that shows that the list stopped at the title and
    // did not run on to its end.
    EXPECT_LT(visible.maxY(), 1060);
}

TEST(MediaListAdd, TheMergeSwitchGathersPlainFilesInOneGroupAndNothingElse) {
    struct Case {
        const char* what;
        bool mergeSwitch;
        // The nodes are made anew by functions, so each case gets its own and builds them only
        // after its switch and fixture exist.
        std::function<std::shared_ptr<NXBasicMediaNode>()> listed, added;
        size_t topLevel;
    };
    const Case cases[] = {
        {"two files, switch on", true, [] { return fileNode(); }, [] { return fileNode(); }, 1},
        {"two files, switch off", false, [] { return fileNode(); }, [] { return fileNode(); }, 2},
        {"a slideshow listed", true, [] { return photoNode(); }, [] { return fileNode(); }, 2},
        {"a slideshow added", true, [] { return fileNode(); }, [] { return photoNode(); }, 2},
        {"a disc listed", true, [] { return dvdNode(2); }, [] { return fileNode(); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the fixture, the switch is set before the list is created and restored
        // after the list is gone.
        MergeSwitch mergeSwitch(c.mergeSwitch);
        OperationsFixture f;
        auto listed = c.listed();
        auto added = c.added();
        f.s.list->addMovieNode(listed);
        // Merging changes a file's media type to that of a grouped file, so the type is noted
        // before the second add.
        const auto listedType = listed->mediaType();
        f.s.list->addMovieNode(added);
        ASSERT_EQ(f.listed().size(), c.topLevel);
        if (c.topLevel == 2) {
            EXPECT_EQ(listed->mediaType(), listedType);
            EXPECT_EQ(f.listed()[1], added);
            continue;
        }
        const auto group = f.listed()[0];
        EXPECT_EQ(group->mediaType(), NXMediaTypeFileGroup);
        // The file listed first stays first in the new group, and the added one follows it.
        EXPECT_EQ(group->children(), (NXMediaTableView::NodeArray{listed, added}));
        EXPECT_EQ(added->mediaType(), NXMediaTypeGroupedFile);
        EXPECT_EQ(added->parent(), group);
        EXPECT_EQ(f.cell(added)->type(), 1);
        EXPECT_EQ(f.cell(listed)->type(), 1);
        EXPECT_TRUE(inDocument(f, group));
        // The added file is the second member, so the group row and the first member's row lie
        // above it.
        EXPECT_EQ(f.cell(added)->frame().minY(), 115 + f.cell(listed)->frame().height());

        // A further file joins the same group, whose row redraws its strip of members.
        auto third = fileNode();
        f.s.list->addMovieNode(third);
        EXPECT_EQ(f.listed().size(), 1u);
        EXPECT_EQ(group->children().back(), third);
        EXPECT_EQ(third->mediaType(), NXMediaTypeGroupedFile);
        // The count is 1 after the third file: forming the group did not raise it, joining the
        // existing group did.
        EXPECT_EQ(cellOf(group)->groupIconUpdates, 1);
    }
}

TEST(MediaListAdd, InsertingPlacesANodeWithoutLayingOutAndAddsPastTheEnd) {
    OperationsFixture f;
    auto first = fileNode();
    f.s.list->addMovieNode(first);
    auto group = groupNode(2);
    f.s.list->addMovieNode(group);

    auto before = fileNode();
    f.s.list->makeCellsForNode(before);
    // The path names the first place at the top level, so the two nodes already listed move back
    // by one in the array, but their rows do not move yet.
    f.s.list->insertMovieNode_AtPath(before, NXMediaPath::nodePathWithMainIndex_childIndex(0, -1));
    EXPECT_EQ(f.listed(), (NXMediaTableView::NodeArray{before, first, group}));
    EXPECT_EQ(f.cell(first)->MainOrder(), 0);  // renumbered only by the caller's relayout

    auto member = fileNode();
    // The group is at index 2 since the insert before it. A child index of 99 lies far past its
    // two members, so the file is appended.
    f.s.list->insertMovieNode_AtPath(member, NXMediaPath::nodePathWithMainIndex_childIndex(2, 99));
    EXPECT_EQ(group->children().back(), member);
    EXPECT_EQ(member->parent(), group);
    EXPECT_EQ(member->mediaType(), NXMediaTypeGroupedFile);

    f.log.clear();
    auto last = fileNode();
    // A main index of -1 names no place in the list, so the call takes the way of addMovieNode and
    // posts the amount, which the two inserts above did not.
    f.s.list->insertMovieNode_AtPath(last, NXMediaPath::nodePathWithMainIndex_childIndex(-1, -1));
    EXPECT_EQ(f.listed().back(), last);
    EXPECT_EQ(f.log, Strings{"amount YES"}) << "added as addMovieNode adds";
}

TEST(MediaListAdd, NodesThatComeDuringAnInsertAreListedAtOnceAndComeInTogether) {
    OperationsFixture f;
    const NXMediaTableView::NodeArray nodes = {fileNode(), fileNode(), fileNode(), fileNode(), fileNode()};
    // Handed over one after another without waiting for the list, as the file loader does.
    for (size_t i = 1; i < nodes.size(); ++i)
        RunLoop::main().perform([&f, node = nodes[i]] { f.s.list->addMovieNode(node); });
    // This call blocks for the first row's animation while the main loop keeps running. The four
    // queued adds therefore run inside it, before it returns.
    f.s.list->addMovieNode(nodes[0]);

    // The first node's animation ran alone; the others came meanwhile and wait out of sight.
    EXPECT_EQ(f.listed(), nodes);
    EXPECT_EQ(f.animations.runs.size(), 1u);
    // A lower edge at or above 0 means the row lies above the document's top, where it waits for
    // its own animation.
    for (size_t i = 1; i < nodes.size(); ++i) EXPECT_LE(f.cell(nodes[i])->frame().maxY(), 0) << i;

    // The main loop's next pass brings them in with one animation, of the rows that show at the
    // end of the list; the rows above it are placed without one.
    RunLoop::main().runFor(0.05);
    ASSERT_EQ(f.animations.runs.size(), 2u);
    const Rect visible = f.s.list->documentVisibleRect();
    std::vector<std::shared_ptr<View>> showing;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Rect frame = f.cell(nodes[i])->frame();
        EXPECT_EQ(frame, Rect(0, 115.0 * i, RowWidth, 115)) << i;
        // The first row is left out because it came in alone. A row counts as showing if its upper
        // or its lower edge is in the visible area.
        if (i > 0 && (visible.containsPoint(frame.origin) || visible.containsPoint({0, frame.maxY()})))
            showing.push_back(f.cell(nodes[i]));
    }
    // Scrolled to its end, the list shows 275 to 575. The row from 230 to 345 shows with its lower
    // part, those from 345 and 460 fully, and the one from 115 to 230 not at all.
    EXPECT_EQ(showing.size(), 3u) << "the list shows 300 of 575 points";
    std::vector<std::shared_ptr<View>> moved;
    for (const auto& entry : f.animations.runs[1].entries) moved.push_back(entry.target);
    EXPECT_EQ(moved, showing);
    // Two entries belong to the first node and one to the four that came in together.
    EXPECT_EQ(f.log, (Strings{"amount YES", "amount YES", "amount YES"}));
}

TEST(MediaListAdd, WithTheMergeSwitchFilesThatComeDuringAnInsertJoinTheGroup) {
    MergeSwitch mergeSwitch(true);
    OperationsFixture merging;
    const NXMediaTableView::NodeArray files = {fileNode(), fileNode(), fileNode()};
    for (size_t i = 1; i < files.size(); ++i)
        RunLoop::main().perform([&merging, node = files[i]] { merging.s.list->addMovieNode(node); });
    merging.s.list->addMovieNode(files[0]);
    // Gives the list time to take in files that are still waiting before the group is examined.
    RunLoop::main().runFor(0.6);
    ASSERT_EQ(merging.listed().size(), 1u);
    EXPECT_EQ(merging.listed()[0]->children(), files);
    // The single run is that of the first file; the two that joined the group started no row
    // animation.
    EXPECT_EQ(merging.animations.runs.size(), 1u);
    // The third file lies below the group row and two member rows, all members being of equal
    // height.
    EXPECT_EQ(merging.cell(files[2])->frame().minY(), 115 + 2 * merging.cell(files[0])->frame().height());
}

TEST(MediaListAdd, FiveHundredNodesHandedOverOneAfterAnotherHoldTheMainThreadForTwoAnimations) {
    OperationsFixture f;
    NXMediaTableView::NodeArray nodes;
    for (int i = 0; i < 500; ++i) nodes.push_back(fileNode());
    // All 500 adds are queued before the loop runs, so the first one blocks while the other 499
    // are waiting behind it.
    for (const auto& node : nodes) RunLoop::main().perform([&f, node] { f.s.list->addMovieNode(node); });
    const double start = f.clock.now();
    // The last node may not have a cell yet, so that is tested before its frame is read. Its final
    // place is below 499 rows of 115 points; the wait gives up after 100.
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return f.cell(nodes.back()) && f.cell(nodes.back())->frame().minY() == 499 * 115.0; }, 100));
    EXPECT_EQ(f.listed(), nodes);
    // One run brings in the first node and one the remaining 499 together. At 0.5 each they add up
    // to the 1.0 expected of the clock.
    EXPECT_EQ(f.animations.runs.size(), 2u);
    // The virtual clock moves only while an animation holds the main thread.
    EXPECT_NEAR(f.clock.now() - start, 1.0, 1e-9);
}

TEST(MediaListOperations, BrokenCallsStopWithTheirDescriptions) {
    OperationsFixture f;
    auto file = fileNode();
    f.s.add({file});
    // Turns a call that throws into its reason text, so each expectation fits one line. A call
    // that returns normally gives "nothing thrown", and exceptions of another type pass through
    // and fail the test.
    const auto reasonOf = [](const std::function<void()>& call) -> std::string {
        try {
            call();
        } catch (const Exception& e) {
            EXPECT_EQ(e.name(), InternalInconsistencyException);
            return e.reason();
        }
        return "nothing thrown";
    };
    // An empty node array is refused like a missing one, even though the animation type 0 is
    // given.
    EXPECT_EQ(reasonOf([&] { f.s.list->animationWithType_nodes_paths(0, {}, {}); }), "nodes can not be nil");
    EXPECT_EQ(reasonOf([&] { f.s.list->removeChildNodeAtPaths({}); }),
              "no path of node to remove while remove children");
    EXPECT_EQ(reasonOf([&] { f.s.list->showGroupChildrenAtMoviePath(f.cell(file)->nodePath()); }),
              "this is not group node");
    // An unknown type does nothing.
    f.s.list->animationWithType_nodes_paths(7, {file}, {});
    EXPECT_EQ(f.listed().size(), 1u);
    EXPECT_TRUE(f.animations.runs.empty());
}

TEST(MediaListClear, ClearingFadesTheVisibleRowsAndPostsClearedSelectionAndAmount) {
    for (const bool withSelection : {true, false}) {
        SCOPED_TRACE(withSelection ? "with a selection" : "without a selection");
        OperationsFixture f;
        auto file = fileNode();
        auto dvd = dvdNode(2);
        auto third = fileNode();
        // The rows start at 0, 115, 290 and 405, as the disc's two titles take 60 points. With 300
        // points showing, the third file is just in view and fades, while the fourth is not.
        f.s.add({file, dvd, third, fileNode()});
        if (withSelection) {
            f.s.list->selectDvdNode(dvd);
            f.s.list->cellSelected(f.cell(file), false);
        }
        // Setting up the selection writes to the log too, so it is emptied to leave only what
        // clearing posts.
        f.log.clear();
        const double before = f.clock.now();
        f.s.list->clearAll();

        // The order matters: cleared comes first and the amount last. A selection entry comes
        // between them only if something was selected.
        const Strings expected = withSelection ? Strings{"cleared", "selection YES", "amount NO"}
                                               : Strings{"cleared", "amount NO"};
        EXPECT_EQ(f.log, expected);
        EXPECT_NEAR(f.clock.now() - before, 0.5, 1e-9);  // blocked for the animation
        // The disc's titles go at once; the row below the visible area does not fade.
        const auto faded = f.animations.targets(ViewAnimationEffect::FadeOut);
        EXPECT_EQ(faded, (std::vector<std::shared_ptr<View>>{f.cell(file), f.cell(dvd), f.cell(third)}));
        // The cell can still be reached through its node after the list has been emptied, which
        // makes this check possible.
        EXPECT_TRUE(f.cell(dvd->children()[0])->isHidden());
        EXPECT_TRUE(f.listed().empty());
        EXPECT_TRUE(f.s.list->documentNXView().subviews().empty());
        EXPECT_TRUE(f.s.list->viewSelectedCell().empty());
        EXPECT_EQ(f.s.list->selectedDVDNode(), nullptr);
    }
}

// A loader hands nodes over while Clear All's rows fade, or clears again meanwhile: what was
// listed when the clear began goes with its rows, and what came meanwhile stays with its rows.
TEST(MediaListClear, NodesAddedWhileTheRowsFadeStayListedWithTheirRows) {
    for (const bool clearsAgain : {false, true}) {
        SCOPED_TRACE(clearsAgain ? "a second clear in the fade" : "adds in the fade");
        OperationsFixture f;
        auto dvd = dvdNode(3);
        f.s.add({dvd});
        const NXMediaTableView::NodeArray added = {fileNode(), fileNode()};
        // The second clear is queued ahead of the adds, so it runs during the first clear's fade
        // and before any new node is listed.
        if (clearsAgain) RunLoop::main().perform([&f] { f.s.list->clearAll(); });
        for (const auto& node : added) RunLoop::main().perform([&f, node] { f.s.list->addMovieNode(node); });
        f.log.clear();
        f.s.list->clearAll();
        // Leaves time for the nodes that came during the fade to be brought in and laid out.
        RunLoop::main().runFor(1);

        EXPECT_EQ(f.listed(), added);
        std::vector<std::shared_ptr<View>> rows;
        for (const auto& node : added) rows.push_back(f.cell(node));
        // Comparing the whole subview array shows two things at once: no row of the disc is left
        // behind, and the new rows stand in list order.
        EXPECT_EQ(f.s.list->documentNXView().subviews(), rows) << "only the listed nodes' rows";
        for (size_t i = 0; i < added.size(); ++i)
            EXPECT_EQ(f.cell(added[i])->frame(), Rect(0, 115.0 * i, RowWidth, 115)) << i;
        // Only the last entry is compared, because it tells observers the final state, whatever
        // was posted before it.
        EXPECT_EQ(f.log.back(), "amount YES") << "the list is not empty";
    }
}

TEST(MediaListClear, ClearingAnEmptyListDoesNothing) {
    OperationsFixture f;
    f.s.list->clearAll();
    // With nothing listed, not even the "cleared" or "amount NO" entries are posted.
    EXPECT_TRUE(f.log.empty());
    EXPECT_TRUE(f.animations.runs.empty());
}

TEST(MediaListRemove, RemovingPostsTheSelectionOnlyWhenItShrankAndTellsWhetherNodesAreLeft) {
    OperationsFixture f;
    auto first = fileNode();
    auto second = fileNode();
    auto dvd = dvdNode(1);
    f.s.add({first, second, dvd});
    f.s.list->cellSelected(f.cell(first), false);
    f.log.clear();

    // The removed file is not the selected one, so the selection keeps its size and only the
    // amount is posted; YES says that nodes are left.
    f.s.list->removeNodeAtPaths({f.cell(second)->nodePath()});
    EXPECT_EQ(f.log, Strings{"amount YES"});
    EXPECT_FALSE(inDocument(f, second));
    // The disc moves up from index 2 to 1 and its row closes the gap, now below a single file row.
    EXPECT_EQ(f.cell(dvd)->MainOrder(), 1);
    EXPECT_EQ(f.cell(dvd)->frame().minY(), 115);

    f.log.clear();
    // This file is the selected one, so the selection shrinks and is announced before the amount.
    f.s.list->removeNodeAtPaths({f.cell(first)->nodePath()});
    EXPECT_EQ(f.log, (Strings{"selection YES", "amount YES"}));
    EXPECT_TRUE(f.s.list->viewSelectedCell().empty());

    // Removing the selected disc leaves no selected disc behind.
    f.s.list->selectDvdNode(dvd);
    f.log.clear();
    // Here the node itself is handed over with an empty list of paths. It is the last one, so the
    // amount ends with NO.
    f.s.list->animationWithType_nodes_paths(NXMediaTableAnimationRemoveNodes, {dvd}, {});
    EXPECT_EQ(f.log.back(), "amount NO");
    EXPECT_EQ(f.s.list->selectedDVDNode(), nullptr);
    // The disc's title row leaves the document together with the disc.
    EXPECT_FALSE(inDocument(f, dvd->children()[0]));
}

TEST(MediaListRemove, APathOfAGroupMemberRemovesNothing) {
    OperationsFixture f;
    auto group = groupNode(2);
    f.s.add({group});
    // This path carries the group's main index as well as a child index. Neither the member nor
    // the group it belongs to may be removed, and nothing is posted.
    f.s.list->removeNodeAtPaths({f.cell(group->children()[0])->nodePath()});
    EXPECT_EQ(group->children().size(), 2u);
    EXPECT_TRUE(inDocument(f, group->children()[0]));
    EXPECT_TRUE(f.log.empty());
}
