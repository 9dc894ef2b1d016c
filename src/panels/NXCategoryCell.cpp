/*
 * Draws one row of the category list: icon, title and an arrow pointing right, or the title alone
 * for a group row. drawWithFrame asks the table for the row and its selection, then passes what is
 * left of the frame from the icon to the arrow and the title. The selection is kept in the cell,
 * and attributedTitle reads it for the text colour, so it must be set before any drawing.
 */
#include "panels/NXCategoryCell.h"

#include <algorithm>
#include <cmath>

#include "controls/NXIPhoneTableView.h"

using namespace platform;

NXCategoryCell::NXCategoryCell() = default;

AttributedString NXCategoryCell::attributedTitle() const {
    AttributedString text(title_, TextAttributes(font_, isSelected_ ? Color::whiteColor() : textColor_));
    text.setLineBreakMode(LineBreakMode::TruncateTail);
    return text;
}

Size NXCategoryCell::cellSize() const {
    Size size = attributedTitle().size();
    if (image_.isValid()) size.width += image_.size().width + kIconMargin;
    return size;
}

Rect NXCategoryCell::titleRectForBounds(const Rect& bounds) const {
    const double textHeight = attributedTitle().size().height;
    // In a 100 x 30 frame at the origin, text 16 high gets x 3, y -0.5 + 7 = 6.5 and width 97.
    return Rect(bounds.origin.x + 3, bounds.origin.y - 0.5 + (bounds.size.height - textHeight) / 2,
                std::max(0.0, bounds.size.width - 3), textHeight);
}

BezierPath NXCategoryCell::arrowPathForRect(const Rect& rect) {
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    BezierPath path;
    // Runs from one left corner to the middle of the right edge and on to the other left corner,
    // so the tip points right whether or not the view is flipped.
    path.moveTo({x, y + h});
    path.lineTo({x + w, y + h / 2});
    path.lineTo({x, y});
    path.closePath();
    return path;
}

void NXCategoryCell::drawInteriorWithFrame(GraphicsContext& context, const Rect& frame) const {
    Rect rect = titleRectForBounds(frame);
    // Adds to the inset of 3 from titleRectForBounds, so the title starts 8 points into the frame.
    rect.origin.x += 5;
    rect.size.width = std::max(0.0, rect.size.width - 5);
    context.drawText(attributedTitle(), rect);
}

// Cuts the icon's area off the left of `frame` and draws the icon there: a 20-point icon as it is,
// any other at its own size within 24 points, cropped to them, never scaled.
void NXCategoryCell::drawIcon(GraphicsContext& context, Rect& frame, bool flipped) const {
    // Sizes are cut to whole points before comparing, so an icon 20.4 points wide still counts as
    // standard.
    const bool standard = static_cast<int>(image_.size().width) == static_cast<int>(kIconSide) &&
                          static_cast<int>(image_.size().height) == static_cast<int>(kIconSide);
    const double side = standard ? kIconSide : kOtherIconSide;
    const Rect area(frame.origin, Size{side + kIconMargin, frame.size.height});
    // The caller's rectangle is changed here, which is how the title and arrow come to start after
    // the icon.
    frame.origin.x += area.size.width;
    frame.size.width -= area.size.width;
    if (drawsBackground_) context.fillRect(area, backgroundColor_);

    // The icon's box, side x side, centred in the row's height.
    const double boxX = area.origin.x + kIconMargin;
    // For a whole-number side both forms give the same offset: a row 31 high with side 20 gives 26
    // - 20 = 6 and ceil(5.5) = 6.
    const double boxY = flipped ? area.origin.y + std::ceil((frame.size.height + side) / 2) - side
                                : area.origin.y + std::ceil((frame.size.height - side) / 2);
    if (standard) {
        context.drawImage(image_, Rect(boxX, boxY, side, side));
        return;
    }
    // A 30 x 40 icon shows 24 x 24 points, taken from x 0, y 16 of the image; a 10 x 16 one is
    // drawn whole, 7 and 4 points into the box.
    const Size shown{std::min(image_.size().width, side), std::min(image_.size().height, side)};
    const Rect destination(boxX + (side - shown.width) / 2, boxY + (side - shown.height) / 2, shown.width,
                           shown.height);
    context.drawImage(image_, destination, Rect({0, image_.size().height - shown.height}, shown));
}

void NXCategoryCell::drawWithFrame(GraphicsContext& context, const Rect& frame, NXIPhoneTableView& table) {
    // The row is looked up from a point 10 points inside the frame, so the frame must be in the
    // table's coordinates.
    const int row = table.rowAtPoint({frame.origin.x + 10, frame.origin.y + 10});
    isSelected_ = row >= 0 && table.selectedRow() == row;
    if (table.isGroupAtRowIndex(row)) {
        drawInteriorWithFrame(context, frame);
        return;
    }

    Rect rest = frame;
    if (image_.isValid()) drawIcon(context, rest, table.isFlipped());

    const Rect textArea(rest.origin,
                        Size{std::max(0.0, rest.size.width - kArrowAreaWidth), rest.size.height});
    // The arrow keeps 10 points clear above and below: in a row 44 high it is 24 high.
    const Rect arrow(rest.origin.x + textArea.size.width, rest.origin.y + 10, kArrowAreaWidth - 8,
                     rest.size.height - 20);
    // Saving and restoring keeps the arrow's fill colour from reaching later drawing.
    context.saveGraphicsState();
    context.setFillColor(isSelected_ ? Color::whiteColor() : Color::darkGray());
    context.fillPath(arrowPathForRect(arrow));
    context.restoreGraphicsState();

    drawInteriorWithFrame(context, textArea);
}
