/*
 * Checks how the media list finds nodes by path, derives its media type, creates rows through its
 * delegate and forgets nodes that leave. Most tests fill a ShownList and compare the list's
 * answers with what the scripted delegate and the cells have recorded. The node array is shared
 * between test and list, so a test can change it directly, but the list must then be told, as with
 * nodeDidLeaveList. Two tests need only a bare list without a window.
 */
#include <gtest/gtest.h>

#include "MediaListTestSupport.h"

using namespace platform;
using namespace medialisttest;

TEST(MediaListModel, PathsResolveToTopLevelNodesAndChildrenWithinRange) {
    ShownList s;
    auto file = fileNode();
    auto group = groupNode(2);
    s.add({file, group});
    struct Case {
        std::int32_t main, child;
        std::shared_ptr<NXBasicMediaNode> expected;
    };
    const Case cases[] = {
        {0, -1, file},     {1, -1, group},  {1, 0, group->children()[0]}, {1, 1, group->children()[1]},
        {1, 2, nullptr},                     // child index equal to the number of children
        {2, -1, nullptr},                    // main index equal to the number of nodes
        {-1, -1, nullptr},                   // taken unsigned, far past the end
        {-1, 0, nullptr},  {0, 0, nullptr},  // a file has no children
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.list->mediaNodeAtPath(NXMediaPath::nodePathWithMainIndex_childIndex(c.main, c.child)),
                  c.expected)
            << c.main << "," << c.child;
    }
    EXPECT_EQ(s.list->mediaNodeAtPath(nullptr), nullptr);
}

TEST(MediaListModel, MediaTypeFollowsTheLastTopLevelNode) {
    struct Case {
        std::vector<std::shared_ptr<NXBasicMediaNode>> nodes;
        std::int32_t expected;
    };
    // Only the last node decides: a slideshow followed by a group counts as files, and two files
    // followed by a slideshow count as photos. An empty array has a type of its own.
    const std::vector<Case> cases = {
        {{}, NXMediaTableEmpty},
        {{fileNode()}, NXMediaTableFiles},
        {{photoNode(), groupNode(2)}, NXMediaTableFiles},
        {{fileNode(), fileNode(), photoNode()}, NXMediaTablePhotos},
        {{fileNode(), dvdNode(1)}, NXMediaTableDVDs},
    };
    for (const auto& c : cases) {
        NXMediaTableView list(Rect(0, 0, 300, 200));
        list.setDatasource(std::make_shared<NXMediaTableView::NodeArray>(c.nodes));
        EXPECT_EQ(list.tableMediaType(), c.expected) << c.nodes.size() << " nodes";
    }
}

TEST(MediaListModel, DataSourceIsASnapshotWhileTheArrayIsShared) {
    NXMediaTableView list(Rect(0, 0, 300, 200));
    auto nodes = std::make_shared<NXMediaTableView::NodeArray>(NXMediaTableView::NodeArray{fileNode()});
    list.setDatasource(nodes);
    // The two getters differ by one letter's case. This one returns a copy, which keeps its single
    // node after the push below; the other returns the shared array, which shows both nodes.
    const auto snapshot = list.dataSource();
    nodes->push_back(fileNode());
    EXPECT_EQ(snapshot.size(), 1u);
    EXPECT_EQ(list.datasource()->size(), 2u);
    EXPECT_EQ(list.dataSource().size(), 2u);
}

TEST(MediaListModel, EveryEnteringNodeAndChildGetsTheDelegatesRowAtFullWidth) {
    ShownList s;
    auto dvd = dvdNode(2);
    auto group = groupNode(1);
    s.add({dvd, group});
    // Rows are asked for node by node, a parent before its children, and the height requests come
    // in the same order.
    const std::vector<std::int32_t> expected = {dvd->nodeID(), dvd->children()[0]->nodeID(),
                                                dvd->children()[1]->nodeID(), group->nodeID(),
                                                group->children()[0]->nodeID()};
    EXPECT_EQ(s.delegate->cellRequests, expected);
    EXPECT_EQ(s.delegate->heightRequests, expected);
    // The disc is converted explicitly because the elements of a braced list in a range-for must
    // all have one type, that of the children.
    for (const auto& node :
         {std::shared_ptr<NXBasicMediaNode>(dvd), dvd->children()[1], group->children()[0]}) {
        auto cell = cellOf(node);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->superview(), &s.list->documentNXView());
        EXPECT_EQ(cell->frame().width(), 600 - 15);
        EXPECT_EQ(cell->frame().height(), ScriptedDelegate::heightFor(*node));
        EXPECT_EQ(cell->data(), node);
    }
    // A node that already has a row is not asked for again.
    s.list->makeCellsForNode(dvd);
    EXPECT_EQ(s.delegate->cellRequests.size(), expected.size());
}

TEST(MediaListModel, RefreshNotificationReachesEveryRowIncludingCollapsedChildren) {
    ShownList s;
    auto group = groupNode(2);
    // The group is collapsed before it enters the list, which shows that members get rows, and
    // later the refresh, even if they were never visible.
    group->setHiddenChildren(true);
    auto file = fileNode();
    s.add({group, file});
    NotificationCenter::defaultCenter().post("NXMediaTableViewRefreshAllCells 0.0");
    for (const auto& node : {std::shared_ptr<NXBasicMediaNode>(group), group->children()[0],
                             group->children()[1], std::shared_ptr<NXBasicMediaNode>(file)})
        EXPECT_EQ(cellOf(node)->contentUpdates, 1);
}

TEST(MediaListModel, ANodeLeavingTheListTakesItsRowsAndSelectedDVDWithIt) {
    ShownList s;
    auto first = dvdNode(2);
    auto second = dvdNode(2);
    s.add({first, second});
    // Selecting a title row makes the disc that owns it the selected disc.
    s.list->cellSelected(cellOf(first->children()[1]), false);
    ASSERT_EQ(s.list->selectedDVDNode(), first);

    // The list takes the node out as its removal does, then forgets it.
    s.nodes->erase(s.nodes->begin());
    EXPECT_TRUE(s.list->nodeDidLeaveList(first));
    EXPECT_EQ(s.list->selectedDVDNode(), nullptr);
    EXPECT_TRUE(s.list->viewSelectedCell().empty());
    // The rows left are laid out again before the counts below are taken, so redraws caused by
    // this relayout are not counted.
    s.list->repostionAllCellViewsWithoutAnimation();

    const auto firstTitleCell = cellOf(first->children()[1]);
    const auto firstCell = cellOf(first);
    // The node still leads to its cells after it has left the list. Selecting a title of the
    // second disc must not ask these old rows to redraw, which would raise the counts.
    const int firstTitleRequests = firstTitleCell->displayRequests;
    const int firstRequests = firstCell->displayRequests;
    s.list->cellSelected(cellOf(second->children()[0]), false);
    EXPECT_EQ(s.list->selectedDVDNode(), second);
    EXPECT_EQ(firstTitleCell->displayRequests, firstTitleRequests);
    EXPECT_EQ(firstCell->displayRequests, firstRequests);
    // The first call returned true; once the list has forgotten the node, the same call returns
    // false.
    EXPECT_FALSE(s.list->nodeDidLeaveList(first));
}
