#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "Utilities/AreaSelect/DNAreaSelector.h"
#include "platform/graphics/Image.h"

using namespace platform;

namespace {

struct ChangeLog : DNAreaSelectorDelegate {
    std::vector<Rect> seen;
    void onAreaSelectDidChanged(DNAreaSelector* selector) override {
        seen.push_back(selector->selectionArea());
    }
};

// A 400 x 300 selector filling a shown window, so view and window coordinates agree.
struct Stage {
    std::shared_ptr<Window> window = controlstest::showWindow({400, 300});
    std::shared_ptr<DNAreaSelector> selector = std::make_shared<DNAreaSelector>(Rect(0, 0, 400, 300));
    std::shared_ptr<ChangeLog> log = std::make_shared<ChangeLog>();
    Stage() {
        window->contentView()->addSubview(selector);
        selector->setDelegate(log);
        kittest::pump();
    }
};

TEST(AreaSelector, StartsWithAThirdOfItsFrameAtTheLowerLeftAndNineCells) {
    DNAreaSelector selector(Rect(10, 20, 300, 150));
    EXPECT_EQ(selector.selectionArea(), Rect(0, 0, 100, 50));
    EXPECT_TRUE(selector.editabled());
    EXPECT_EQ(selector.lowerLimitSize(), (Size{30, 30}));
    const auto& cells = selector.controlCells();
    ASSERT_EQ(cells.size(), 9u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(cells[static_cast<size_t>(i)]->tag(), i + 1);
    // Handles are 12 x 12 squares 6 in from the edges; the inner cell is the selection itself.
    EXPECT_EQ(cells[0]->frame(), Rect(0, 38, 12, 12));
    EXPECT_EQ(cells[4]->frame(), Rect(88, 19, 12, 12));
    EXPECT_EQ(cells[7]->frame(), Rect(88, 0, 12, 12));
    EXPECT_EQ(cells[8]->frame(), Rect(0, 0, 100, 50));
    EXPECT_NE(dynamic_cast<DNCenterDragCell*>(cells[8].get()), nullptr);
}

TEST(AreaSelector, EachHandleResizesItsOwnEdges) {
    struct Case {
        int tag;
        Rect expected;  // after a step of (+10, +10) from (100, 100, 100, 80)
    };
    const Case cases[] = {
        {1, {110, 100, 90, 90}},  {2, {100, 100, 100, 90}}, {3, {100, 100, 110, 90}},
        {4, {110, 100, 90, 80}},  {5, {100, 100, 110, 80}}, {6, {110, 110, 90, 70}},
        {7, {100, 110, 100, 70}}, {8, {100, 110, 110, 70}}, {9, {110, 110, 100, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        DNAreaSelector selector(Rect(0, 0, 400, 300));
        selector.setSelectionArea(Rect(100, 100, 100, 80));
        selector.refreshDragCellPosition();
        selector.updateAreaSelection({10, 10}, selector.controlCells()[static_cast<size_t>(c.tag - 1)].get());
        EXPECT_EQ(selector.selectionArea(), c.expected);
    }
}

TEST(AreaSelector, DraggingEachHandleThroughTheMouse) {
    // Grab each handle at its centre and pull it 20 outward: the edges it owns follow.
    struct Case {
        Point grab;
        Point to;
        Rect expected;
    };
    const Rect start(100, 100, 120, 90);
    const Case cases[] = {
        {{106, 184}, {86, 204}, {80, 100, 140, 110}},    // top left
        {{160, 184}, {160, 204}, {100, 100, 120, 110}},  // top middle
        {{214, 184}, {234, 204}, {100, 100, 140, 110}},  // top right
        {{106, 145}, {86, 145}, {80, 100, 140, 90}},     // middle left
        {{214, 145}, {234, 145}, {100, 100, 140, 90}},   // middle right
        {{106, 106}, {86, 86}, {80, 80, 140, 110}},      // bottom left
        {{160, 106}, {160, 86}, {100, 80, 120, 110}},    // bottom middle
        {{214, 106}, {234, 86}, {100, 80, 140, 110}},    // bottom right
        {{160, 145}, {180, 165}, {120, 120, 120, 90}},   // inner area
    };
    Stage s;
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.grab));
        s.selector->setSelectionArea(start);
        s.selector->refreshDragCellPosition();
        s.log->seen.clear();
        controlstest::drag(*s.window, c.grab, {c.to});
        EXPECT_EQ(s.selector->selectionArea(), c.expected);
        EXPECT_EQ(s.log->seen.size(), 1u);
    }
}

TEST(AreaSelector, AStepRefusedAtAnEdgeIsNotLostAndThePointerKeepsItsGrip) {
    Stage s;
    s.selector->setSelectionArea(Rect(30, 100, 100, 80));
    s.selector->refreshDragCellPosition();
    // Grab the inner area 50 to the right of its left edge and push past the left edge.
    controlstest::pressAndMove(*s.window, {80, 140}, {{60, 140}, {20, 140}, {5, 140}});
    EXPECT_EQ(s.selector->selectionArea().origin.x, 10);  // the step to -30 was refused where it stood
    // Coming back, the rectangle waits until the pointer is again 50 right of where it can go...
    controlstest::moveHeld(*s.window, {40, 140});
    EXPECT_EQ(s.selector->selectionArea().origin.x, 10);
    controlstest::moveHeld(*s.window, {50, 140});
    EXPECT_EQ(s.selector->selectionArea().origin.x, 0);
    controlstest::moveHeld(*s.window, {90, 150});
    // ...and from then on the grab point stays under the pointer.
    EXPECT_EQ(s.selector->selectionArea().origin, (Point{40, 110}));
    kittest::release(*s.window, {90, 150});
}

TEST(AreaSelector, ADiagonalDragIntoACornerSlidesAlongTheFreeEdge) {
    Stage s;
    s.selector->setSelectionArea(Rect(20, 100, 100, 80));
    s.selector->refreshDragCellPosition();
    controlstest::drag(*s.window, {70, 140}, {{40, 120}, {10, 100}});
    // x would go below 0 on the second step and stays; y moves on.
    EXPECT_EQ(s.selector->selectionArea(), Rect(20, 60, 100, 80));
}

TEST(AreaSelector, TheLowerLimitStopsAHandleWhileTheOtherAxisFollows) {
    Stage s;
    s.selector->setSelectionArea(Rect(100, 100, 40, 80));
    s.selector->refreshDragCellPosition();
    // Bottom-right handle centre (134, 106): left by 20 would make the width 20 < 30.
    controlstest::drag(*s.window, {134, 106}, {{114, 96}});
    EXPECT_EQ(s.selector->selectionArea(), Rect(100, 90, 40, 90));
}

TEST(AreaSelector, ARectangleBelowTheLimitRefusesHorizontalStepsOnly) {
    DNAreaSelector selector(Rect(0, 0, 400, 300));
    selector.setSelectionArea(Rect(100, 100, 20, 80));
    selector.refreshDragCellPosition();
    DNDragCell* inner = selector.controlCells()[8].get();
    selector.updateAreaSelection({15, 0}, inner);
    EXPECT_EQ(selector.selectionArea(), Rect(100, 100, 20, 80));
    selector.updateAreaSelection({15, 12}, inner);
    EXPECT_EQ(selector.selectionArea(), Rect(100, 112, 20, 80));
}

TEST(AreaSelector, PressesThatFindNoCellOrAreNotAllowedDoNothing) {
    Stage s;
    s.selector->setSelectionArea(Rect(100, 100, 100, 80));
    s.selector->refreshDragCellPosition();
    controlstest::drag(*s.window, {300, 250}, {{320, 260}});
    EXPECT_EQ(s.selector->selectionArea(), Rect(100, 100, 100, 80));

    s.selector->setEditabled(false);
    controlstest::drag(*s.window, {150, 140}, {{170, 160}});
    EXPECT_EQ(s.selector->selectionArea(), Rect(100, 100, 100, 80));
    EXPECT_TRUE(s.log->seen.empty());
    // Not editable: only the outline and the shading are drawn.
    auto drawn = controlstest::record(*s.selector);
    EXPECT_EQ(drawn->records(DrawingRecord::Kind::Stroke).size(), 1u);
    EXPECT_EQ(drawn->records(DrawingRecord::Kind::Fill).size(), 1u);
    s.selector->setEditabled(true);
    drawn = controlstest::record(*s.selector);
    EXPECT_EQ(drawn->records(DrawingRecord::Kind::Fill).size(), 9u);  // eight handles and the shading
}

TEST(AreaSelector, AHandleOverlappingTheInnerAreaTakesThePress) {
    DNAreaSelector selector(Rect(0, 0, 400, 300));
    selector.setSelectionArea(Rect(100, 100, 100, 80));
    selector.refreshDragCellPosition();
    EXPECT_EQ(selector.hitCellTest({102, 102})->tag(), 6);
    EXPECT_EQ(selector.hitCellTest({150, 140})->tag(), 9);
    EXPECT_EQ(selector.hitCellTest({99, 140}), nullptr);
}

TEST(AreaSelector, ShadesOutsideTheSelectionAndShowsHandlesAndCursors) {
    Stage s;
    s.selector->setSelectionArea(Rect(100, 100, 100, 80));
    s.selector->refreshDragCellPosition();
    const Image picture = s.selector->imageOfView();
    const Color outside = picture.colorAtPoint({50, 50});
    EXPECT_NEAR(outside.alpha, 0.8, 0.02);
    EXPECT_NEAR(outside.red, 0.25, 0.02);
    EXPECT_EQ(picture.colorAtPoint({150, 140}).alpha, 0);
    EXPECT_TRUE(picture.colorAtPoint({106, 106}).isClose(Color::whiteColor(), 0.02));  // a handle

    s.selector->resetCursorRects();
    const auto& rects = s.selector->cursorRects();
    ASSERT_EQ(rects.size(), 9u);
    EXPECT_EQ(rects[1].cursor, Cursor::resizeUpDownCursor());
    EXPECT_EQ(rects[3].cursor, Cursor::resizeLeftRightCursor());
    EXPECT_EQ(rects[0].cursor, rects[7].cursor);
    EXPECT_EQ(rects[2].cursor, rects[5].cursor);
    EXPECT_EQ(rects[0].cursor.kind(), Cursor::Kind::Custom);  // the program's own diagonal pictures
    EXPECT_EQ(rects[8].cursor, Cursor::openHandCursor());
    EXPECT_EQ(s.selector->controlCells()[8]->cursorForMouseDown(), Cursor::closedHandCursor());
}

}  // namespace
