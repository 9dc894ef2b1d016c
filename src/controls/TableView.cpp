/*
 * Lays out, draws and selects equal-height rows whose count and texts come from the two FromSource
 * methods. The count is cached in rows_, which bounds the geometry, hit testing and drawing, so
 * reloadData has to run after the source or its number of rows changes; setting the source alone
 * does not do it. Texts are not cached: drawing a cell asks for its text again. Clicks pass
 * through rowAtPoint to the selection methods, which ask for a redraw and then tell the delegate.
 */
#include "controls/TableView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"

using platform::Rect;

namespace controls {

TableView::TableView(const Rect& frame) : View(frame) {}

TableView::~TableView() = default;

void TableView::setNeedsDisplay(bool flag) {
    // The count is part of the pinned header's state, so a redraw request after a change of data,
    // colour or selection also makes the header's picture out of date.
    if (flag) ++generation_;
    View::setNeedsDisplay(flag);
}

void TableView::addTableColumn(TableColumn column) {
    columns_.push_back(std::move(column));
    setNeedsDisplay(true);
}

void TableView::setRowHeight(double height) {
    // The height must stay above zero because rowAtPoint and drawRect divide by it.
    rowHeight_ = height > 0 ? height : 1;
    reloadData();
}

void TableView::setBackgroundColor(platform::Color color) {
    backgroundColor_ = color;
    setNeedsDisplay(true);
}

void TableView::setGridColor(platform::Color color) {
    gridColor_ = color;
    setNeedsDisplay(true);
}

void TableView::setGridStyleMask(unsigned mask) {
    gridStyleMask_ = mask;
    setNeedsDisplay(true);
}

int TableView::numberOfRowsFromSource() {
    auto source = dataSource_.lock();
    return source ? std::max(0, source->numberOfRowsInTableView(*this)) : 0;
}

std::string TableView::textFromSource(const TableColumn& column, int row) {
    auto source = dataSource_.lock();
    return source ? source->objectValue(*this, column, row) : std::string();
}

void TableView::viewDidMoveToSuperview() {
    View::viewDidMoveToSuperview();
    // The width is taken from the superview, so it has to be worked out again when that changes.
    reloadData();
}

void TableView::reloadData() {
    rows_ = numberOfRowsFromSource();
    // Selection is kept by index, not by content: with {1, 4} selected and 3 rows left, {1}
    // remains. The delegate is not told about rows dropped here.
    std::set<int> kept;
    for (int row : selection_)
        if (row < rows_) kept.insert(row);
    selection_ = std::move(kept);
    const double width = superview() ? superview()->bounds().width() : frame().width();
    setFrameSize({width, rows_ * rowHeight_});
    setNeedsDisplay(true);
}

Rect TableView::rectOfRow(int row) const {
    if (row < 0 || row >= rows_) return Rect();
    return Rect(0, row * rowHeight_, bounds().width(), rowHeight_);
}

int TableView::rowAtPoint(platform::Point point) const {
    if (point.x < 0 || point.x >= bounds().width() || point.y < 0) return -1;
    // A row owns its top edge but not its bottom one: with rows 20 high, y = 40 and y = 45 both
    // give row 2.
    const int row = static_cast<int>(std::floor(point.y / rowHeight_));
    return row < rows_ ? row : -1;
}

Rect TableView::frameOfCellAtColumn(int column, int row) const {
    const Rect r = rectOfRow(row);
    if (r.isEmpty() || column < 0 || column >= static_cast<int>(columns_.size())) return Rect();
    double x = 0;
    for (int i = 0; i < column; ++i) x += columns_[static_cast<std::size_t>(i)].width;
    // The last column takes the rest of the row.
    const bool last = column + 1 == static_cast<int>(columns_.size());
    // With two columns of width 100 in a row 250 wide, the last one gets 150; when the earlier
    // columns already fill the row it gets 0 rather than a negative width.
    const double width =
        last ? std::max(0.0, r.width() - x) : columns_[static_cast<std::size_t>(column)].width;
    return Rect(x, r.minY(), width, r.height());
}

void TableView::scrollRowToVisible(int row) {
    const Rect r = rectOfRow(row);
    if (!r.isEmpty()) scrollRectToVisible(r);
}

void TableView::selectRowIndexes(const std::set<int>& rows, bool extend) {
    if (!extend) selection_.clear();
    for (int row : rows)
        if (row >= 0 && row < rows_) selection_.insert(row);
    // Redraw and notice follow even when the set ends up as it was, unlike in deselectRow, which
    // stays quiet if the row was not selected.
    setNeedsDisplay(true);
    if (auto d = delegate()) d->tableViewSelectionDidChange(*this);
}

void TableView::deselectRow(int row) {
    if (selection_.erase(row) == 0) return;
    setNeedsDisplay(true);
    if (auto d = delegate()) d->tableViewSelectionDidChange(*this);
}

std::string TableView::stringValueAt(int column, int row) {
    if (column < 0 || column >= static_cast<int>(columns_.size()) || row < 0 || row >= rows_) return {};
    return textFromSource(columns_[static_cast<std::size_t>(column)], row);
}

platform::AttributedString TableView::preparedCellText(int column, int row) {
    platform::TextAttributes attributes(platform::Font::systemFont(13), isRowSelected(row)
                                                                            ? platform::Color::whiteColor()
                                                                            : platform::Color::black());
    platform::AttributedString text(stringValueAt(column, row), attributes);
    text.setLineBreakMode(platform::LineBreakMode::TruncateTail);
    return text;
}

void TableView::drawBackgroundInClipRect(platform::GraphicsContext& context, const Rect& clip) {
    context.fillRect(clip, backgroundColor_);
}

void TableView::drawRow(platform::GraphicsContext& context, int row, const Rect&) {
    const Rect r = rectOfRow(row);
    if (isRowSelected(row)) context.fillRect(r, platform::Color::rgb(0.22, 0.46, 0.84));
    drawCellsOfRow(context, row);
}

void TableView::drawCellsOfRow(platform::GraphicsContext& context, int row) {
    for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
        const Rect cell = frameOfCellAtColumn(column, row).inset(4, 0);
        const platform::AttributedString text = preparedCellText(column, row);
        // Text is centred in the row and never taller than it: a 16 point text in a 20 point row
        // starts 2 points down.
        const double h = std::min(cell.height(), text.size().height);
        context.drawText(text, Rect(cell.minX(), cell.midY() - h / 2, cell.width(), h));
    }
}

