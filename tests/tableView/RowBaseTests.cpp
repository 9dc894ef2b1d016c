/*
 * Checks what a row does whatever it shows: its geometry and hover area, redraw requests, paths,
 * clicks, hover tracking, and the helpers that build trim text and menu items. Some tests call a
 * lone RecordingCell directly. Others put file nodes into a ShownList and send mouse events to its
 * window, so that window, list and row act together. Scroll-wheel cases go through the default
 * NotificationCenter instead. Results are read from what the rows record (display requests, double
 * clicks, hover reports), from their state, and from a NotificationLog of selection changes.
 */
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "MediaListTestSupport.h"
#include "platform/foundation/Exception.h"
#include "platform/kit/TrackingArea.h"

using namespace platform;
using namespace medialisttest;

namespace {

// Window base coordinates of a point inside the top-level row at `index` of a list of 115-point
// rows that fills the window's 300-point height from the bottom.
Point insideRow(int index) {
    // Y grows upward, so the first row is the topmost. The points are at y 250, 135 and 20 for
    // rows 0, 1 and 2. Row 2 reaches from -45 to 70 and is cut off by the window's lower edge, but
    // 50 points below its top is still inside the window.
    return {50, 300 - 115.0 * index - 50};
}

// The colour of the character at a byte offset of the text.
Color colourAt(const AttributedString& text, size_t offset) {
    // Runs follow one another, so subtracting the length of each passed run turns the offset into
    // one within the next. An offset past the end gives clear, which no case expects.
    for (const auto& run : text.runs()) {
        if (offset < run.text.size()) return run.attributes.foregroundColor;
        offset -= run.text.size();
    }
    return Color::clear();
}

void postScrollWheel(std::map<std::string, std::any> userInfo) {
    NotificationCenter::defaultCenter().post(DNNotificationScrollWheel, nullptr, {}, std::move(userInfo));
}

}  // namespace

TEST(RowBase, ANewRowIsUnsetAndWidthSizableWithOneHoverArea) {
    // The factory's default frame and state are what the list relies on before it lays the row
    // out.
    auto cell = DNCell::cellNormal<RecordingCell>();
    EXPECT_EQ(cell->frame(), Rect(0, 0, 600, 115));
    EXPECT_EQ(cell->state(), DNCellStateUnset);
    EXPECT_EQ(cell->type(), 0);
    EXPECT_EQ(cell->autoresizingMask(), static_cast<unsigned>(ViewWidthSizable));
    EXPECT_TRUE(cell->isOpaque());

    cell->setFrameSize({585, 81});
    // Resizing must replace the hover area rather than add a second one, or a row would report one
    // pointer movement several times.
    ASSERT_EQ(cell->trackingAreas().size(), 1u);
    EXPECT_EQ(cell->trackingAreas()[0]->rect(), Rect(0, 0, 585, 81));
    EXPECT_EQ(cell->trackingAreas()[0]->options(), 129u);
    EXPECT_EQ(cell->trackingAreas()[0]->owner(), cell.get());
    // The area is in the row's own coordinates: the frame's origin of (0, 40) does not appear in
    // it, only the new size.
    cell->setFrame(Rect(0, 40, 300, 30));
    ASSERT_EQ(cell->trackingAreas().size(), 1u);
    EXPECT_EQ(cell->trackingAreas()[0]->rect(), Rect(0, 0, 300, 30));
}

TEST(RowBase, StateAndFocusRedrawOnlyWhenTheyChange) {
    RecordingCell cell(Rect(0, 0, 600, 115));
    // The expected number is the running total after the step, not the step's own share: a
    // repeated change leaves it where it was.
    struct Step {
        std::function<void()> change;
        int expectedRequests;
    };
    const Step steps[] = {
        {[&] { cell.setState(DNCellStateSelected); }, 1},
        {[&] { cell.setState(DNCellStateSelected); }, 1},
        {[&] { cell.setViewCellUnselect(); }, 2},
        {[&] { cell.setViewCellUnselect(); }, 2},
        {[&] { cell.setIsFocused(false); }, 2},
        {[&] { cell.setIsFocused(true); }, 3},
        {[&] { cell.setIsFocused(true); }, 3},
    };
    // Counting starts here, so requests made while the row was created do not matter.
    cell.displayRequests = 0;
    int i = 0;
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(cell.displayRequests, step.expectedRequests) << "step " << i++;
    }
}

