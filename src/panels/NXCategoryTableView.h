// NXCategoryTableView: a category table of the profile chooser. It draws its rows through an
// NXCategoryCell (icon, title, arrow) that its delegate fills before each row is drawn, and it
// ignores clicks on rows the delegate does not let the user select (the group headings).
// Main thread only.
#pragma once

#include "controls/NXIPhoneTableView.h"
#include "panels/NXCategoryCell.h"

// What a category table asks of its delegate besides the ordinary table questions.
class NXCategoryTableDelegate : public controls::TableViewDelegate {
public:
    virtual bool shouldSelectRow(controls::TableView& table, int row) {
        (void)table, (void)row;
        return true;
    }
    // Before the row is drawn: the cell already carries the row's title and no icon.
    virtual void willDisplayCell(controls::TableView& table, NXCategoryCell& cell, int row) {
        (void)table, (void)cell, (void)row;
    }
};

class NXCategoryTableView : public NXIPhoneTableView {
public:
    explicit NXCategoryTableView(const platform::Rect& frame = {});

    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(const platform::Event& event) override;
    void drawRow(platform::GraphicsContext& context, int row, const platform::Rect& clip) override;
    // The pinned heading on the table's own background, so that no row shows through its
    // translucent band while the list scrolls under it.
    void drawStickyRow(platform::GraphicsContext& context, int row, const platform::Rect& clip) override;

    // The cell as it was prepared for the row drawn last.
    const NXCategoryCell& cell() const { return cell_; }
    // Fills the cell for a row as the drawing does, without drawing.
    NXCategoryCell& prepareCellForRow(int row);

private:
    std::shared_ptr<NXCategoryTableDelegate> categoryDelegate() const;

    NXCategoryCell cell_;
};
