/*
 * Draws the ordinary button first and then a small dark triangle over it near the right edge.
 */
#include "panels/NXProfileButton.h"

#include "platform/graphics/GraphicsContext.h"

using namespace platform;

BezierPath NXProfileButton::dropDownMarkPath() const {
    // On a button 100 by 22 the mark starts at x 80, y 8 and is 6 points square, leaving 14 points
    // free on its right.
    const double x0 = bounds().size.width - 20;
    const double y0 = (bounds().size.height - 6) / 2;
    // The tip is the lower point on screen, whichever way the button counts y.
    const double tipY = isFlipped() ? y0 + 6 : y0;
    const double baseY = isFlipped() ? y0 : y0 + 6;
    BezierPath path;
    path.moveTo({x0 + 3, tipY});
    path.lineTo({x0, baseY});
    path.lineTo({x0 + 6, baseY});
    path.closePath();
    return path;
}

void NXProfileButton::drawRect(GraphicsContext& context, const Rect& dirtyRect) {
    Button::drawRect(context, dirtyRect);
    context.saveGraphicsState();
    context.setFillColor(Color::darkGray());
    context.fillPath(dropDownMarkPath());
    context.restoreGraphicsState();
}
