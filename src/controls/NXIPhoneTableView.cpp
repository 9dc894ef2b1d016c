/*
 * Gives sticky rows a look of their own: a gradient band with shadowed, vertically centred text in
 * place of ordinary cells. drawRect lets the base table paint first and then draws the pinned
 * header over it. drawStickyRow raises a flag around drawRow, and that flag is how drawRow tells
 * the pinned copy of a row from the same row in its normal place.
 */
#include "controls/NXIPhoneTableView.h"

#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsContext.h"

using platform::Color;
using platform::Rect;

NXIPhoneTableView::NXIPhoneTableView(const Rect& frame) : TableView(frame) {
    setGridColor(Color::white(0.849, 1));
    setGridStyleMask(controls::SolidHorizontalGridLineMask);
}

void NXIPhoneTableView::drawRect(platform::GraphicsContext& context, const Rect& dirtyRect) {
    TableView::drawRect(context, dirtyRect);
    drawStickyRowHeader();
}

bool NXIPhoneTableView::isGroupAtRowIndex(int row) {
    auto d = delegate();
    return d && d->tableView_isGroupRow(*this, row).value_or(false);
}

void NXIPhoneTableView::drawStickyRow(platform::GraphicsContext& context, int row, const Rect& clip) {
    _isDrawingStickyRow = true;
    drawRow(context, row, clip);
    _isDrawingStickyRow = false;
}

void NXIPhoneTableView::drawRow(platform::GraphicsContext& context, int row, const Rect& clip) {
    if (!isRowSticky(row)) {
        TableView::drawRow(context, row, clip);
        return;
    }
    // The band covers the whole row, whatever part of it the clip asks for.
    const Rect rr = rectOfRow(row);
    if (!_isDrawingStickyRow) {
        // The band is only 0.9 opaque, so the row's own place gets a background first. This comes
        // before the early return, which therefore still leaves the place painted.
        drawBackgroundInClipRect(context, rr);
        // The pinned header shows this row already.
        if (rr.intersects(stickyRowHeaderRect())) return;
    }
    platform::Gradient(Color::rgb(0.49, 0.556, 0.6, 0.9), Color::rgb(0.665, 0.706, 0.738, 0.9))
        .drawInRect(context, rr, 90);
    const platform::TextAttributes attributes(platform::Font::boldSystemFont(14), Color::whiteColor());
    // Saved so that the text shadow does not carry over to the rules or to rows drawn later.
    context.saveGraphicsState();
    context.setShadow(platform::Shadow{{1, -1}, 0, Color::white(0.5, 1)});
    for (int column = 0; column < static_cast<int>(tableColumns().size()); ++column) {
        const Rect cell = frameOfCellAtColumn(column, row).inset(4, 0);
        platform::AttributedString text(stringValueAt(column, row), attributes);
        text.setLineBreakMode(platform::LineBreakMode::TruncateTail);
        // The text box never grows taller than the cell: in a 20-point cell, 16-point text starts
        // 8 above the middle.
        const double h = std::min(cell.height(), text.size().height);
        context.drawText(text, Rect(cell.minX(), cell.midY() - h / 2, cell.width(), h));
    }
    context.restoreGraphicsState();
    context.saveGraphicsState();
    context.setStrokeColor(Color::white(0.5, 1));
    context.strokeLine({rr.minX(), rr.minY()}, {rr.maxX(), rr.minY()});
    context.strokeLine({rr.minX(), rr.maxY()}, {rr.maxX(), rr.maxY()});
    context.restoreGraphicsState();
}
