/*
 * Converts colours, transforms, paths and fonts between the platform types and Qt's. The colour,
 * transform and path conversions depend only on their argument. toQFont first makes sure that a
 * graphical application exists, then sizes the font against the given device or, without one,
 * against a shared 72 dpi image.
 */
#include "platform/graphics/GraphicsQt.h"

#include <QFontDatabase>
#include <QPaintDevice>

#include <algorithm>
#include <stdexcept>

#include "platform/graphics/GuiApplication.h"
#include "platform/graphics/TextLayoutQt.h"

namespace platform {

QColor toQColor(Color c) {
    // std::clamp would let a NaN through, since its comparisons all fail, so NaN becomes 0 first.
    auto clamp = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(static_cast<float>(clamp(c.red)), static_cast<float>(clamp(c.green)),
                            static_cast<float>(clamp(c.blue)), static_cast<float>(clamp(c.alpha)));
}

Color fromQColor(const QColor& c) {
    // A QColor may hold another model such as HSV; converting first makes the components plain
    // RGB.
    const QColor rgb = c.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

QTransform toQTransform(const AffineTransform& t) {
    return QTransform(t.m11, t.m12, t.m21, t.m22, t.tx, t.ty);
}

AffineTransform fromQTransform(const QTransform& t) {
    return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
}

QPainterPath toQPainterPath(const BezierPath& path) {
    QPainterPath q;
    for (const PathElement& e : path.elements()) {
        switch (e.type) {
            case PathElement::Type::MoveTo:
                q.moveTo(toQt(e.points[0]));
                break;
            case PathElement::Type::LineTo:
                q.lineTo(toQt(e.points[0]));
                break;
            case PathElement::Type::CurveTo:
                q.cubicTo(toQt(e.points[0]), toQt(e.points[1]), toQt(e.points[2]));
                break;
            case PathElement::Type::Close:
                q.closeSubpath();
                break;
        }
    }
    // Set in both cases because a new QPainterPath starts with the odd-even rule.
    q.setFillRule(path.windingRule() == WindingRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    return q;
}

void requireGuiApplication() {
    // ensure() creates the application when there is none and the caller is on the main thread;
    // the exception is for when that does not succeed.
    if (!GuiApplication::ensure())
        throw std::logic_error("fonts and text need the graphical application: make a GuiApplication first");
}

QPaintDevice* pointDevice() {
    // Made on the first call and kept for the life of the process, so callers may hold the
    // pointer.
    static QImage* device = [] {
        auto* image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 72 dpi expressed per metre, so that logicalDpiY() answers 72.
        image->setDotsPerMeterX(2835);
        image->setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

QFont toQFont(const Font& font, const QPaintDevice* device) {
    requireGuiApplication();
    QFont q = font.family().empty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont)
                                    : QFont(QString::fromStdString(font.family()));
    const int dpi = (device ? device : pointDevice())->logicalDpiY();
    // A size of zero or less falls back to 12 points.
    const double size = font.pointSize() > 0 ? font.pointSize() : 12.0;
    // Qt turns points into pixels by dpi / 72, and this cancels it: 12 points at 96 dpi are set as
    // 9, which Qt draws 12 pixels high.
    q.setPointSizeF(size * 72.0 / (dpi > 0 ? dpi : 72));
    q.setBold(font.isBold());
    return q;
}

}  // namespace platform
