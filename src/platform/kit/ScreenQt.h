// The one place where Qt's desktop geometry (top-left of the primary screen, y down) meets the
// kit's screen coordinates (lower-left of the primary screen, y up).
#pragma once

#include <QRect>

#include "platform/graphics/Geometry.h"

namespace platform {

Rect screenRectFromQt(const QRectF& rect);
QRectF qtRectFromScreen(const Rect& rect);
Point screenPointFromQt(const QPointF& point);
QPointF qtPointFromScreen(Point point);

}  // namespace platform
