/*
 * Makes a switch button whose cursor rectangle starts at zero, in the view's own coordinates.
 */
#include "controls/DNCheckBox.h"

DNCheckBox::DNCheckBox(const platform::Rect& frame) : Button(frame) {
    setButtonType(platform::ButtonType::Switch);
}

void DNCheckBox::setupCursor() {
    addCursorRect(platform::Rect(platform::ZeroPoint, frame().size), platform::Cursor::pointingHandCursor());
}
