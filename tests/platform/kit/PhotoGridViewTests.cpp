// The photo grid: selection by click, Shift and Ctrl, the delete key, dragging items to another
// place, double clicks, thumbnails made off the main thread and kept, and the background colour.
// Driven through Qt's input path on the offscreen platform.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/kit/PhotoGridView.h"
#include "platform/kit/PhotoThumbnailCache.h"
#include "support/TestEnvironment.h"

using platform::PhotoGridView;
using platform::Point;
using platform::Rect;

namespace {

using Indexes = std::set<std::size_t>;

struct RecordingSource : platform::PhotoGridViewDataSource, platform::PhotoGridViewDelegate {
    std::vector<std::string> paths;
    bool movable = true;
    std::vector<Indexes> removed;
    std::vector<std::pair<Indexes, std::size_t>> moves;
    std::vector<std::size_t> doubleClicked;
    int selectionChanges = 0;

    std::size_t numberOfItemsInPhotoGrid(PhotoGridView&) override { return paths.size(); }
    platform::PhotoGridItem photoGridItemAtIndex(PhotoGridView&, std::size_t index) override {
        return {paths[index], "item " + std::to_string(index)};
    }
    void photoGridRemoveItemsAtIndexes(PhotoGridView&, const Indexes& indexes) override {
        removed.push_back(indexes);
    }
    bool photoGridCanMoveItems(PhotoGridView&) override { return movable; }
    bool photoGridMoveItemsAtIndexes(PhotoGridView&, const Indexes& indexes, std::size_t to) override {
        moves.emplace_back(indexes, to);
        return true;
    }
    void photoGridSelectionDidChange(PhotoGridView&) override { ++selectionChanges; }
    void photoGridCellWasDoubleClicked(PhotoGridView&, std::size_t index) override {
        doubleClicked.push_back(index);
    }
};

std::string writePicture(const std::string& path, int width, int height, Qt::GlobalColor color) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(color);
    EXPECT_TRUE(picture.save(QString::fromStdString(path)));
    return path;
}

// A grid of 3 columns filling a flipped window, with six items.
struct GridFixture : ::testing::Test {
    static constexpr double kWidth = 3 * PhotoGridView::kCellWidth;
    static constexpr double kHeight = 2 * PhotoGridView::kCellHeight;
    std::shared_ptr<platform::Window> window = kittest::showWindow(Rect(100, 100, kWidth, kHeight), true);
    std::shared_ptr<PhotoGridView> grid = std::make_shared<PhotoGridView>(Rect(0, 0, kWidth, kHeight));
    std::shared_ptr<RecordingSource> source = std::make_shared<RecordingSource>();

