// Bridge between the graphics types and Qt, for the interface kit only: code outside
// src/platform never includes this header.
//
// Plain conversions keep coordinates as they are; where a y-down Qt space meets a lower-left
// space, use flipRect/flipPoint from Geometry.h with the height of the y-down space.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

class QPaintDevice;

namespace platform {

inline QPointF toQt(Point p) {
    return {p.x, p.y};
}
inline QSizeF toQt(Size s) {
    return {s.width, s.height};
}
inline QRectF toQt(const Rect& r) {
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}
inline Point fromQt(const QPointF& p) {
    return {p.x(), p.y()};
}
inline Size fromQt(const QSizeF& s) {
    return {s.width(), s.height()};
}
inline Rect fromQt(const QRectF& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

QColor toQColor(Color c);
Color fromQColor(const QColor& c);
QTransform toQTransform(const AffineTransform& t);
AffineTransform fromQTransform(const QTransform& t);
// The outline with its fill rule; stroke settings do not travel with a QPainterPath.
QPainterPath toQPainterPath(const BezierPath& path);

// The font sized so that one point is one logical pixel on `device` (or on a plain image when
// null), whatever the device's resolution.
QFont toQFont(const Font& font, const QPaintDevice* device = nullptr);

// The picture's pixels at `scale` pixels per point (SVG pictures rendered at that scale), as
// premultiplied ARGB with the device pixel ratio set to the scale. Null for an invalid image.
QImage toQImage(const Image& image, double scale = 1.0);
// A bitmap's own pixels at their own resolution; a vector picture rendered at `vectorScale`.
QImage nativeQImage(const Image& image, double vectorScale = 1.0);
// A vector picture rendered to exactly `width` x `height` pixels, stretched when the proportions
// differ (a strip drawn across a window needs no more pixels than it covers). Device pixel ratio
// 1; renderings are cached with the picture. Null for anything but a vector picture.
QImage vectorQImageOfPixelSize(const Image& image, int width, int height);
// Takes the pixels as they are; the size in points is the pixel size over `scale`.
Image imageFromQImage(const QImage& image, double scale = 1.0, std::string name = {});
// A picture file's bytes, the file opened by its name's own bytes: Qt takes file names as UTF-8
// text and cannot open a Latin-1 desktop's "Fr\xfchling.jpg". Empty when it cannot be read.
QByteArray pictureFileBytes(const std::string& path);

}  // namespace platform
