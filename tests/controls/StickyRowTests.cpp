/*
 * Checks tables and an outline that pin the current section's row as a header at the top of the
 * visible area. The delegates say which rows head sections; from that and the scroll position come
 * the previous and next sticky rows, and from those the header's place, image and enabled state.
 * The header is a button showing a picture of the row, placed in the table's coordinates, where y
 * grows downwards. The scrollTo helper updates it by hand, while the test that counts drawings
 * also leaves a scroll to the event loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <QTest>

#include "ControlsTestSupport.h"
#include "controls/NXIPhoneTableView.h"
#include "controls/NXStickyRowOutlineView.h"
#include "controls/NXStickyRowTableView.h"
#include "platform/kit/ScrollView.h"

using namespace platform;
using controls::TableView;

namespace {

// Twenty rows; rows 0, 5 and 10 head their sections.
struct Sections : controls::TableViewDataSource, controls::TableViewDelegate {
    std::set<int> groups{0, 5, 10};
    bool answers = true;
    int numberOfRowsInTableView(TableView&) override { return 20; }
    std::string objectValue(TableView&, const controls::TableColumn&, int row) override {
        return (groups.count(row) ? "Section " : "Row ") + std::to_string(row);
    }
    std::optional<bool> tableView_isGroupRow(TableView&, int row) override {
        // No answer differs from a no: it stands for a delegate that leaves the question open.
        if (!answers) return std::nullopt;
        return groups.count(row) != 0;
    }
};

template <class Table>
struct Scrolled {
    // Window and scroll view are both 100 high and the rows are 20, so five rows fit, and rows 5
    // and 10 start at y = 100 and y = 200.
    std::shared_ptr<Window> window = controlstest::showWindow({200, 100});
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect(0, 0, 200, 100));
    std::shared_ptr<Table> table = std::make_shared<Table>(Rect(0, 0, 200, 400));
    std::shared_ptr<Sections> sections = std::make_shared<Sections>();
    Scrolled() {
        table->addTableColumn({"name", 200});
        table->setDataSource(sections);
        table->setDelegate(sections);
        scroll->setDocumentView(table);
        window->contentView()->addSubview(scroll);
        table->reloadData();
        kittest::pump();
    }
    void scrollTo(double y) {
        scroll->contentView()->scrollToPoint({0, y});
        // Called directly so the header is up to date at once, without waiting for a drawing pass.
        table->drawStickyRowHeader();
    }
    Button* header() { return table->stickyRowHeaderView(); }
};

TEST(StickyRows, TheHeaderPinsTheSectionRowAndIsPushedOutByTheNext) {
    Scrolled<NXStickyRowTableView> s;
    struct Case {
        double scrollY;
        int previous, next;
        Rect header;
        bool enabled;
    };
    const Case cases[] = {
        {100, 5, 10, {0, 100, 200, 20}, false},  // on its own row, not yet faded in
        {112, 5, 10, {0, 112, 200, 20}, false},  // 12 of 25: f = 0.48
        {113, 5, 10, {0, 113, 200, 20}, true},   // f = 0.52
        {170, 5, 10, {0, 170, 200, 20}, true},
        {185, 5, 10, {0, 180, 200, 20}, true},  // the next section pushes it up
        {199, 5, 10, {0, 180, 200, 20}, true},
        {200, 10, -1, {0, 200, 200, 20}, false},
    };
    // Row 5 stays the previous row until row 10 reaches the top at 200. The header may not overlap
    // row 10, so it stops at 200 - 20 = 180. It is enabled once the fade, (scrollY - 100) / 25, is
    // past one half, and at 200 the fade starts over for row 10.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scrollY);
        s.scrollTo(c.scrollY);
        EXPECT_EQ(s.table->previousStickyRow(), c.previous);
        EXPECT_EQ(s.table->nextStickyRow(), c.next);
        EXPECT_EQ(s.table->stickyRowHeaderRect(), c.header);
        EXPECT_EQ(s.header()->frame(), c.header);
        EXPECT_EQ(s.header()->isEnabled(), c.enabled);
        EXPECT_EQ(s.header()->tag(), TableView::kStickyRowHeaderTag);
    }
    EXPECT_EQ(s.table->viewWithTag(TableView::kStickyRowHeaderTag), s.header());
}

TEST(StickyRows, TheHeaderFadesInAndAClickBringsItsRowBack) {
    Scrolled<NXStickyRowTableView> s;
    s.scrollTo(100);
    ASSERT_TRUE(s.header()->image().isValid());
    // At the row's own place the fade is 0; by 150, twice the 25 points it needs, it is complete.
    // Full strength is about 0.9 and not 1.
    EXPECT_EQ(s.header()->image().colorAtPoint({100, 10}).alpha, 0);
    s.scrollTo(150);
    EXPECT_NEAR(s.header()->image().colorAtPoint({100, 10}).alpha, 0.9, 0.02);
    EXPECT_EQ(s.header()->image().size(), (Size{200, 20}));

    // Window y points up, so 90 is 10 below the top, the middle of the 20-point header. The click
    // scrolls back until row 5 starts the visible area.
    kittest::click(*s.window, {100, 90});  // on the header at the top of the visible area
    EXPECT_EQ(s.table->visibleRect().minY(), 100);
}

TEST(StickyRows, WithoutAnswersNoRowIsStickyAndNoHeaderShows) {
    Scrolled<NXStickyRowTableView> s;
    s.sections->answers = false;
    s.scrollTo(150);
    EXPECT_EQ(s.table->previousStickyRow(), -1);
    EXPECT_EQ(s.header()->frame(), Rect());
}

TEST(StickyRows, ASelectedSectionRowIsPaintedUnselectedAndStaysSelected) {
    Scrolled<NXStickyRowTableView> s;
    // Row 5 is both selected and pinned here. Painting the header must leave the selection as it
    // was, or scrolling would change what the user chose.
    s.table->selectRowIndexes({5, 7}, false);
    s.scrollTo(150);
    EXPECT_EQ(s.table->selectedRowIndexes(), (std::set<int>{5, 7}));
    const Color c = s.header()->image().colorAtPoint({150, 10});
    EXPECT_GT(c.red, 0.8 * c.alpha);  // the pale section colour, not the blue of a selection
}

TEST(StickyRows, TheGroupLookIsDrawnOnceAndPinnedOpaque) {
    Scrolled<NXIPhoneTableView> s;
    // A transition of 0 means no fade, so the header is at full strength even at scroll 100, where
    // the plain sticky table shows nothing.
    EXPECT_EQ(s.table->stickyRowHeaderTransition(), 0u);
    EXPECT_TRUE(s.table->isGroupAtRowIndex(5));
    EXPECT_FALSE(s.table->isGroupAtRowIndex(6));
    s.scrollTo(100);
    // The header shows its row at full strength from the start.
    EXPECT_NEAR(s.header()->image().colorAtPoint({100, 10}).alpha, 0.9, 0.02);

    // Under the header the row itself paints only the table's background.
    s.scrollTo(105);
    RecordingGraphicsContext covered(true);
    // The header lies at 105 to 125 over the row at 100 to 120. At 0.9 it is not quite opaque, so
    // text painted beneath it would show through.
    s.table->drawRow(covered, 5, s.table->rectOfRow(5));
    EXPECT_TRUE(covered.records(DrawingRecord::Kind::Text).empty());
    EXPECT_TRUE(covered.records(DrawingRecord::Kind::LinearGradient).empty());
    // A group row clear of the header gets the band, the white text and two rules.
    RecordingGraphicsContext band(true);
    s.table->drawRow(band, 10, s.table->rectOfRow(10));
    ASSERT_EQ(band.records(DrawingRecord::Kind::LinearGradient).size(), 1u);
    const auto texts = band.records(DrawingRecord::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Section 10");
    EXPECT_EQ(texts[0].color, Color::whiteColor());
    ASSERT_TRUE(texts[0].shadow.has_value());
    EXPECT_EQ(band.records(DrawingRecord::Kind::Stroke).size(), 2u);
}

// Counts its drawings.
class CountingTable : public NXIPhoneTableView {
public:
    using NXIPhoneTableView::NXIPhoneTableView;
    int drawings = 0;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override {
        ++drawings;
        NXIPhoneTableView::drawRect(context, dirtyRect);
    }
};

// Waits until the table has gone a tenth of a second without drawing; false if it never stops.
bool stopsDrawing(const CountingTable& table) {
    for (int tries = 0; tries < 30; ++tries) {
        const int before = table.drawings;
        // qWait keeps the event loop running, so pending drawings happen during the wait. Thirty
        // tries bound the test at about three seconds if the table never rests.
        QTest::qWait(100);
        if (table.drawings == before) return true;
    }
    return false;
}

TEST(StickyRows, APinnedHeaderDoesNotKeepTheTableDrawing) {
    Scrolled<CountingTable> s;
    s.scrollTo(130);
    // If updating the header while drawing asked for yet another drawing, the count would never
    // settle.
    ASSERT_TRUE(stopsDrawing(*s.table));
    const int settled = s.table->drawings;
    EXPECT_GT(settled, 0);
    // Scrolling on redraws it again, and then it rests once more.
    s.scroll->contentView()->scrollToPoint({0, 150});
    // That scroll went around scrollTo, so the new drawing has to come from the scrolling itself.
    ASSERT_TRUE(stopsDrawing(*s.table));
    EXPECT_GT(s.table->drawings, settled);
}

// Two groups of three items each.
struct Tree : controls::OutlineViewDataSource, controls::OutlineViewDelegate {
    struct Item : Object {
        std::string name;
        std::vector<std::shared_ptr<Item>> children;
    };
    std::vector<std::shared_ptr<Item>> roots;
    Tree() {
        for (int g = 0; g < 2; ++g) {
            auto group = std::make_shared<Item>();
            group->name = "Group " + std::to_string(g);
            for (int i = 0; i < 3; ++i) {
                auto leaf = std::make_shared<Item>();
                leaf->name = "Item " + std::to_string(i);
                group->children.push_back(leaf);
            }
            roots.push_back(group);
        }
    }
    int numberOfChildrenOfItem(controls::OutlineView&, const ObjectPtr& item) override {
        // A null item stands for the invisible root, whose children are the two groups.
        return item ? static_cast<int>(std::static_pointer_cast<Item>(item)->children.size())
                    : static_cast<int>(roots.size());
    }
    ObjectPtr child(controls::OutlineView&, int index, const ObjectPtr& item) override {
        return item ? std::static_pointer_cast<Item>(item)->children[static_cast<size_t>(index)]
                    : roots[static_cast<size_t>(index)];
    }
    std::string objectValue(controls::OutlineView&, const controls::TableColumn&,
                            const ObjectPtr& item) override {
        return std::static_pointer_cast<Item>(item)->name;
    }
    std::optional<bool> outlineView_isGroupItem(controls::OutlineView& outline,
                                                const ObjectPtr& item) override {
        (void)outline;
        return std::find(roots.begin(), roots.end(), item) != roots.end();
    }
};

TEST(StickyRows, AnOutlinePinsItsGroupItems) {
    auto window = controlstest::showWindow({200, 60});
    auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 200, 60));
    auto outline = std::make_shared<NXStickyRowOutlineView>(Rect(0, 0, 200, 200));
    auto tree = std::make_shared<Tree>();
    outline->addTableColumn({"name", 200});
    outline->setOutlineDataSource(tree);
    outline->setOutlineDelegate(tree);
    scroll->setDocumentView(outline);
    window->contentView()->addSubview(scroll);
    outline->reloadData();
    // Two groups and six items make 8 rows with no call to expand anything, so reloading leaves
    // the groups open. Row 4 is the second group, after row 0 and its three items.
    EXPECT_EQ(outline->numberOfRows(), 8);
    EXPECT_EQ(outline->levelForRow(1), 1);
    EXPECT_EQ(outline->stringValueAt(0, 4), "Group 1");
    EXPECT_GT(outline->frameOfCellAtColumn(0, 1).minX(), outline->frameOfCellAtColumn(0, 0).minX());
    // The sticky rows are right straight after the scrolling, with no call to update the header.
    scroll->contentView()->scrollToPoint({0, 50});
    EXPECT_EQ(outline->previousStickyRow(), 0);
    EXPECT_EQ(outline->nextStickyRow(), 4);
    scroll->contentView()->scrollToPoint({0, 90});
    EXPECT_EQ(outline->previousStickyRow(), 4);
}

}  // namespace