TEST(RowBase, PathsComeFromTheOrdersTheListGave) {
    RecordingCell cell(Rect(0, 0, 600, 115));
    // A child order of -1 marks a top-level row, whose father path equals its own path. Once the
    // child order is 2, the own path is (3, 2) and the father path stays (3, -1).
    cell.setMainOrder_ChildOrder(3, -1);
    EXPECT_EQ(cell.nodePath()->mainIndex(), 3);
    EXPECT_EQ(cell.nodePath()->childIndex(), -1);
    EXPECT_EQ(cell.fatherNodePath()->mainIndex(), cell.nodePath()->mainIndex());
    EXPECT_EQ(cell.fatherNodePath()->childIndex(), cell.nodePath()->childIndex());
    cell.setChildOrder(2);
    EXPECT_EQ(cell.nodePath()->childIndex(), 2);
    EXPECT_EQ(cell.fatherNodePath()->childIndex(), -1);
    EXPECT_EQ(cell.fatherNodePath()->mainIndex(), 3);
}

TEST(RowBase, TheBaseOffersNoContextMenu) {
    RecordingCell cell(Rect(0, 0, 600, 115));
    // Returning normally reaches FAIL(), so the test passes only if the call raises the named
    // exception with this very reason.
    try {
        cell.createCellMenu();
        FAIL() << "no assertion";
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), InternalInconsistencyException);
        EXPECT_EQ(e.reason(), "请帮我弄个右键菜单");
    }
}

TEST(RowBase, ClicksSelectPlainlyOrAppendWithShiftOrCtrl) {
    ShownList s;
    auto nodes = NXMediaTableView::NodeArray{fileNode(), fileNode(), fileNode()};
    s.add(nodes);
    // The log is made after the nodes are added, so that posts from filling the list are not
    // counted.
    NotificationLog posts(NXMediaTableViewSelectionDidChangedNotification);
    const auto selectedNodes = [&] { return s.list->viewSelectedNodes(); };

    kittest::click(*s.window, insideRow(0));
    EXPECT_EQ(selectedNodes(), (NXMediaTableView::NodeArray{nodes[0]}));
    // Both modifiers keep what is selected: Shift adds row 1 to row 0, then Ctrl adds row 2, which
    // gives all three nodes in list order.
    kittest::click(*s.window, insideRow(1), Qt::ShiftModifier);
    kittest::click(*s.window, insideRow(2), Qt::ControlModifier);
    EXPECT_EQ(selectedNodes(), nodes);
    // A plain click on a row that is already part of a larger selection still reduces the
    // selection to that row, and so makes the fourth post.
    kittest::click(*s.window, insideRow(1));
    EXPECT_EQ(selectedNodes(), (NXMediaTableView::NodeArray{nodes[1]}));
    EXPECT_EQ(posts.seen.size(), 4u);
}

TEST(RowBase, ADoubleClickSelectsOnceThenAsksTheRowAndATripleClickAsksTwice) {
    ShownList s;
    auto nodes = NXMediaTableView::NodeArray{fileNode(), fileNode()};
    s.add(nodes);
    NotificationLog posts(NXMediaTableViewSelectionDidChangedNotification);
    auto row = cellOf(nodes[1]);

    kittest::doubleClick(*s.window, insideRow(1));
    EXPECT_EQ(row->doubleClicks, 1);
    // The first click of the pair selects and posts; the second goes to the row and leaves the
    // selection alone.
    EXPECT_EQ(posts.seen.size(), 1u);
    EXPECT_EQ(row->state(), DNCellStateSelected);

    row->doubleClicks = 0;
    // The click count is set by hand. Count 1 selects row 0 and makes the second post; counts 2
    // and 3 each ask the row, hence two double clicks and no further post.
    for (int count = 1; count <= 3; ++count) {
        s.window->sendEvent(
            Event::mouseEvent(EventType::LeftMouseDown, insideRow(0), 0, 0, s.window.get(), count));
        s.window->sendEvent(
            Event::mouseEvent(EventType::LeftMouseUp, insideRow(0), 0, 0, s.window.get(), count));
    }
    EXPECT_EQ(cellOf(nodes[0])->doubleClicks, 2);
    EXPECT_EQ(posts.seen.size(), 2u);
}

