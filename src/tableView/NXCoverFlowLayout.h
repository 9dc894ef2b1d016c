// NXCoverFlowLayout: the numbers of the cover flow's picture, apart from its layers so they can be
// checked alone: how large the items are in a view of a given size, where the strip of items sits
// in the view, where each item goes in the strip for a selection (turned towards the selected one
// and pushed together, the nearer ones in front), how far the strip scrolls to centre the
// selection, which item a click finds first where items overlap, and where the selection goes
// when the content changes. Values only; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/kit/Transform3D.h"

class NXCoverFlowLayout {
public:
    // Items before the selection face left, the selected one the viewer, those after it right.
    enum class Facing { Left, Front, Right };

    struct ItemPlacement {
        platform::Rect frame;  // the item in the strip (the scroll layer's coordinates)
        Facing facing = Facing::Front;
        double itemZPosition = 0;   // behind the selected item, the farther the deeper
        double imageZPosition = 0;  // lifts the selected item's picture towards the viewer
    };

    // The size an item has before any is set.
    static constexpr platform::Size defaultItemSize{35, 25};
    // A width or height that is not above 0 falls back to the default's.
    static platform::Size storedItemSize(platform::Size requested);

    // What the view shows below the items: the scroller when shown, and an accessory view.
    struct BelowItems {
        std::optional<double> shownScrollerHeight;
        std::optional<double> accessoryHeight;
    };
    // Items fill two thirds of the view's height less what is shown below them, with the stored
    // size's aspect ratio, in whole points; never less than 1 high.
    static platform::Size autoresizedItemSize(platform::Size viewSize, platform::Size storedSize,
                                              const BelowItems& below = {});
    // The strip's frame in the view: 10 in from each side and from the top, reaching three
    // quarters of an item below `accessoryTop` (the top of the accessory view, 0 without one) so
    // the reflections have room.
    static platform::Rect stripFrame(platform::Size viewSize, double itemHeight, double accessoryTop = 0);

    // A layout of `count` items of `itemSize` in a strip `stripWidth` wide around `selection`.
    NXCoverFlowLayout(platform::Size itemSize, double stripWidth, std::size_t count, std::int32_t selection);

    // The left edge at which the items, a tenth of an item apart, would sit centred, plus 12.
    double margin() const;
    ItemPlacement placementOfItem(std::size_t index) const;
    // The strip's scroll offset that centres the selected item.
    float offsetOfSelection() const;
    // The turn of an item's picture about the vertical axis, in perspective from its item.
    static platform::Transform3D imageTransform(Facing facing);
    static platform::Transform3D itemSublayerTransform();

    // The order in which a click looks for its item: the selected one, then outwards on the left,
    // then on the right (front to back where they overlap).
    std::vector<std::size_t> hitTestOrder() const;

    // A user's choice of item, kept to the items there are; -1 when there are none.
    static std::int32_t clampedSelection(std::int64_t index, std::size_t count);
    // After the content changes to `count` items: a selection that is still valid stays, one past
    // the end moves to the last item so that one item still faces the viewer; 0 for no items.
    static std::int32_t selectionAfterContentChange(std::int32_t selection, std::size_t count);

private:
    double pitch() const;

    platform::Size itemSize_;
    double stripWidth_;
    std::size_t count_;
    std::int32_t selection_;
};
