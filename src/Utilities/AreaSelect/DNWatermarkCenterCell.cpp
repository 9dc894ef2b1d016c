/*
 * Strokes a dashed outline in white, leaving the watermark image beneath uncovered.
 */
#include "Utilities/AreaSelect/DNWatermarkCenterCell.h"

void DNWatermarkCenterCell::drawCellInView(DNAreaSelector&, platform::GraphicsContext& context) {
    strokeDashedOutline(context, platform::Color::whiteColor());
}
