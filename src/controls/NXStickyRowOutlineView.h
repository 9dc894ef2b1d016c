// NXStickyRowOutlineView: an outline view that pins its sticky items (by default its group items)
// at the top while their section scrolls underneath. Main thread only.
#pragma once

#include "controls/OutlineView.h"

class NXStickyRowOutlineView : public controls::OutlineView {
public:
    explicit NXStickyRowOutlineView(const platform::Rect& frame = {}) : OutlineView(frame) {}

    // By the outline's delegate about the row's item: sticky, else group, else not sticky.
    bool isRowSticky(int row) override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
};
