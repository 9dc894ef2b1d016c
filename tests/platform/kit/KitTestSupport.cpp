/*
 * Sends synthetic mouse and key input to kit windows through QTest and logs what a view receives.
 * Showing a window gives it a numbered title, by which the input helpers find its QWindow again.
 * Mouse positions are converted from the window's base coordinates to Qt's, and the event loop is
 * pumped after the input, so a test can check the recorded events straight away.
 */
#include "KitTestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <filesystem>

#include <cmath>

namespace kittest {

using namespace platform;

namespace {
// Only ever counts up, so titles made here don't repeat within a process; qtWindow() relies on
// that.
int windowCounter = 0;
}

std::shared_ptr<Window> showWindow(const Rect& contentRect, bool flippedContent) {
    auto window = std::make_shared<Window>(contentRect);
    window->setTitle("kit test window " + std::to_string(++windowCounter));
    window->contentView()->setFlipped(flippedContent);
    window->makeKeyAndOrderFront();
    QWindow* handle = qtWindow(*window);
    if (handle) (void)QTest::qWaitForWindowExposed(handle, 2000);
    pump();
    return window;
}

// Matches on the current title and visibility, so a window that is hidden gives null.
QWindow* qtWindow(const Window& window) {
    const QString title = QString::fromStdString(window.title());
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->title() == title && w->isVisible()) return w;
    return nullptr;
}

// Base y grows upward from the bottom of the content, Qt's downward from the top of the frame.
// With a 20 high bar over 100 of content, y 30 becomes 20 + 100 - 30 = 90. Rounding down keeps
// -0.5 outside at -1, where a plain cast would give 0.
QPoint qtPoint(const Window& window, Point base) {
    const Rect content = window.contentRectForFrameRect(window.frame());
    const double barHeight = window.frame().height() - content.height();
    return QPoint(static_cast<int>(std::floor(base.x)),
                  static_cast<int>(std::floor(barHeight + content.height() - base.y)));
}

void click(Window& window, Point base, Qt::KeyboardModifiers modifiers, Qt::MouseButton button) {
    QTest::mouseClick(qtWindow(window), button, modifiers, qtPoint(window, base));
    pump();
}

void doubleClick(Window& window, Point base) {
    QTest::mouseDClick(qtWindow(window), Qt::LeftButton, {}, qtPoint(window, base));
    pump();
}

void press(Window& window, Point base) {
    QTest::mousePress(qtWindow(window), Qt::LeftButton, {}, qtPoint(window, base));
    pump();
}

void release(Window& window, Point base) {
    QTest::mouseRelease(qtWindow(window), Qt::LeftButton, {}, qtPoint(window, base));
    pump();
}

void moveMouse(Window& window, Point base) {
    QTest::mouseMove(qtWindow(window), qtPoint(window, base));
    pump();
}

void keyClick(Window& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(qtWindow(window), key, modifiers);
    pump();
}

void pump() {
    QCoreApplication::processEvents();
    // Picks up what became ready during the first pass.
    QCoreApplication::processEvents();
}

std::string picturesFolder() {
    std::filesystem::create_directories(KIT_TEST_OUTPUT_DIR);
    return KIT_TEST_OUTPUT_DIR;
}

RecordingView::RecordingView(const Rect& frame, bool flipped, bool keepEvents)
    : View(frame), keep_(keepEvents) {
    setFlipped(flipped);
}

void RecordingView::record(const Event& e) {
    events.push_back({e.type, convertPoint(e.locationInWindow, nullptr), e.modifierFlags, e.clickCount,
                      e.keyCode, e.characters, e.charactersIgnoringModifiers});
}

// Recording comes first, so events set off by the base handler are logged after this one.
#define RECORD(handler)                           \
    void RecordingView::handler(const Event& e) { \
        record(e);                                \
        if (!keep_) View::handler(e);             \
    }
RECORD(mouseDown)
RECORD(mouseDragged)
RECORD(mouseUp)
RECORD(mouseEntered)
RECORD(mouseExited)
RECORD(mouseMoved)
RECORD(keyDown)
RECORD(scrollWheel)
#undef RECORD

}  // namespace kittest
