// NXStickyRowTableView: a table that pins its sticky rows (by default its group rows) at the top
// while their section scrolls underneath. Main thread only.
#pragma once

#include "controls/TableView.h"

class NXStickyRowTableView : public controls::TableView {
public:
    explicit NXStickyRowTableView(const platform::Rect& frame = {}) : TableView(frame) {}

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override {
        TableView::drawRect(context, dirtyRect);
        drawStickyRowHeader();
    }
};
