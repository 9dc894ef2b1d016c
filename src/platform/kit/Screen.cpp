/*
 * Builds the list of displays from Qt's screens and converts points and rectangles between Qt's
 * desktop space and the kit's screen space. The conversions mirror y about the primary screen's
 * bottom edge, which is read afresh for each call and not cached.
 */
#include "platform/kit/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/graphics/GraphicsQt.h"
#include "platform/kit/ScreenQt.h"

namespace platform {

namespace {

// The desktop's y where the primary screen ends, the base of screen coordinates.
double primaryBottom() {
    // The application object may be a plain QCoreApplication, which has no screens; the cast then
    // gives null and the base is 0.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    QScreen* primary = app ? QGuiApplication::primaryScreen() : nullptr;
    if (!primary) return 0;
    const QRect g = primary->geometry();
    // QRect::bottom() is y + height - 1, so the edge is summed here: 1080 rather than 1079 for a
    // 1080-point screen at y 0.
    return g.y() + g.height();
}

Screen fromQScreen(QScreen* screen) {
    return Screen(screenRectFromQt(screen->geometry()), screenRectFromQt(screen->availableGeometry()),
                  fromQt(QRectF(screen->geometry())), screen->devicePixelRatio(),
                  screen->name().toStdString());
}

}  // namespace

// With the base at 1080, a Qt rectangle at y 100 and 200 high has its lower edge at 1080 - 300 =
// 780.
Rect screenRectFromQt(const QRectF& rect) {
    return flipRect(fromQt(rect), primaryBottom());
}

QRectF qtRectFromScreen(const Rect& rect) {
    return toQt(flipRect(rect, primaryBottom()));
}

Point screenPointFromQt(const QPointF& point) {
    return flipPoint(fromQt(point), primaryBottom());
}

QPointF qtPointFromScreen(Point point) {
    return toQt(flipPoint(point, primaryBottom()));
}

Screen::Screen(Rect frame, Rect visibleFrame, Rect desktopFrame, double scale, std::string name)
    : frame_(frame),
      visibleFrame_(visibleFrame),
      desktopFrame_(desktopFrame),
      scale_(scale),
      name_(std::move(name)) {}

Screen Screen::mainScreen() {
    auto all = screens();
    // front() relies on screens() returning at least one entry, display or not.
    return all.front();
}

std::vector<Screen> Screen::screens() {
    std::vector<Screen> result;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* primary = QGuiApplication::primaryScreen()) result.push_back(fromQScreen(primary));
        for (QScreen* s : QGuiApplication::screens())
            if (s != QGuiApplication::primaryScreen()) result.push_back(fromQScreen(s));
    }
    // Without a display (no graphical application) there is one screen with nothing on it.
    if (result.empty()) result.emplace_back(Rect(), Rect(), Rect(), 1.0, "");
    return result;
}

}  // namespace platform
