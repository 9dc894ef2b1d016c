// Laying out an AttributedString with Qt, shared by measuring and drawing. Internal to graphics.
#pragma once

#include <QSizeF>
#include <QTextLayout>

#include <memory>

#include "platform/graphics/AttributedString.h"

class QPaintDevice;

namespace platform {

// The graphical application, made now if nothing else was; throws std::logic_error when only a
// core application exists, since fonts cannot work then.
void requireGuiApplication();

// A 72-dpi picture on which one point is one pixel: the reference for measuring.
QPaintDevice* pointDevice();

struct LaidOutText {
    std::unique_ptr<QTextLayout> layout;
    QSizeF size;  // from the top-left of the box; lines are placed with y growing downward
};

// Lays `text` out in a box `width` wide (0 = as wide as the text), for drawing on `device` (null
// = the point device). Truncating modes shorten the text to fit that width.
LaidOutText layoutText(const AttributedString& text, double width, QPaintDevice* device);

}  // namespace platform
