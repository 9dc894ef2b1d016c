/*
 * Paints a 10-point disc in the middle of the cell's frame and a ring 6 points across inside it.
 * The dot's size is fixed, so the frame decides only where it sits.
 */
#include "Utilities/AreaSelect/DNWindowDragCell.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

void DNWindowDragCell::drawCellInView(DNAreaSelector&, platform::GraphicsContext& context) {
    const platform::Rect dot(frame().midX() - 5, frame().midY() - 5, 10, 10);
    context.saveGraphicsState();
    context.setFillColor(platform::Color::gray());
    context.fillPath(platform::BezierPath::oval(dot));
    context.setStrokeColor(platform::Color::whiteColor());
    context.strokePath(platform::BezierPath::oval(dot.inset(2, 2)));
    context.restoreGraphicsState();
}
