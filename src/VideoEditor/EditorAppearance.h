// Colours the editor's own controls share, standing in for the desktop's selection colours.
#pragma once

#include "platform/graphics/Color.h"

namespace editor_appearance {

// The fill behind a selected field or around a selected tile.
inline platform::Color selectedControlColor() {
    return platform::Color::rgb255(181, 213, 255);
}
inline platform::Color focusRingColor() {
    return platform::Color::rgb255(90, 150, 230, 0.8);
}
inline platform::Color controlTextColor() {
    return platform::Color::black();
}
inline platform::Color disabledControlTextColor() {
    return platform::Color::white(0.55);
}

}  // namespace editor_appearance
