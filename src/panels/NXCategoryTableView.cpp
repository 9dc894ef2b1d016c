/*
 * Reuses a single cell for the ordinary rows: each draw refills it with title and colour, lets the
 * delegate adjust it, then paints it over the selection band. Pinned rows and tables without
 * columns go to the base class. Clicks ask the delegate first.
 */
#include "panels/NXCategoryTableView.h"

#include "platform/kit/Event.h"

using platform::Color;
using platform::Rect;

NXCategoryTableView::NXCategoryTableView(const Rect& frame) : NXIPhoneTableView(frame) {}

std::shared_ptr<NXCategoryTableDelegate> NXCategoryTableView::categoryDelegate() const {
    return std::dynamic_pointer_cast<NXCategoryTableDelegate>(delegate());
}

void NXCategoryTableView::mouseDown(const platform::Event& event) {
    const int row = rowAtPoint(convertPoint(event.locationInWindow, nullptr));
    auto d = categoryDelegate();
    // Clicks outside the rows, or without a category delegate, still reach the base class.
    if (row >= 0 && d && !d->shouldSelectRow(*this, row)) return;
    NXIPhoneTableView::mouseDown(event);
}

NXCategoryCell& NXCategoryTableView::prepareCellForRow(int row) {
    cell_.setStringValue(stringValueAt(0, row));
    // Clears the icon left by the previously prepared row; the delegate comes last so that its
    // settings win.
    cell_.setImage({});
    cell_.setTextColor(isRowSelected(row) ? Color::whiteColor() : Color::black());
    if (auto d = categoryDelegate()) d->willDisplayCell(*this, cell_, row);
    return cell_;
}

void NXCategoryTableView::drawRow(platform::GraphicsContext& context, int row, const Rect& clip) {
    if (isRowSticky(row) || tableColumns().empty()) {
        NXIPhoneTableView::drawRow(context, row, clip);
        return;
    }
    if (isRowSelected(row)) context.fillRect(rectOfRow(row), Color::rgb(0.22, 0.46, 0.84));
    prepareCellForRow(row).drawWithFrame(context, frameOfCellAtColumn(0, row), *this);
}

void NXCategoryTableView::drawStickyRow(platform::GraphicsContext& context, int row, const Rect& clip) {
    drawBackgroundInClipRect(context, rectOfRow(row));
    NXIPhoneTableView::drawStickyRow(context, row, clip);
}
