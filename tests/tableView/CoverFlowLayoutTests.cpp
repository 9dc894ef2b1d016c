// The cover flow's numbers: item sizes for a view, the strip's frame, where each item goes for a
// selection, the scroll offset that centres it, the order clicks look in, and where the selection
// goes when the content changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "CoverFlowTestSupport.h"
#include "tableView/NXCoverFlowLayout.h"

using namespace platform;
using coverflowtest::expectRectNear;
using Facing = NXCoverFlowLayout::Facing;

namespace {

// The group row's strip: a 275 x 77 view without scroller or accessory.
constexpr Size groupRowItem{71, 51};
constexpr double groupRowStripWidth = 255;

}  // namespace

TEST(CoverFlowLayout, ItemSizes) {
    struct Case {
        Size view, stored;
        NXCoverFlowLayout::BelowItems below;
        Size expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{275, 77}, NXCoverFlowLayout::defaultItemSize, {}, {71, 51}},
        {{275, 77}, {0, -5}, {}, {71, 51}},                  // unusable stored sizes fall back to 35 x 25
        {{400, 120}, {4, 3}, {16, std::nullopt}, {64, 48}},  // 80 - (16 + 16)
        {{400, 120}, {4, 3}, {16, 20}, {37, 28}},
        {{400, 120}, {4, 3}, {std::nullopt, 20}, {80, 60}},
        {{275, 3}, NXCoverFlowLayout::defaultItemSize, {}, {2, 2}},
        // Too little room, or none that can be measured: one point high.
        {{275, 0}, NXCoverFlowLayout::defaultItemSize, {}, {1, 1}},
        {{275, 30}, NXCoverFlowLayout::defaultItemSize, {16, std::nullopt}, {1, 1}},
        {{275, nan}, NXCoverFlowLayout::defaultItemSize, {}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view.width << "x" << c.view.height << " stored "
                                        << c.stored.width << "x" << c.stored.height);
        EXPECT_EQ(NXCoverFlowLayout::autoresizedItemSize(c.view, c.stored, c.below), c.expected);
    }
}

TEST(CoverFlowLayout, StoredItemSizeFallsBackPerSide) {
    EXPECT_EQ(NXCoverFlowLayout::storedItemSize({0, 0}), Size(35, 25));
    EXPECT_EQ(NXCoverFlowLayout::storedItemSize({-1, 40}), Size(35, 40));
    EXPECT_EQ(NXCoverFlowLayout::storedItemSize({50, 20}), Size(50, 20));
}

TEST(CoverFlowLayout, TheStripLeavesRoomForTheReflectionsBelowTheView) {
    // From 38.25 below the view's bottom edge to 10 below its top edge, 255 wide.
    expectRectNear(NXCoverFlowLayout::stripFrame({275, 77}, 51), Rect(10, -38.25, 255, 105.25));
    // An accessory view raises the bottom to three quarters of an item below its top.
    expectRectNear(NXCoverFlowLayout::stripFrame({275, 77}, 51, 30), Rect(10, -8.25, 255, 75.25));
}

