/*
 * Paints the outline, the shading around it and a size label, all placed from the cell's frame.
 * The graphics state is saved and restored around them so that colours don't carry over to cells
 * drawn later.
 */
#include "Utilities/AreaSelect/DNWindowCenterCell.h"

#include <cmath>

#include "Utilities/AreaSelect/DNAreaSelector.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"

using platform::Color;

std::string DNWindowCenterCell::sizeLabel() const {
    // The cast drops the fraction: 199.9 shows as 199.
    const auto w = static_cast<long long>(std::fabs(frame().size.width));
    const auto h = static_cast<long long>(std::fabs(frame().size.height));
    return std::to_string(w) + "\n" + std::to_string(h);
}

void DNWindowCenterCell::drawCellInView(DNAreaSelector& view, platform::GraphicsContext& context) {
    context.saveGraphicsState();
    strokeDashedOutline(context, Color::black());
    fillOutside(view, context, Color::rgb(0.1, 0.1, 0.1, 0.6));
    const platform::AttributedString label(
        sizeLabel(), platform::TextAttributes(platform::Font::systemFont(8), Color::redColor()));
    // Drawn after the shading, which would otherwise dim the label outside the rectangle.
    context.drawTextAtPoint(label, {frame().maxX() + 5, frame().minY() - 25});
    context.restoreGraphicsState();
}
