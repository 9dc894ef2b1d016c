/*
 * Shows an image inside a movable selection that keeps its relative place when the view is
 * resized. setFrameSize rescales the selection before the base class places the cells from it, and
 * drawRect paints the image below the handles.
 */
#include "Utilities/AreaSelect/DNImageWatermarkView.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"

using platform::Rect;

namespace {

Rect scaled(const Rect& r, double sx, double sy) {
    return Rect(r.origin.x * sx, r.origin.y * sy, r.size.width * sx, r.size.height * sy);
}

}  // namespace

DNImageWatermarkView::DNImageWatermarkView(const Rect& frame) : DNAreaSelector(frame) {
    setLowerLimitSize({30, 30});
    // The base version only stores; this class's own override would also create the cells, too
    // early during construction.
    DNAreaSelector::setSelectionArea(defaultSelectionForHeight(frame.height()));
}

void DNImageWatermarkView::setFrameSize(platform::Size size) {
    const platform::Size old = frame().size;
    Rect area;
    if (old.width > 0 && old.height > 0) {
        // The fraction survives a view without area. A selection (20, 10, 40, 20) in 200 x 100 is
        // kept as (0.1, 0.1, 0.2, 0.2); after a collapse to zero, growing to 400 x 300 restores
        // (40, 30, 80, 60).
        placeFraction_ = scaled(selectionArea(), 1 / old.width, 1 / old.height);
        area = scaled(selectionArea(), size.width / old.width, size.height / old.height);
    } else if (placeFraction_) {
        area = scaled(*placeFraction_, size.width, size.height);
    } else {
        area = defaultSelectionForHeight(size.height);
    }
    DNAreaSelector::setSelectionArea(area);
    DNAreaSelector::setFrameSize(size);
}

void DNImageWatermarkView::setSelectionArea(const Rect& area) {
    DNAreaSelector::setSelectionArea(area);
    refreshDragCellPosition();
}

void DNImageWatermarkView::setImage(const platform::Image& image) {
    image_ = image;
    setNeedsDisplay(true);
}

void DNImageWatermarkView::drawRect(platform::GraphicsContext& context, const Rect& dirtyRect) {
    // Without a valid image nothing is drawn, handles included.
    if (!image_.isValid()) return;
    context.saveGraphicsState();
    // Transparency is a percentage: 30 draws at opacity 0.7, and values outside 0 to 100 are
    // clamped.
    context.drawImage(image_, selectionArea(), {}, platform::CompositeOperation::SourceOver,
                      std::clamp(1.0 - transparency_ / 100.0, 0.0, 1.0));
    context.restoreGraphicsState();
    if (editabled()) DNAreaSelector::drawRect(context, dirtyRect);
}