    void SetUp() override {
        for (int i = 0; i < 6; ++i) source->paths.push_back("/nowhere/photo" + std::to_string(i) + ".jpg");
        window->contentView()->addSubview(grid);
        grid->setDataSource(source);
        grid->setDelegate(source);
        grid->reloadData();
    }
    // The window's base point at the centre of an item (base coordinates run up from the bottom).
    Point centreOf(std::size_t index, double dx = 0) const {
        const Rect cell = grid->frameOfItemAtIndex(index);
        return {cell.midX() + dx, kHeight - cell.midY()};
    }
    void drag(Point from, Point to) {
        kittest::press(*window, from);
        kittest::moveMouse(*window, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        kittest::moveMouse(*window, to);
        kittest::release(*window, to);
        kittest::pump();
    }
};

TEST_F(GridFixture, ClicksChooseOneARangeOrOneMoreAndAnEmptyPlaceNone) {
    kittest::click(*window, centreOf(1));
    EXPECT_EQ(grid->selectionIndexes(), (Indexes{1}));
    kittest::click(*window, centreOf(4), Qt::ShiftModifier);
    EXPECT_EQ(grid->selectionIndexes(), (Indexes{1, 2, 3, 4}));
    kittest::click(*window, centreOf(2), Qt::ControlModifier);
    EXPECT_EQ(grid->selectionIndexes(), (Indexes{1, 3, 4}));
    kittest::click(*window, centreOf(0));
    EXPECT_EQ(grid->selectionIndexes(), (Indexes{0}));
    EXPECT_EQ(source->selectionChanges, 4);

    // Past the last item of a shorter list there is nothing to click.
    source->paths.resize(4);
    grid->reloadData();
    kittest::click(*window, centreOf(5));
    EXPECT_TRUE(grid->selectionIndexes().empty());
}

TEST_F(GridFixture, TheDeleteKeyAsksToRemoveTheSelectedItems) {
    kittest::keyClick(*window, Qt::Key_Backspace);
    EXPECT_TRUE(source->removed.empty());  // nothing selected
    kittest::click(*window, centreOf(0));
    kittest::click(*window, centreOf(5), Qt::ControlModifier);
    kittest::keyClick(*window, Qt::Key_Backspace);
    kittest::keyClick(*window, Qt::Key_Delete);
    EXPECT_EQ(source->removed, (std::vector<Indexes>{{0, 5}, {0, 5}}));
}

TEST_F(GridFixture, DraggingSelectedItemsAsksToMoveThemBeforeTheItemUnderTheDrop) {
    kittest::click(*window, centreOf(0));
    kittest::click(*window, centreOf(1), Qt::ShiftModifier);
    // Onto the right half of item 4: the drop goes after it.
    drag(centreOf(1), centreOf(4, 20));
    ASSERT_EQ(source->moves.size(), 1u);
    EXPECT_EQ(source->moves[0], (std::pair<Indexes, std::size_t>{{0, 1}, 5}));
    // The moved items stay selected where they landed: 5 less the two that stood before it.
    EXPECT_EQ(grid->selectionIndexes(), (Indexes{3, 4}));

    // Where moving is refused a drag changes nothing; a short wobble is no drag either.
    source->movable = false;
    drag(centreOf(3), centreOf(0, -20));
    source->movable = true;
    drag(centreOf(3), centreOf(3, 2));
    EXPECT_EQ(source->moves.size(), 1u);
}

TEST_F(GridFixture, ADoubleClickOnAnItemGoesToTheDelegate) {
    kittest::doubleClick(*window, centreOf(4));
    source->paths.resize(5);
    grid->reloadData();
    kittest::doubleClick(*window, centreOf(5));  // no item there any more
    EXPECT_EQ(source->doubleClicked, (std::vector<std::size_t>{4}));
}

TEST_F(GridFixture, ThumbnailsAreMadeInTheBackgroundAndKeptAndTheBackgroundShowsBetween) {
    const std::string folder = vantrel::testing::makeTempFolder("grid");
    source->paths = {writePicture(folder + "/wide.png", 1200, 600, Qt::red),
                     writePicture(folder + "/small.jpg", 40, 30, Qt::blue), folder + "/missing.jpg", folder,
                     folder + "/Fr\xfchling 1.JPG"};  // a Latin-1 desktop's name: bytes that are not UTF-8
    std::filesystem::copy_file(source->paths[1], source->paths[4]);
    grid->setBackgroundColor(platform::Color::rgb(0, 1, 0));
    grid->reloadData();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return grid->allThumbnailsShown(); }, 20));

    auto& cache = platform::PhotoThumbnailCache::shared();
    const platform::Image wide = *cache.thumbnail(source->paths[0]);
    EXPECT_EQ(wide.pixelsWide(), platform::PhotoThumbnailCache::kThumbnailPixels);
    EXPECT_EQ(wide.pixelsHigh(), platform::PhotoThumbnailCache::kThumbnailPixels / 2);
    EXPECT_EQ(cache.thumbnail(source->paths[1])->pixelsWide(), 40);  // small ones keep their size
    EXPECT_FALSE(cache.thumbnail(source->paths[2])->isValid());
    EXPECT_FALSE(cache.thumbnail(source->paths[3])->isValid());
    EXPECT_EQ(cache.thumbnail(source->paths[4])->pixelsWide(), 40);
    // Asked again, nothing is made anew.
    grid->reloadData();
    EXPECT_EQ(cache.pendingCount(), 0u);

    const platform::Image drawn = grid->imageOfView();
    const Rect box = grid->thumbnailFrameOfItemAtIndex(0);
    const auto colourAt = [&](Point p) { return drawn.colorAtPoint({p.x, kHeight - p.y}); };
    EXPECT_GT(colourAt({box.midX(), box.midY()}).red, 0.9);
    const platform::Color between = colourAt({box.midX(), box.minY() + 5});  // the wide picture's bar
    EXPECT_GT(between.green, 0.9);
    EXPECT_LT(between.red, 0.1);
}

}  // namespace
