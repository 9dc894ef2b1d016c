/*
 * Works out the cover flow's geometry from plain sizes, a count and a selection. The static
 * functions size the items and the strip; a layout object then places items for one fixed
 * selection, so a new selection needs a new object. Placement and scroll offset both build on
 * pitch() and margin(), which keeps the selected item centred as long as the two use the same
 * values.
 */
#include "tableView/NXCoverFlowLayout.h"

#include <algorithm>
#include <cmath>

using platform::Rect;
using platform::Size;

namespace {

// What the items leave free above the scroller: its own height plus this.
constexpr double scrollerClearance = 16;
// The side items' pictures turn about 45 degrees.
constexpr double sideTurn = 0.79;
// The selected picture is lifted this far towards the eye, which sits this far in front.
constexpr double frontLift = 100;
constexpr double eyeDistance = 420;

}  // namespace

Size NXCoverFlowLayout::storedItemSize(Size requested) {
    // Both sides end up above 0, which autoresizedItemSize relies on when it divides by the stored
    // height.
    return {requested.width > 0 ? requested.width : defaultItemSize.width,
            requested.height > 0 ? requested.height : defaultItemSize.height};
}

Size NXCoverFlowLayout::autoresizedItemSize(Size viewSize, Size storedSize, const BelowItems& below) {
    double reserve = 0;
    if (below.shownScrollerHeight) reserve += *below.shownScrollerHeight + scrollerClearance;
    if (below.accessoryHeight) reserve += *below.accessoryHeight;
    // This is two thirds of the height minus the reserve. A view 300 high with a 15-point scroller
    // reserves 31 and leaves 169; the default 35 by 25 item then becomes 236 by 169.
    double height = viewSize.height / -3 + (viewSize.height - reserve);
    // The negated test also turns a NaN height into 1.
    if (!(height >= 1)) height = 1;
    const Size stored = storedItemSize(storedSize);
    return {std::floor(stored.width * height / stored.height), std::floor(height)};
}

Rect NXCoverFlowLayout::stripFrame(Size viewSize, double itemHeight, double accessoryTop) {
    const double bottom = accessoryTop - 0.75 * itemHeight;
    const double top = viewSize.height - 10;
    return Rect(10, bottom, viewSize.width - 20, top - bottom);
}

NXCoverFlowLayout::NXCoverFlowLayout(Size itemSize, double stripWidth, std::size_t count,
                                     std::int32_t selection)
    : itemSize_(itemSize), stripWidth_(stripWidth), count_(count), selection_(selection) {}

// Items stand 1.1 item widths apart before they are pushed together.
double NXCoverFlowLayout::pitch() const {
    return itemSize_.width / 10 + itemSize_.width;
}

double NXCoverFlowLayout::margin() const {
    const double n = static_cast<double>(count_);
    const double iw = itemSize_.width;
    // Five items 100 wide in a strip of 1000 take 540, so the margin is 460 / 2 + 12 = 242. It
    // goes negative when the items are wider than the strip.
    return std::floor(((stripWidth_ - n * iw) - (n - 1) * iw / 10) * 0.5 + 12);
}

NXCoverFlowLayout::ItemPlacement NXCoverFlowLayout::placementOfItem(std::size_t index) const {
    const double iw = itemSize_.width;
    const double t = static_cast<double>(index);
    const double s = selection_;
    ItemPlacement placement;
    double x = pitch() * t + margin();
    // Side items close up on the selected one: 0.35 item widths apart instead of 1.1.
    if (t < s) {
        // With items 100 wide, the neighbour's left edge ends up 98.75 from the selected one's and
        // the next one's 133.75, so only the steps after the first are 35 apart. The right side
        // mirrors this.
        x += (s - t - 0.85) * 0.75 * iw;
        placement.facing = Facing::Left;
        placement.itemZPosition = -0.1 * (s - t);
    } else if (t > s) {
        x += (t - s - 0.85) * (-0.75 * iw);
        placement.facing = Facing::Right;
        placement.itemZPosition = -0.1 * (t - s);
    } else {
        placement.facing = Facing::Front;
        placement.imageZPosition = frontLift;
    }
    placement.frame = Rect(x, itemSize_.height, iw, itemSize_.height);
    return placement;
}

float NXCoverFlowLayout::offsetOfSelection() const {
    // The selected item's centre minus the strip's centre. In the margin example, item 2 gives 242
    // + 220 - 500 + 50 = 12 and item 0 gives -208, so negative offsets are normal.
    return static_cast<float>(margin() + pitch() * selection_ - stripWidth_ / 2 + itemSize_.width / 2);
}

platform::Transform3D NXCoverFlowLayout::imageTransform(Facing facing) {
    switch (facing) {
        case Facing::Left:
            return platform::Transform3D::rotation(-sideTurn, 0, -1, 0);
        case Facing::Right:
            return platform::Transform3D::rotation(sideTurn, 0, -1, 0);
        case Facing::Front:
            break;
    }
    return platform::Transform3D::identity();
}

platform::Transform3D NXCoverFlowLayout::itemSublayerTransform() {
    return platform::Transform3D::perspective(eyeDistance);
}

std::vector<std::size_t> NXCoverFlowLayout::hitTestOrder() const {
    std::vector<std::size_t> order;
    order.reserve(count_);
    const std::int64_t count = static_cast<std::int64_t>(count_);
    const std::int64_t s = selection_;
    if (s >= 0 && s < count) order.push_back(static_cast<std::size_t>(s));
    // Five items with selection 2 give 2, 1, 0, 3, 4. The min and max keep each index in the list
    // exactly once even for a selection outside the items: -1 lists them upwards from 0, one past
    // the end lists them downwards from the last.
    for (std::int64_t i = std::min(s, count) - 1; i >= 0; --i) order.push_back(static_cast<std::size_t>(i));
    for (std::int64_t i = std::max<std::int64_t>(s + 1, 0); i < count; ++i)
        order.push_back(static_cast<std::size_t>(i));
    return order;
}

std::int32_t NXCoverFlowLayout::clampedSelection(std::int64_t index, std::size_t count) {
    if (count == 0) return -1;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(count) - 1));
}

std::int32_t NXCoverFlowLayout::selectionAfterContentChange(std::int32_t selection, std::size_t count) {
    // A selection of -1 left from an empty flow becomes 0 once there are items.
    return count == 0 ? 0 : clampedSelection(selection, count);
}
