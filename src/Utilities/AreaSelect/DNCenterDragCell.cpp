/*
 * Draws the inner area of a selector and picks its hand cursors. drawCellInView strokes a dashed
 * outline just inside the frame and then calls the virtual drawShelteInView, so a subclass can
 * change the shading and keep the outline. Both drawing helpers save and restore the graphics
 * state, so their colours do not carry over into later drawing.
 */
#include "Utilities/AreaSelect/DNCenterDragCell.h"

#include "Utilities/AreaSelect/DNAreaSelector.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

using platform::BezierPath;
using platform::Color;
using platform::Cursor;

void DNCenterDragCell::drawCellInView(DNAreaSelector& view, platform::GraphicsContext& context) {
    strokeDashedOutline(context, Color::whiteColor());
    drawShelteInView(view, context);
}

void DNCenterDragCell::drawShelteInView(DNAreaSelector& view, platform::GraphicsContext& context) {
    fillOutside(view, context, Color::rgb(0.25, 0.25, 0.25, 0.8));
}

Cursor DNCenterDragCell::cursorForMouseEnter() const {
    return Cursor::openHandCursor();
}

Cursor DNCenterDragCell::cursorForMouseDown() const {
    return Cursor::closedHandCursor();
}

void DNCenterDragCell::strokeDashedOutline(platform::GraphicsContext& context, Color color) const {
    BezierPath outline = BezierPath::rect(frame().inset(1, 1));
    outline.setLineDash({4, 2}, 0);
    outline.setLineJoinStyle(platform::LineJoin::Round);
    context.saveGraphicsState();
    context.setStrokeColor(color);
    context.strokePath(outline);
    context.restoreGraphicsState();
}

void DNCenterDragCell::fillOutside(platform::View& view, platform::GraphicsContext& context,
                                   Color color) const {
    BezierPath shade = BezierPath::rect(view.bounds());
    shade.appendRect(frame());
    // Points inside the frame are enclosed by both rectangles, an even count, and stay unpainted;
    // points outside it are enclosed once and are filled.
    shade.setWindingRule(platform::WindingRule::EvenOdd);
    context.saveGraphicsState();
    context.setFillColor(color);
    context.fillPath(shade);
    context.restoreGraphicsState();
}
