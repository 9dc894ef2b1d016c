/*
 * Decides from the delegate's answers which outline rows stick, and paints the pinned header after
 * the rows so that it lies over them.
 */
#include "controls/NXStickyRowOutlineView.h"

bool NXStickyRowOutlineView::isRowSticky(int row) {
    auto d = outlineDelegate();
    if (!d) return false;
    const platform::ObjectPtr item = itemAtRow(row);
    // An explicit no ends the search here; only a missing answer moves on to the group question.
    if (auto sticky = d->outlineView_isStickyItem(*this, item)) return *sticky;
    if (auto group = d->outlineView_isGroupItem(*this, item)) return *group;
    return false;
}

void NXStickyRowOutlineView::drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) {
    OutlineView::drawRect(context, dirtyRect);
    drawStickyRowHeader();
}
