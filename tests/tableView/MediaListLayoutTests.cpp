/*
 * Checks where the media list puts its rows, how high its document is, where it scrolls to and
 * which moves animate. The expected numbers add up row heights: 115 points for a top-level row, 85
 * for a group member and 30 for a disc title, in a list 300 points high. A test fills a ShownList,
 * whose node array it shares with the list, and then runs a relayout, a scroll or a window resize,
 * because changing a node or the array alone moves no row.
 */
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "MediaListTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/ViewAnimator.h"

using namespace platform;
using namespace medialisttest;

namespace {

NXMediaTableView::NodeArray files(int count) {
    NXMediaTableView::NodeArray nodes;
    for (int i = 0; i < count; ++i) nodes.push_back(fileNode());
    return nodes;
}

// The node must already have a row, since the cell is dereferenced without a test.
double yOf(const std::shared_ptr<NXBasicMediaNode>& node) {
    return cellOf(node)->frame().minY();
}

double scrollY(const NXMediaTableView& list) {
    return list.contentView()->bounds().origin.y;
}

// Counts the animations started while it exists.
struct StartedAnimations {
    int count = 0;
    std::function<void(const Animation&)> previous;
    StartedAnimations() {
        // The observer captures this object's address, so the object has to stay in place while it
        // lives. The call hands back the observer it replaces, which the destructor needs.
        previous = Animation::setStartObserver([this](const Animation&) { ++count; });
    }
    ~StartedAnimations() { Animation::setStartObserver(previous); }
};

}  // namespace

TEST(MediaListLayout, RowsStackWithoutGapsAndCollapsedChildrenKeepTheirPlaces) {
    ShownList s;
    auto first = fileNode();
    auto group = groupNode(2);
    auto last = fileNode();
    auto dvd = dvdNode(2);
    s.add({first, group, last, dvd});
    // Above the second member lie the file row, the group row and the first member: 115 + 115 + 85
    // = 315. Its own 85 points put the next row at 400.
    EXPECT_EQ(yOf(group->children()[1]), 115 + 115 + 85);
    EXPECT_EQ(yOf(last), 400);

    // Collapsing only sets a flag on the node; the relayout after it closes the gap, so the last
    // file moves up from 400 to 230.
    group->setHiddenChildren(true);
    s.list->repostionAllCellViewsWithoutAnimation();
    EXPECT_EQ(yOf(first), 0);
    EXPECT_EQ(yOf(group), 115);
    EXPECT_EQ(yOf(last), 230);
    EXPECT_EQ(yOf(dvd), 345);
    // The disc row starts at 345 and takes 115 points, so its titles start at 460 and 490. The
    // second one ends at 520, which is also the document height checked below.
    EXPECT_EQ(yOf(dvd->children()[0]), 460);
    EXPECT_EQ(yOf(dvd->children()[1]), 490);
    EXPECT_EQ(yOf(group->children()[0]), 230);  // left where it was
    // The main order counts top-level nodes, not rows, so the group's members do not shift it. A
    // child order of -1 marks a top-level row.
    EXPECT_EQ(cellOf(last)->MainOrder(), 2);
    EXPECT_EQ(cellOf(last)->ChildOrder(), -1);
    EXPECT_EQ(cellOf(dvd->children()[1])->MainOrder(), 3);
    EXPECT_EQ(cellOf(dvd->children()[1])->ChildOrder(), 1);
    // The document ends with the last row once the rows outgrow the list.
    EXPECT_EQ(s.list->documentNXView().frame().height(), 520);

    // Moving a node renumbers the rows; the collapsed children keep their old numbers.
    std::swap((*s.nodes)[0], (*s.nodes)[2]);
    s.list->refreshView();
    EXPECT_EQ(cellOf(first)->MainOrder(), 2);
    EXPECT_EQ(cellOf(last)->MainOrder(), 0);
    EXPECT_EQ(cellOf(group->children()[1])->nodePath()->mainIndex(), 1);
    EXPECT_EQ(yOf(first), 0);  // a relayout without reset moves nothing
}

