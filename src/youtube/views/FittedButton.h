// Laying out buttons whose titles differ in length from language to language.
#pragma once

#include <algorithm>

#include "platform/kit/Button.h"

// Makes the button as wide as its title needs, and at least `minimumWidth`, keeping its origin and
// height; answers the width.
inline double widenToFit(platform::Button& button, double minimumWidth) {
    const platform::Rect frame = button.frame();
    button.sizeToFit();
    const double width = std::max(minimumWidth, button.frame().width());
    button.setFrame(platform::Rect(frame.minX(), frame.minY(), width, frame.height()));
    return width;
}
