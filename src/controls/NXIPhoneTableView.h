// NXIPhoneTableView: a table with its own group-row look (a blue-grey band with white bold text and
// grey rules above and below) whose group rows stay pinned at the top, shown opaque; the category
// tables of the profile chooser use it. Main thread only.
#pragma once

#include "controls/TableView.h"

class NXIPhoneTableView : public controls::TableView {
public:
    explicit NXIPhoneTableView(const platform::Rect& frame = {});

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    // Sticky rows in the group-row look; other rows as any table draws them.
    void drawRow(platform::GraphicsContext& context, int row, const platform::Rect& clip) override;
    void drawStickyRow(platform::GraphicsContext& context, int row, const platform::Rect& clip) override;
    unsigned stickyRowHeaderTransition() const override { return controls::NXStickyRowTransitionNone; }
    // The delegate's group-row answer for the row (no answer: not a group).
    bool isGroupAtRowIndex(int row);

private:
    bool _isDrawingStickyRow = false;
};