TEST(MediaListLayout, ARelayoutWithResetWaitsOnTheClockAndAnimatesOnlyVisibleRows) {
    ShownList s;
    auto group = groupNode(2);
    s.add({group});
    // This child moves from 115 to 230, which is inside the 300 visible points, so only its hidden
    // state keeps it from animating. The second child ends at 315, outside them.
    cellOf(group->children()[0])->setHidden(true);

    VirtualClock clock;
    StartedAnimations started;
    double before = clock.now();
    s.list->refreshViewWithNeedResetFrame(true);
    EXPECT_NEAR(clock.now() - before, 0.01, 1e-9);  // one node: nothing to watch
    EXPECT_EQ(started.count, 0);                    // no row changed place

    auto added = fileNode();
    s.nodes->insert(s.nodes->begin(), added);
    s.list->makeCellsForNode(added);
    before = clock.now();
    s.list->refreshViewWithNeedResetFrame(true);
    EXPECT_NEAR(clock.now() - before, 0.5, 1e-9);
    // The new row and the group row move within the visible area; the hidden child and the
    // child below the visible area jump.
    EXPECT_EQ(started.count, 2);
    EXPECT_EQ(yOf(added), 0);
    EXPECT_EQ(yOf(group), 115);
    EXPECT_EQ(yOf(group->children()[0]), 230);
    EXPECT_EQ(yOf(group->children()[1]), 315);
    // The relayout returns only after its wait, so the shown position has caught up with the final
    // frame by now.
    EXPECT_EQ(cellOf(group)->presentationFrame(), cellOf(group)->frame());

    // Nothing moves, yet a list of more than one node still waits.
    before = clock.now();
    s.list->refreshViewWithNeedResetFrame(true);
    EXPECT_NEAR(clock.now() - before, 0.5, 1e-9);
    EXPECT_EQ(started.count, 2);
}

TEST(MediaListLayout, AFittingListKeepsItsScrollRequestUntilTheRowsOutgrowIt) {
    ShownList s;
    s.add({fileNode()});
    s.list->scrollViewToTopOrBottom(false);
    s.list->repostionAllCellViewsWithoutAnimation();
    // One row of 115 points does not fill the list, so the relayout makes the document 10 points
    // lower than the list and leaves the request for the bottom pending.
    EXPECT_EQ(s.list->documentNXView().frame().height(), 300 - 10);
    EXPECT_TRUE(s.list->hasPendingScroll());
    EXPECT_EQ(scrollY(*s.list), 0);

    // Four rows make 460 points, more than the 300 shown. The layout that comes with adding them
    // carries out the waiting request and scrolls to 160.
    s.add(files(3));
    EXPECT_FALSE(s.list->hasPendingScroll());
    EXPECT_EQ(s.list->documentNXView().frame().height(), 460);
    EXPECT_EQ(scrollY(*s.list), 460 - 300);

    s.list->scrollViewToTopOrBottom(true);
    s.list->repostionAllCellViewsWithoutAnimation();
    EXPECT_EQ(scrollY(*s.list), 0);
}

TEST(MediaListLayout, ScrollingToARowBringsItsBottomToTheMiddleUnlessItIsWellInView) {
    ShownList s;
    s.add(files(8));  // 920 points of rows in a list of 300
    struct Case {
        std::int32_t main, child;
        double expectedY;
        bool stillPending;
    };
    // The target is the row's lower edge less half the list height. Row 4 ends at 575, which gives
    // 425; row 0 ends at 115, which would give -35 and becomes 0.
    const Case cases[] = {
        {1, -1, 0, true},   // origin 115 lies in the band 80..220
        {0, -1, 0, false},  // near the top: never a negative position
        {4, -1, 575 - 150, false},
        {0, 0, 0, false},  // no such node: the request is dropped
    };
    for (const auto& c : cases) {
        // Each case starts from the top, because the band that counts as well in view is measured
        // from the current scroll position.
        s.list->contentView()->scrollToPoint({0, 0});
        s.list->scrollViewToNodePath(NXMediaPath::nodePathWithMainIndex_childIndex(c.main, c.child));
        s.list->scrollDocumentView();
        EXPECT_EQ(scrollY(*s.list), c.expectedY) << c.main << "," << c.child;
        EXPECT_EQ(s.list->hasPendingScroll(), c.stillPending) << c.main << "," << c.child;
    }
    // A pending request that stayed is tested again by the next relayout.
    s.list->scrollViewToNodePath(NXMediaPath::nodePathWithMainIndex_childIndex(1, -1));
    // At 600 the row's origin, 115, is far above the visible area and no longer in the band, so
    // the relayout scrolls to 80 and uses up the request.
    s.list->contentView()->scrollToPoint({0, 600});
    s.list->repostionAllCellViewsWithoutAnimation();
    EXPECT_EQ(scrollY(*s.list), 230 - 150);
    EXPECT_FALSE(s.list->hasPendingScroll());

    // A path past the last node asks for the bottom.
    s.list->scrollViewToNodePath(NXMediaPath::nodePathWithMainIndex_childIndex(8, -1));
    EXPECT_EQ(s.list->pendingScrollModel(), 1);
    s.list->scrollDocumentView();
    EXPECT_EQ(scrollY(*s.list), 920 - 300);
}

