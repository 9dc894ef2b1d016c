/*
 * Passes drawing to the cell, with the full bounds whatever area is dirty.
 */
#include "tableView/DNTextField.h"

void DNTextField::drawRect(platform::GraphicsContext& context, const platform::Rect&) {
    cell_.drawWithFrame_inView(context, bounds(), *this);
}