TEST(CoverFlowLayout, ItemPlacements) {
    struct Item {
        double x;
        Facing facing;
        double itemZ, imageZ;
    };
    struct Case {
        std::size_t count;
        std::int32_t selection;
        double margin;
        float offset;
        std::vector<Item> items;
    };
    const Case cases[] = {
        // Two items, the first chosen: the second at 142.1 - 7.9875, turned right, behind it.
        {2, 0, 64, -28, {{64, Facing::Front, 0, 100}, {134.1125, Facing::Right, -0.1, 0}}},
        {2, 1, 64, 50.1f, {{71.9875, Facing::Left, -0.1, 0}, {142.1, Facing::Front, 0, 100}}},
        // Five, the middle one chosen: the side items close up to 0.35 item widths apart.
        {5,
         2,
         -53,
         11.2f,
         {{8.2375, Facing::Left, -0.2, 0},
          {33.0875, Facing::Left, -0.1, 0},
          {103.2, Facing::Front, 0, 100},
          {173.3125, Facing::Right, -0.1, 0},
          {198.1625, Facing::Right, -0.2, 0}}},
        {1, 0, 104, 12, {{104, Facing::Front, 0, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, selection " << c.selection);
        const NXCoverFlowLayout layout(groupRowItem, groupRowStripWidth, c.count, c.selection);
        EXPECT_EQ(layout.margin(), c.margin);
        EXPECT_NEAR(layout.offsetOfSelection(), c.offset, 1e-4);
        ASSERT_EQ(c.items.size(), c.count);
        for (std::size_t i = 0; i < c.count; ++i) {
            SCOPED_TRACE(i);
            const auto placement = layout.placementOfItem(i);
            expectRectNear(placement.frame, Rect(c.items[i].x, 51, 71, 51));
            EXPECT_EQ(placement.facing, c.items[i].facing);
            EXPECT_NEAR(placement.itemZPosition, c.items[i].itemZ, 1e-12);
            EXPECT_EQ(placement.imageZPosition, c.items[i].imageZ);
        }
    }
}

TEST(CoverFlowLayout, TheOffsetCentresTheSelectedItemInTheStrip) {
    for (std::size_t count : {1u, 2u, 3u, 7u, 40u}) {
        for (std::int32_t selection = 0; selection < static_cast<std::int32_t>(count); ++selection) {
            SCOPED_TRACE(testing::Message() << count << " items, selection " << selection);
            const NXCoverFlowLayout layout(groupRowItem, groupRowStripWidth, count, selection);
            const Rect chosen = layout.placementOfItem(static_cast<std::size_t>(selection)).frame;
            EXPECT_NEAR(chosen.midX() - layout.offsetOfSelection(), groupRowStripWidth / 2, 1e-3);
        }
    }
}

TEST(CoverFlowLayout, SidePicturesTurnTheirInnerEdgeAway) {
    // A picture 71 wide about its centre, seen through its item's perspective: on the left its
    // right (inner) edge goes back and looks shorter than its outer edge; on the right the mirror.
    const Transform3D eye = NXCoverFlowLayout::itemSublayerTransform();
    EXPECT_NEAR(eye.m34, -1.0 / 420, 1e-15);
    auto edgeHeight = [&](Facing facing, double x) {
        const Transform3D t = NXCoverFlowLayout::imageTransform(facing).concat(eye);
        const auto top = t.projectPoint(Point(x, 25.5)), bottom = t.projectPoint(Point(x, -25.5));
        EXPECT_TRUE(top && bottom);
        return top && bottom ? top->y - bottom->y : 0.0;
    };
    EXPECT_TRUE(NXCoverFlowLayout::imageTransform(Facing::Front).isIdentity());
    EXPECT_NEAR(edgeHeight(Facing::Front, 35.5), 51, 1e-9);
    EXPECT_LT(edgeHeight(Facing::Left, 35.5), 51);
    EXPECT_GT(edgeHeight(Facing::Left, -35.5), 51);
    EXPECT_GT(edgeHeight(Facing::Right, 35.5), 51);
    EXPECT_LT(edgeHeight(Facing::Right, -35.5), 51);
    // About 45 degrees: the turned picture spans cos(0.79) of its width, before perspective.
    const auto edge = NXCoverFlowLayout::imageTransform(Facing::Left).transformPoint({35.5, 0, 0});
    ASSERT_TRUE(edge);
    EXPECT_NEAR(edge->x, 35.5 * std::cos(0.79), 1e-9);
    EXPECT_LT(edge->z, 0);
}

TEST(CoverFlowLayout, ClicksLookAtTheSelectedItemThenOutwards) {
    struct Case {
        std::size_t count;
        std::int32_t selection;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {5, 2, {2, 1, 0, 3, 4}}, {4, 0, {0, 1, 2, 3}}, {4, 3, {3, 2, 1, 0}}, {1, 0, {0}}, {0, 0, {}},
        {3, 5, {2, 1, 0}},  // a selection past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, selection " << c.selection);
        EXPECT_EQ(NXCoverFlowLayout(groupRowItem, groupRowStripWidth, c.count, c.selection).hitTestOrder(),
                  c.order);
    }
}

TEST(CoverFlowLayout, SelectionRules) {
    struct Case {
        std::int64_t index;
        std::size_t count;
        std::int32_t clamped, afterContentChange;
    };
    const Case cases[] = {
        {1, 3, 1, 1}, {-1, 3, 0, 0}, {3, 3, 2, 2},  {7, 2, 1, 1},
        {4, 1, 0, 0}, {0, 0, -1, 0}, {3, 0, -1, 0}, {std::numeric_limits<std::int32_t>::max(), 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " of " << c.count);
        EXPECT_EQ(NXCoverFlowLayout::clampedSelection(c.index, c.count), c.clamped);
        EXPECT_EQ(NXCoverFlowLayout::selectionAfterContentChange(static_cast<std::int32_t>(c.index), c.count),
                  c.afterContentChange);
    }
}

TEST(CoverFlowLayout, AfterTheContentShrinksOneItemStillFacesTheViewer) {
    // Five members, the last chosen; members leave one by one.
    std::int32_t selection = 4;
    for (std::size_t count = 4; count >= 1; --count) {
        SCOPED_TRACE(count);
        selection = NXCoverFlowLayout::selectionAfterContentChange(selection, count);
        const NXCoverFlowLayout layout(groupRowItem, groupRowStripWidth, count, selection);
        int front = 0;
        for (std::size_t i = 0; i < count; ++i) front += layout.placementOfItem(i).facing == Facing::Front;
        EXPECT_EQ(front, 1);
        EXPECT_EQ(layout.placementOfItem(count - 1).facing, Facing::Front);
    }
}
