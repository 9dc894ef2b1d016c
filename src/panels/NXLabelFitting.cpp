/*
 * Measures a label's text against its text rectangle and lowers the font size until it fits.
 */
#include "panels/NXLabelFitting.h"

bool NXLabelTextFits(const platform::TextField& label, const platform::Font& font) {
    const platform::Rect room = label.textRect();
    if (label.lineBreakMode() != platform::LineBreakMode::WordWrap)
        return font.widthOfString(label.stringValue()) <= room.width();
    platform::AttributedString text(label.stringValue(), platform::TextAttributes(font));
    text.setLineBreakMode(platform::LineBreakMode::WordWrap);
    return text.boundingSizeForWidth(room.width()).height <= room.height();
}

void NXFitLabelFont(platform::TextField& label, const platform::Font& preferred, double minimumSize) {
    platform::Font font = preferred;
    // From 13 with a minimum of 10, sizes 13, 12 and 11 are tested; if 11 fails, 10 is taken
    // untested, so the tool tip line measures again.
    for (double size = preferred.pointSize(); size > minimumSize && !NXLabelTextFits(label, font); --size)
        font = preferred.withSize(size - 1);
    label.setFont(font);
    label.setToolTip(NXLabelTextFits(label, font) ? std::string() : label.stringValue());
}
