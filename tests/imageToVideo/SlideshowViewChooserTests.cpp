// The transition chooser: the strip of tiles and its pages, the ticked codes handed to the
// delegate, page turns by arrow and by drag, and the frames a tile plays over time.
#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <vector>

#include "KitTestSupport.h"
#include "SlideshowViewTestSupport.h"
#include "imageToVideo/views/DNEffectPreview.h"
#include "imageToVideo/views/EffectPreviewTile.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/ViewAnimator.h"
#include "shared/slideshowRender/NXEffectManager.h"

using platform::Color;
using platform::Point;
using platform::Rect;
using slideshowviewtest::near;
using slideshowviewtest::photo;

namespace {

// Keeps one entry for each call, so the size of the list tells how often the panel reported and
// not just what it said last.
struct RecordingDelegate : DNEffectPreviewDelegate {
    std::vector<std::vector<std::int32_t>> lists;
    void onEffectsSelectionChanged(const std::vector<std::int32_t>& codes) override {
        lists.push_back(codes);
    }
};

std::vector<std::shared_ptr<platform::ImageFilter>> chooserFilters() {
    std::vector<std::shared_ptr<platform::ImageFilter>> filters;
    // A filter's place in the list equals its code, which lets the tests compare tile indexes with
    // codes directly.
    for (std::int32_t code = 0; code < 18; ++code)
        filters.push_back(NXEffectManager::independentFilterWithType(code));
    return filters;
}

struct ChooserFixture : ::testing::Test {
    // Time moves when a test advances this clock, so page turns and transitions can be checked at
    // exact moments. It is declared before the window and the panel, and so outlives them.
    platform::VirtualClock clock;
    std::shared_ptr<platform::Window> window = kittest::showWindow(Rect(100, 100, 560, 140));
    std::shared_ptr<DNEffectPreview> panel = std::make_shared<DNEffectPreview>(Point{0, 0});
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    void SetUp() override {
        window->contentView()->addSubview(panel);
        panel->setDelegate(delegate);
    }
    // Filters, demo photos and start, as the editor does.
    void open(const std::vector<std::int32_t>& selected = {}, bool withPhotos = true) {
        // The filters build the tiles, the photos give them something to show, and startPreview
        // sets the visible ones going.
        panel->setPrevieFilters(chooserFilters(), selected);
        if (withPhotos)
            panel->setDemoImages({photo({196, 150}, Color::redColor()), photo({98, 75}, Color::blueColor())});
        panel->startPreview();
    }
    std::vector<int> runningTiles() const {
        std::vector<int> running;
        for (const auto& tile : panel->tiles()) {
            if (tile->effectView()->isPreviewing()) running.push_back(tile->filterIndex());
        }
        return running;
    }
    // The strip moves left as the pages go up: page 0 is at 0, page 1 at -520, page 3 at -1560.
    double stripX() const { return panel->contentView()->frame().origin.x; }
    // Lets a page turn end and the visible tiles be checked again.
    void settle() {
        // Half a second is longer than the page turn and the delayed check of the visible tiles;
        // the pump then delivers what became due.
        clock.advance(0.5);
        kittest::pump();
    }
    // The move is sent while the button is down, and this single step gives the panel the
    // direction of the drag.
    void drag(Point from, Point to) {
        kittest::press(*window, from);
        QTest::mouseMove(kittest::qtWindow(*window), kittest::qtPoint(*window, to));
        kittest::pump();
        kittest::release(*window, to);
    }
};

TEST_F(ChooserFixture, EighteenTilesMakeFourPagesOfFiveSlots) {
    open();
    EXPECT_EQ(panel->frame(), Rect(0, 0, 520, 100));
    ASSERT_NE(panel->contentView(), nullptr);
    // Eighteen tiles at five to a page need four pages, and 4 x 520 is 2080. The last page keeps
    // two empty slots.
    EXPECT_EQ(panel->contentView()->frame(), Rect(0, 0, 2080, 100));
    const auto tiles = panel->tiles();
    ASSERT_EQ(tiles.size(), 18u);
    for (int i : {0, 7, 17}) {
        // Each slot is 104 wide, a 98-point tile and a 6-point gap, so tile 7 starts at 6 + 728 =
        // 734.
        EXPECT_EQ(tiles[i]->frame(), Rect(6 + 104 * i, 0, 98, 95)) << i;
        EXPECT_EQ(tiles[i]->filterIndex(), i);
    }
    EXPECT_EQ(tiles[0]->effectView()->frame(), Rect(0, 20, 98, 75));
    // The box is centred over the tile: (98 - 20) / 2 = 39.
    EXPECT_EQ(tiles[0]->checkButton()->frame(), Rect(39, 0, 20, 20));
    EXPECT_EQ(panel->leftButton()->frame(), Rect(0, 0, 20, 100));
    EXPECT_EQ(panel->rightButton()->frame(), Rect(500, 0, 20, 100));
    EXPECT_EQ(panel->rightButton()->tag(), DNEffectPreview::kNextPageTag);

    EXPECT_EQ(runningTiles(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(panel->leftButton()->isHidden());
    EXPECT_FALSE(panel->rightButton()->isHidden());

    for (int page = 1; page < 4; ++page) {
        // The point lies in the right arrow, which covers 500 to 520.
        kittest::click(*window, {510, 50});
        settle();
        EXPECT_EQ(panel->currentPage(), page);
    }
    // The last page holds three tiles; one more step stays there.
    EXPECT_EQ(runningTiles(), (std::vector<int>{15, 16, 17}));
    EXPECT_TRUE(panel->rightButton()->isHidden());
    EXPECT_FALSE(panel->leftButton()->isHidden());
    panel->switchEffectPreviewPage(true);
    settle();
    EXPECT_DOUBLE_EQ(stripX(), -1560);

    kittest::click(*window, {10, 50});
    settle();
    EXPECT_EQ(panel->currentPage(), 2);
    EXPECT_EQ(runningTiles(), (std::vector<int>{10, 11, 12, 13, 14}));
}

TEST_F(ChooserFixture, TickingATileSendsEveryTickedCodeInOrder) {
    open({0, 5, 17});
    std::vector<std::int32_t> ticked;
    for (const auto& tile : panel->tiles()) {
        if (tile->state() == platform::OnState) ticked.push_back(tile->filterIndex());
    }
    EXPECT_EQ(ticked, (std::vector<std::int32_t>{0, 5, 17}));

    // Tile 3's check box: the tile at 318, its box 39 points in.
    kittest::click(*window, {318 + 39 + 10, 10});
    // Exactly one list, so opening the panel with codes already ticked did not report anything.
    ASSERT_EQ(delegate->lists.size(), 1u);
    // The codes follow the order of the tiles and not of the clicks: 3, ticked last, comes between
    // 0 and 5.
    EXPECT_EQ(delegate->lists[0], (std::vector<std::int32_t>{0, 3, 5, 17}));
    kittest::click(*window, {6 + 39 + 10, 10});
    ASSERT_EQ(delegate->lists.size(), 2u);
    EXPECT_EQ(delegate->lists[1], (std::vector<std::int32_t>{3, 5, 17}));
}

TEST_F(ChooserFixture, DraggingTurnsToTheNextPageInTheLastDirectionOrSpringsBack) {
    open();
    drag({300, 60}, {280, 60});
    // The strip's frame gives its final place as soon as the button is released, although the
    // clock has not moved yet.
    EXPECT_DOUBLE_EQ(stripX(), -520);
    EXPECT_TRUE(panel->leftButton()->isHidden());  // checked only after the delay
    settle();
    EXPECT_EQ(runningTiles(), (std::vector<int>{5, 6, 7, 8, 9}));
    EXPECT_FALSE(panel->leftButton()->isHidden());

    drag({300, 60}, {340, 60});
    settle();
    EXPECT_DOUBLE_EQ(stripX(), 0);
    // There is no page before the first, so a drag to the right from there ends at 0 again.
    drag({300, 60}, {340, 60});
    settle();
    EXPECT_DOUBLE_EQ(stripX(), 0);
    EXPECT_EQ(runningTiles(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(panel->leftButton()->isHidden());

    // Past the last page to the left: back to the last page.
    panel->contentView()->setFrameOrigin({-1600, 0});
    drag({300, 60}, {290, 60});
    settle();
    EXPECT_DOUBLE_EQ(stripX(), -1560);
}

TEST_F(ChooserFixture, ATilePlaysItsTransitionForwardsThenBackwardsOnTheEasedClock) {
    open();
    const auto dissolve = panel->tiles()[1]->effectView();
    ASSERT_TRUE(dissolve->isPreviewing());
    const auto middle = [&] { return dissolve->imageOfView().colorAtPoint({49, 37}); };
    EXPECT_TRUE(near(middle(), Color::redColor()));
    // The 0.625 s make a quarter of the way, so one direction lasts 2.5 s. Easing turns 0.25 into
    // 0.1464, the share of blue mixed into the red.
    clock.advance(0.625);  // t = 0.25: eased time (1 - cos(pi/4)) / 2
    EXPECT_TRUE(near(middle(), Color::rgb(1 - 0.1464, 0, 0.1464)));
    clock.advance(0.625);  // t = 0.5
    EXPECT_TRUE(near(middle(), Color::rgb(0.5, 0, 0.5)));
    clock.advance(1.25);  // t = 1: turned round, from the target
    EXPECT_TRUE(near(middle(), Color::blueColor()));
    // On the way back the same share is counted from blue: 0.1464 of red has returned.
    clock.advance(0.625);  // t = 1.25: on the way back
    EXPECT_TRUE(near(middle(), Color::rgb(0.1464, 0, 1 - 0.1464)));

    // A stopped tile keeps the still frame of the time since its last start.
    dissolve->stopPreview();
    clock.advance(1.875);  // t = 2: a new cycle
    EXPECT_TRUE(near(middle(), Color::redColor()));
}

TEST_F(ChooserFixture, WithoutTwoDemoPhotosNoTilePlays) {
    // One photo is not enough, as a transition needs a picture to start from and another to end
    // on. It is set before the tiles exist, and open leaves the photos alone here.
    panel->setDemoImages({photo({98, 75}, Color::redColor())});
    open({}, false);
    EXPECT_TRUE(runningTiles().empty());
    const auto preview = panel->tiles()[0]->effectView();
    EXPECT_EQ(preview->imageAtTime(0.5), nullptr);
    EXPECT_TRUE(near(preview->imageOfView().colorAtPoint({49, 37}), Color::clear()));

    // Photos given later reach the tiles already made.
    panel->setDemoImages({photo({98, 75}, Color::redColor()), photo({98, 75}, Color::blueColor())});
    panel->startPreview();
    EXPECT_EQ(runningTiles(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(ChooserFixture, AStoppedPanelStartsNothingUntilItsFiltersAreSetAgain) {
    open();
    // Held here because stopping drops the strip from the panel, and the test still asks this
    // preview whether it runs.
    const auto first = panel->tiles()[0]->effectView();
    panel->stopPreview();
    EXPECT_EQ(panel->contentView(), nullptr);
    EXPECT_FALSE(first->isPreviewing());
    panel->startPreview();
    EXPECT_TRUE(panel->leftButton()->isHidden());
    EXPECT_TRUE(panel->rightButton()->isHidden());

    open();
    EXPECT_EQ(runningTiles(), (std::vector<int>{0, 1, 2, 3, 4}));
    // One pair of arrows, not one per opening.
    int arrows = 0;
    // Counted by tag among the panel's direct subviews, so an arrow left over from the first
    // opening would make the number three or four.
    for (const auto& view : panel->subviews()) {
        if (view->tag() == DNEffectPreview::kPreviousPageTag || view->tag() == DNEffectPreview::kNextPageTag)
            ++arrows;
    }
    EXPECT_EQ(arrows, 2);
}

TEST(EffectPreviewTuning, EachCodeGetsItsInputsForThePreview) {
    const auto shading = NXEffectManager::shadingImage();
    auto flash = NXEffectManager::independentFilterWithType(2);
    DNEffectPreview::configureFilter(*flash, 2, shading);
    // The centre is half of the 98 by 75 preview, and the extent is the whole of it.
    EXPECT_EQ(flash->vectorForKey("inputCenter"), (platform::FilterVector{49, 37.5}));
    EXPECT_EQ(flash->vectorForKey("inputExtent"), (platform::FilterVector{0, 0, 98, 75}));

    auto curl = NXEffectManager::independentFilterWithType(6);
    DNEffectPreview::configureFilter(*curl, 6, shading);
    // This is minus a quarter of pi, compared as a float because the expected value has float
    // precision.
    EXPECT_FLOAT_EQ(static_cast<float>(curl->numberForKey("inputAngle")), -0.7853982f);
    EXPECT_EQ(curl->imageForKey("inputBacksideImage"), shading);

    auto rotation = NXEffectManager::independentFilterWithType(16);
    // Set before the call, so that the last check can tell a value left alone from one that was
    // reset.
    rotation->setValue("inputTime", 0.3);
    DNEffectPreview::configureFilter(*rotation, 16, shading);
    EXPECT_DOUBLE_EQ(rotation->numberForKey("inputMode"), 2);
    EXPECT_DOUBLE_EQ(rotation->numberForKey("inputTime"), 0.3);  // no defaults for rotations
}

}  // namespace