TEST(MediaListLayout, AWindowResizeEndsTheDocumentAtTheLastVisibleRow) {
    ShownList s;
    NXView& document = s.list->documentNXView();
    s.window->setContentSize({600, 320});
    EXPECT_EQ(document.frame().height(), 300);  // empty: the list's own height

    auto group = groupNode(2);
    s.add({fileNode(), group});
    // The wrong height of 50 shows that the 400 expected next is set by the window resize and is
    // not left over from adding the rows.
    document.setFrameSize({document.frame().width(), 50});
    s.window->setContentSize({600, 340});
    EXPECT_EQ(document.frame().height(), 115 + 115 + 85 + 85);

    group->setHiddenChildren(true);
    // The visible rows now end at 230, less than the list's 300, so the document takes the full
    // list height. The relayout of a short list gives 290 instead.
    s.window->setContentSize({600, 360});
    EXPECT_EQ(document.frame().height(), 300);
    EXPECT_EQ(yOf(group->children()[1]), 315);  // no row moves
}

TEST(MediaListLayout, ASingleDVDRowStaysAtTheTopWhileItsTitlesScroll) {
    ShownList s;
    auto dvd = dvdNode(20);
    s.add({dvd});
    // The document is 115 + 20 * 30 = 715 points high, so 200 can be reached. The disc row's
    // document position follows the scroll offset, while the first title keeps its place.
    s.list->contentView()->scrollToPoint({0, 200});
    EXPECT_EQ(yOf(dvd), 200);
    EXPECT_EQ(yOf(dvd->children()[0]), 115);

    // Turning the pinning off is followed by a relayout, which lays the disc row out at 0 again;
    // the later scroll then leaves it there.
    s.list->documentNXView().setEnableStickCell(false);
    s.list->repostionAllCellViewsWithoutAnimation();
    s.list->contentView()->scrollToPoint({0, 100});
    EXPECT_EQ(yOf(dvd), 0);
}

TEST(MediaListLayout, WheelAndMovedRowsBroadcastTheMouseEvent) {
    ShownList s;
    s.add(files(4));
    NotificationLog wheel(DNNotificationScrollWheel);
    Event scroll = Event::mouseEvent(EventType::ScrollWheel, {20, 100}, 0, 0, s.window.get(), 0);
    scroll.type = EventType::ScrollWheel;
    scroll.deltaY = -40;
    // A delta of -40 moves the content 40 points down the document. Four rows allow up to 160, so
    // nothing is cut off.
    s.list->scrollWheel(scroll);
    EXPECT_EQ(scrollY(*s.list), 40);
    ASSERT_EQ(wheel.seen.size(), 1u);
    EXPECT_EQ(wheel.seen[0].name, "DNNotificationScrollWheel");
    const auto& carried = std::any_cast<const Event&>(wheel.seen[0].userInfo.at(DNScrollWheelEventKey));
    EXPECT_EQ(carried.deltaY, -40);

    // No wheel was turned here, yet the same notification goes out with a made-up left mouse press
    // under the same key. Observers therefore can't take the carried event for a scroll.
    s.list->broadcastCellPositionDidChanged();
    ASSERT_EQ(wheel.seen.size(), 2u);
    const auto& synthetic = std::any_cast<const Event&>(wheel.seen[1].userInfo.at(DNScrollWheelEventKey));
    EXPECT_EQ(synthetic.type, EventType::LeftMouseDown);
    EXPECT_EQ(synthetic.modifierFlags, 0x80120u);
    EXPECT_EQ(synthetic.clickCount, 1);
    EXPECT_EQ(synthetic.window, s.window.get());
}