TEST(RowBase, TheHoverRetestFollowsThePointerAcrossRowEdges) {
    ShownList s;
    auto nodes = NXMediaTableView::NodeArray{fileNode(), fileNode(), fileNode()};
    s.add(nodes);
    const auto reports = [&](int i) { return cellOf(nodes[i])->hoverReports; };
    using Reports = std::vector<std::pair<bool, bool>>;

    // A notification without an event under DNScrollWheelEventKey has no pointer position to test,
    // so the rows must stay silent.
    postScrollWheel({});
    postScrollWheel({{"another key", 1}});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(reports(i).empty());

    // The border between rows 0 and 1: the lower edge of row 0 is inside it, the upper edge of
    // row 1 is not.
    postScrollWheel({{DNScrollWheelEventKey,
                      Event::mouseEvent(EventType::LeftMouseDown, {50, 185}, 0, 0, s.window.get(), 1)}});
    // The first value of a report tells whether the pointer is inside, the second whether a mouse
    // event came with it; a retest has none. Y 185 is 300 - 115, the shared edge. Row 1 reports
    // too, although the pointer was never in it.
    EXPECT_EQ(reports(0), (Reports{{true, false}}));
    EXPECT_EQ(reports(1), (Reports{{false, false}}));
    EXPECT_TRUE(cellOf(nodes[0])->isFocused());

    // Rows moved under the pointer: the first row is left, the second entered.
    std::swap((*s.nodes)[0], (*s.nodes)[1]);
    // Swapping the nodes does not move their views. Placing them without animation puts the frames
    // at their final positions before the next retest reads them.
    s.list->repostionAllCellViewsWithoutAnimation();
    postScrollWheel({{DNScrollWheelEventKey,
                      Event::mouseEvent(EventType::LeftMouseDown, insideRow(0), 0, 0, s.window.get(), 1)}});
    // The local array keeps its order, so nodes[1] is now the node at the top, under the pointer.
    EXPECT_FALSE(cellOf(nodes[0])->isFocused());
    EXPECT_TRUE(cellOf(nodes[1])->isFocused());
    EXPECT_EQ(reports(0).back(), std::make_pair(false, false));
    EXPECT_EQ(reports(1).back(), std::make_pair(true, false));
}

TEST(RowBase, ThePointerEnteringARowReportsWithItsEvent) {
    ShownList s;
    auto nodes = NXMediaTableView::NodeArray{fileNode(), fileNode()};
    s.add(nodes);
    // The lower row comes first, so that the second move leaves it and enters the upper one.
    for (int row : {1, 0})
        s.window->sendEvent(
            Event::mouseEvent(EventType::MouseMoved, insideRow(row), 0, 0, s.window.get(), 0));
    auto second = cellOf(nodes[1])->hoverReports;
    // One report for entering and one for leaving are the minimum. The last must be the leaving
    // one, with its event.
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(second.back(), std::make_pair(false, true));
    EXPECT_TRUE(cellOf(nodes[0])->isFocused());
    EXPECT_FALSE(cellOf(nodes[1])->isFocused());
}

TEST(RowBase, TrimTextColoursTheTimesThatCutSomethingOff) {
    const Color red = Color::rgb(0.75, 0, 0, 0.5);
    // A start above zero and an end before the duration are red, since they cut something off; a
    // time at its limit stays black. Times are in seconds.
    struct Case {
        int start, end, duration;
        std::string text;
        Color first, second;
    };
    // In the last case 3600 seconds give 01:00:00, which is red. 360000 seconds are 100 hours, so
    // the hours widen to three digits, and the end equals the duration and stays black.
    const Case cases[] = {
        {0, 100, 100, "00:00:00 - 00:01:40", Color::black(), Color::black()},
        {5, 90, 100, "00:00:05 - 00:01:30", red, red},
        {0, 90, 100, "00:00:00 - 00:01:30", Color::black(), red},
        {3600, 360000, 360000, "01:00:00 - 100:00:00", red, Color::black()},
    };
    for (const auto& c : cases) {
        const auto text = DNTrimRangeAttributedString(c.start, c.end, c.duration);
        EXPECT_EQ(text.string(), c.text);
        // The first and last characters of both times are probed, to catch a colour range that is
        // one off. With the separator at 8 these are offsets 0, 7, 11 and the final one; offset 9
        // is the dash, which is black throughout.
        const size_t separator = c.text.find(" - ");
        EXPECT_EQ(colourAt(text, 0), c.first) << c.text;
        EXPECT_EQ(colourAt(text, separator - 1), c.first) << c.text;
        EXPECT_EQ(colourAt(text, separator + 1), Color::black()) << c.text;
        EXPECT_EQ(colourAt(text, separator + 3), c.second) << c.text;
        EXPECT_EQ(colourAt(text, c.text.size() - 1), c.second) << c.text;
    }
}

TEST(RowBase, MenuItemsCarryTitleAndActionWithoutKeyEquivalent) {
    // The shared number serves as the item's target and as the action's counter, so one performed
    // action takes it from 0 to 1.
    auto target = std::make_shared<int>(0);
    auto item = DNCellMenuItem("Remove", target, [target](MenuItem*) { ++*target; });
    EXPECT_EQ(item->title(), "Remove");
    EXPECT_EQ(item->keyEquivalent(), "");
    EXPECT_TRUE(item->performAction());
    EXPECT_EQ(*target, 1);
}
