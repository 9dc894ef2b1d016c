/*
 * Checks the scrolling strip of profile cells: stacking on reload, selection from code and by
 * click, and scrolling. A small delegate supplies the cells and records which selections it hears
 * of, while the fixture puts the strip in a shown window so that clicks take the real path.
 * Positions in the strip's document count down from its top, 80 points a cell, whereas window
 * heights count up.
 */
#include <gtest/gtest.h>

#include <memory>

#include "KitTestSupport.h"
#include "panels/NXDetailProfileScrollView.h"

using namespace platform;

namespace {

// Makes `count` general cells and writes down the selections it is told of.
struct StripSource : NXProfileViewDelegate {
    // Read anew on each reload, so a test changes it and then calls reloadData().
    int count = 0;
    std::vector<int> told;
    int profilesCounts() override { return count; }
    // Each call makes a new cell at the origin; the strip gives it its place in the stack.
    std::shared_ptr<NXProfilePreviewCell> dataCellForIndex(int index) override {
        auto cell = std::make_shared<NXProfilePreviewCell>(Rect(0, 0, 460, 80));
        cell->setIndex(index);
        cell->setProfileTitle("Profile " + std::to_string(index));
        return cell;
    }
    void dataCellSelectedAtIndex(int index) override { told.push_back(index); }
};

// A strip 460 x 300 filling a shown window, so that window and strip coordinates agree.
struct Strip {
    std::shared_ptr<Window> window = kittest::showWindow(Rect(60, 60, 460, 300));
    std::shared_ptr<NXDetailProfileScrollView> strip =
        std::make_shared<NXDetailProfileScrollView>(Rect(0, 0, 460, 300));
    std::shared_ptr<StripSource> source = std::make_shared<StripSource>();
    explicit Strip(int cells) {
        window->contentView()->addSubview(strip);
        strip->setDelegate(source);
        // The count has to be set before reloadData(), which asks the delegate for it; otherwise
        // the strip would come up empty.
        source->count = cells;
        strip->reloadData();
    }
    // A click `fromTop` points below the strip's top edge.
    void clickAt(double fromTop) { kittest::click(*window, {100, 300 - fromTop}); }
    // Asks each cell for its own flag instead of trusting selectedCellIndex(), so a cell that
    // wrongly stayed selected would show up as a second entry.
    std::vector<int> selectedCells() const {
        std::vector<int> selected;
        for (const auto& cell : strip->dataCells()) {
            if (cell->isSelected()) selected.push_back(cell->index());
        }
        return selected;
    }
    double scrolledTo() const { return strip->documentVisibleRect().origin.y; }
};

TEST(NXDetailProfileScrollView, ReloadStacksTheCellsFromTheTopAndSelectsNone) {
    struct Case {
        int cells;
        double documentHeight;
    };
    // Fewer cells than fit: the strip's height less 5; more: 80 per cell less 5.
    for (const Case& c : {Case{0, 295}, Case{2, 295}, Case{6, 475}}) {
        Strip f(c.cells);
        SCOPED_TRACE(c.cells);
        EXPECT_EQ(f.strip->documentView()->frame().size.height, c.documentHeight);
        ASSERT_EQ(f.strip->dataCells().size(), static_cast<size_t>(c.cells));
        for (int i = 0; i < c.cells; ++i) {
            // Cell 2, for example, starts 160 points below the top of the document.
            EXPECT_EQ(f.strip->dataCells()[i]->frame(), Rect(0, 80.0 * i, 460, 80));
            EXPECT_EQ(f.strip->dataCells()[i]->superview(), f.strip->documentView().get());
        }
        EXPECT_EQ(f.strip->selectedCellIndex(), -1);
        EXPECT_EQ(f.scrolledTo(), 0);
    }
}

TEST(NXDetailProfileScrollView, ReloadReplacesTheCellsAndWithoutDelegateEmptiesTheStrip) {
    Strip f(3);
    f.strip->selectCellAtIndex(1);
    // A copy of the list, which keeps the old cells alive so that their superview can still be
    // asked after the reload has replaced them.
    const auto old = f.strip->dataCells();
    f.source->count = 2;
    f.strip->reloadData();
    EXPECT_EQ(f.strip->dataCells().size(), 2u);
    EXPECT_EQ(f.strip->selectedCellIndex(), -1);
    for (const auto& cell : old) EXPECT_EQ(cell->superview(), nullptr);
    EXPECT_EQ(f.strip->documentView()->subviews().size(), 2u);

    f.strip->setDelegate({});
    f.strip->reloadData();
    EXPECT_TRUE(f.strip->dataCells().empty());
    EXPECT_TRUE(f.strip->documentView()->subviews().empty());
}

TEST(NXDetailProfileScrollView, SelectingFromCodeTellsTheDelegateAndScrollsThere) {
    Strip f(6);
    // Valid indexes run from 0 to 5. The others are ignored: no call to the delegate and no
    // selection.
    for (int outside : {-1, 6, 40}) f.strip->selectCellAtIndex(outside);
    EXPECT_TRUE(f.source->told.empty());
    EXPECT_EQ(f.strip->selectedCellIndex(), -1);

    f.strip->selectCellAtIndex(4);
    EXPECT_EQ(f.source->told, std::vector<int>{4});
    EXPECT_EQ(f.selectedCells(), std::vector<int>{4});
    EXPECT_EQ(f.strip->selectedCellIndex(), 4);
    // Cell 4 starts at 320, but a document of 475 in a strip of 300 scrolls no further than 175.
    EXPECT_EQ(f.scrolledTo(), 475 - 300);  // as far as the document goes
    f.strip->scroll2Index(1);
    // Cell 1 starts at 80, within that limit, so it comes right to the top.
    EXPECT_EQ(f.scrolledTo(), 80);

    f.strip->reset();
    EXPECT_EQ(f.strip->selectedCellIndex(), -1);
}

TEST(NXDetailProfileScrollView, ClickSelectsTheCellUnderItOnly) {
    Strip f(3);
    // 100 points down falls in the second cell, which covers 80 to 160.
    f.clickAt(100);  // in the second cell's title
    EXPECT_EQ(f.source->told, std::vector<int>{1});
    EXPECT_EQ(f.selectedCells(), std::vector<int>{1});

    // A click on the cell that is already selected does not tell the delegate again.
    f.clickAt(130);  // the selected cell again
    // Three cells end at 240, so 250 hits none, and the selection stays as it was.
    f.clickAt(250);  // below the last cell
    EXPECT_EQ(f.source->told, std::vector<int>{1});
    EXPECT_EQ(f.selectedCells(), std::vector<int>{1});

    f.clickAt(10);
    EXPECT_EQ(f.source->told, (std::vector<int>{1, 0}));
    EXPECT_EQ(f.selectedCells(), std::vector<int>{0});
    EXPECT_EQ(f.scrolledTo(), 0);  // a click does not scroll
}

TEST(NXDetailProfileScrollView, ClickCountsFromTheScrolledPosition) {
    Strip f(6);
    // Cell 2 starts at 160, below the limit of 175, so it can really reach the top. A click 10
    // points down then lies at 170 in the document.
    f.strip->scroll2Index(2);  // the third cell at the top
    f.clickAt(10);
    EXPECT_EQ(f.selectedCells(), std::vector<int>{2});
    // The point is given in document coordinates, so the scrolling does not count: 159.5 is still
    // in cell 1, which ends at 160.
    EXPECT_EQ(f.strip->indexOfCellAtPoint({0, 159.5}), 1);
    // Just above the first cell must give -1; cutting -0.5 / 80 off to a whole number would
    // wrongly give 0.
    EXPECT_EQ(f.strip->indexOfCellAtPoint({0, -0.5}), -1);
}

}  // namespace
