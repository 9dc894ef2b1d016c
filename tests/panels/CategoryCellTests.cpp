/*
 * Draws category cells and a profile button into a recording context and checks the recorded
 * images, fills and texts, so positions and colours are compared exactly and no pixels are needed.
 * The cell tests share a small table whose row 2 is selected and whose row 0 is a group heading.
 * Expected coordinates are written as sums that show the margins they are made of.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "controls/NXIPhoneTableView.h"
#include "panels/NXCategoryCell.h"
#include "panels/NXProfileButton.h"
#include "platform/graphics/RecordingGraphicsContext.h"

using namespace platform;

namespace {

// Four category rows 32 high, row 0 a group heading.
struct Categories : controls::TableViewDataSource, controls::TableViewDelegate {
    int numberOfRowsInTableView(controls::TableView&) override { return 4; }
    std::string objectValue(controls::TableView&, const controls::TableColumn&, int row) override {
        return row == 0 ? "Devices" : "Category " + std::to_string(row);
    }
    std::optional<bool> tableView_isGroupRow(controls::TableView&, int row) override { return row == 0; }
};

// The name matters as much as the size: the recording context reports it as the text of the image
// record, which tells the tests which icon was drawn.
Image icon(double side, const std::string& name) {
    Image image = Image::drawn(Size{side, side}, [](GraphicsContext& c) { c.fillRect(Rect(0, 0, 4, 4)); });
    image.setName(name);
    return image;
}

struct CategoryTable {
    std::shared_ptr<Categories> categories = std::make_shared<Categories>();
    std::shared_ptr<NXIPhoneTableView> table = std::make_shared<NXIPhoneTableView>(Rect(0, 0, 200, 128));
    NXCategoryCell cell;
    CategoryTable() {
        table->setDataSource(categories);
        table->setDelegate(categories);
        table->addTableColumn({"title", 200});
        table->setRowHeight(32);
        table->reloadData();
        table->selectRowIndexes({2}, false);
    }
    // The cell is told neither its row nor its state, so it has to work out selection and group
    // heading from the frame and the table. The context takes the table's flippedness so that
    // recorded coordinates match the row rectangles.
    std::unique_ptr<RecordingGraphicsContext> drawRow(int row) {
        auto context = std::make_unique<RecordingGraphicsContext>(table->isFlipped());
        cell.setStringValue("Category");
        cell.drawWithFrame(*context, table->rectOfRow(row), *table);
        return context;
    }
};

TEST(NXCategoryCell, DrawsTwentyPointIconsAsTheyAreAndOthersUnscaledInTwentyFour) {
    struct Case {
        double side;
        Rect destination;  // in row 1, which starts at y 32 of the flipped table
        Rect source;
        double textX;
    };
    // Each icon starts 3 from the left and is centred in the 32 high row: 20 points leave (32 -
    // 20) / 2 = 6 above, and the 24 box leaves 4. A 16 point icon is centred again in that box,
    // another 4 each way. A 32 point icon loses 8 points in each direction, hence the source y of
    // 8. The text starts 8 past the icon area, at 31 for the first case and 35 for the others.
    const Case cases[] = {
        {20, Rect(3, 32 + 6, 20, 20), Rect(0, 0, 0, 0), 23 + 3 + 5},
        {32, Rect(3, 32 + 4, 24, 24), Rect(0, 8, 24, 24), 27 + 3 + 5},  // cropped, never shrunk
        {16, Rect(3 + 4, 32 + 4 + 4, 16, 16), Rect(0, 0, 16, 16), 27 + 3 + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        CategoryTable f;
        f.cell.setImage(icon(c.side, "tv"));
        auto context = f.drawRow(1);
        const auto images = context->records(DrawingRecord::Kind::Image);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].text, "tv");
        EXPECT_EQ(images[0].rect, c.destination);
        EXPECT_EQ(images[0].sourceRect, c.source);
        const auto texts = context->records(DrawingRecord::Kind::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_DOUBLE_EQ(texts[0].rect.origin.x, c.textX);
        EXPECT_EQ(f.cell.image().size(), (Size{c.side, c.side}));  // the cell's own icon is untouched
    }
}

TEST(NXCategoryCell, ArrowIsWhiteOnTheSelectedRowOnlyAndGroupRowsShowJustTheirTitle) {
    CategoryTable f;
    f.cell.setImage(icon(20, "tv"));
    // One cell draws all three rows in turn, so row 3 also proves that the selected state and
    // white colour of row 2 do not stick.
    for (int row : {1, 2, 3}) {
        SCOPED_TRACE(row);
        auto context = f.drawRow(row);
        const auto fills = context->records(DrawingRecord::Kind::Fill);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(f.cell.isSelected(), row == 2);
        EXPECT_EQ(fills[0].color, row == 2 ? Color::whiteColor() : Color::darkGray());
        // The right 16 points less 8 on the right, 10 in from the top and bottom, pointing right.
        EXPECT_EQ(fills[0].path.bounds(), Rect(200 - 16, 32.0 * row + 10, 8, 12));
        // This relies on the path's second element being the tip. For row 1 it lies at (192, 48),
        // halfway down an arrow that spans y 42 to 54.
        EXPECT_EQ(fills[0].path.elements()[1].points[0], (Point{192, 32.0 * row + 16}));
        ASSERT_EQ(context->records(DrawingRecord::Kind::Text).size(), 1u);
        EXPECT_EQ(context->records(DrawingRecord::Kind::Text)[0].color,
                  row == 2 ? Color::whiteColor() : Color::black());
    }
    auto heading = f.drawRow(0);
    EXPECT_TRUE(heading->records(DrawingRecord::Kind::Image).empty());
    EXPECT_TRUE(heading->records(DrawingRecord::Kind::Fill).empty());
    EXPECT_EQ(heading->records(DrawingRecord::Kind::Text).size(), 1u);
}

TEST(NXCategoryCell, BackgroundFillsTheIconAreaWhenTheCellDrawsIt) {
    CategoryTable f;
    f.cell.setImage(icon(20, "tv"));
    f.cell.setDrawsBackground(true);
    f.cell.setBackgroundColor(Color::yellow());
    auto context = f.drawRow(3);
    const auto fills = context->records(DrawingRecord::Kind::Fill);
    // The background must come first, with the arrow as the second fill. Its width of 23 is the 3
    // point margin plus the 20 point icon, and row 3 starts at 3 * 32 = 96.
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].rect, Rect(0, 96, 23, 32));
    EXPECT_EQ(fills[0].color, Color::yellow());
}

TEST(NXCategoryCell, SizeAndTitlePlaceMakeRoomForTheIcon) {
    NXCategoryCell cell;
    cell.setStringValue("Portable players");
    // Measured before the icon is set, so the later difference is the icon's share alone: 3 + 24 =
    // 27 in width and nothing in height.
    const Size plain = cell.cellSize();
    cell.setImage(icon(24, "player"));
    EXPECT_EQ(cell.cellSize(), (Size{plain.width + 27, plain.height}));
    NXCategoryCell copy = cell;
    EXPECT_TRUE(copy.image().isSameImage(cell.image()));

    // The title starts 3 in from the bounds, 10 + 3 = 13, and is centred vertically, then moved by
    // half a point. A plain height of 16 would give 100 - 0.5 + 8 = 107.5.
    const Rect title = cell.titleRectForBounds(Rect(10, 100, 150, 32));
    EXPECT_DOUBLE_EQ(title.origin.x, 13);
    EXPECT_DOUBLE_EQ(title.origin.y, 100 - 0.5 + (32 - plain.height) / 2);
}

TEST(NXProfileButton, DrawsADropDownMarkNearItsRightEdge) {
    auto button = std::make_shared<NXProfileButton>(Rect(0, 0, 120, 26));
    button->setTitle("Profile");
    RecordingGraphicsContext context(button->isFlipped());
    button->drawRect(context, button->bounds());
    const auto fills = context.records(DrawingRecord::Kind::Fill);
    ASSERT_FALSE(fills.empty());
    // The mark is taken as the last fill because the button may fill other shapes before it.
    const DrawingRecord& mark = fills.back();
    EXPECT_EQ(mark.color, Color::darkGray());
    EXPECT_EQ(mark.path.bounds(), Rect(100, 10, 6, 6));
    // Its tip is the lowest point on screen.
    const Point tip = mark.path.elements()[0].points[0];
    EXPECT_EQ(tip.x, 103);
    EXPECT_EQ(tip.y, button->isFlipped() ? 16 : 10);
}

}  // namespace