void TableView::drawRect(platform::GraphicsContext& context, const Rect& dirtyRect) {
    drawBackgroundInClipRect(context, dirtyRect);
    if (rows_ == 0) return;
    // Only rows touching the dirty area are drawn: with rows 20 high, 30 to 70 gives rows 1 to 3.
    // An area wholly below the last row makes first exceed last, and the loops do nothing.
    const int first = std::max(0, static_cast<int>(std::floor(dirtyRect.minY() / rowHeight_)));
    const int last = std::min(rows_ - 1, static_cast<int>(std::floor(dirtyRect.maxY() / rowHeight_)));
    for (int row = first; row <= last; ++row) drawRow(context, row, dirtyRect);
    // The lines come after the rows so that a selected row's fill does not cover them.
    if (gridStyleMask_ & SolidHorizontalGridLineMask) {
        context.saveGraphicsState();
        context.setStrokeColor(gridColor_);
        for (int row = first; row <= last; ++row) {
            // Half a point up keeps a one point line inside its row: for row 0 at height 20 it
            // covers 19 to 20.
            const double y = (row + 1) * rowHeight_ - 0.5;
            context.strokeLine({dirtyRect.minX(), y}, {dirtyRect.maxX(), y});
        }
        context.restoreGraphicsState();
    }
}

void TableView::mouseDown(const platform::Event& event) {
    const int row = rowAtPoint(convertPoint(event.locationInWindow, nullptr));
    if (row < 0) {
        // The test keeps the delegate from being told when there was nothing to clear.
        if (!selection_.empty()) selectRowIndexes({}, false);
        return;
    }
    // With Command a click toggles its row and leaves the others; without it, the clicked row
    // becomes the whole selection, even if it was already part of a larger one.
    const bool extend = (event.modifierFlags & platform::CommandKeyMask) != 0;
    if (extend && isRowSelected(row))
        deselectRow(row);
    else
        selectRowIndexes({row}, extend);
}

}  // namespace controls
