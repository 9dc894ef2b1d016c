// The Qt side of windows, for the interface kit's own files: the top-level widget and the entry
// points through which the views' widgets hand their Qt events to the window.
#pragma once

#include <QWidget>

#include "platform/kit/Window.h"

class QHideEvent;
class QMenuBar;
class QKeyEvent;
class QMouseEvent;
class QHelpEvent;
class QWheelEvent;

namespace platform {

class WindowWidget : public QWidget {
public:
    explicit WindowWidget(Window* window);
    Window* window() const { return window_; }
    void detach() { window_ = nullptr; }
    // Set while the kit itself moves or resizes the widget, so the change is not taken for the
    // user's.
    bool settingGeometry = false;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The mouse is in none of the window's views any more: those that followed it hear it leave.
    void mouseLeft();

    Window* window_;
};

struct WindowAccess {
    static WindowWidget* widget(const Window& window);
    static QMenuBar* menuBar(const Window& window);
    // Rebuilds the menu bar of every window that shows the main menu.
    static void mainMenuChanged();
    // `source` is the widget the event arrived at.
    static void mouseEvent(Window& window, QMouseEvent* event, QWidget* source);
    static void wheelEvent(Window& window, QWheelEvent* event, QWidget* source);
    static void keyEvent(Window& window, QKeyEvent* event);
    // Qt asks the topmost widget under the pointer for its tool tip, but the kit's views take the
    // pointer by hit testing, which passes through views laid over others (a drop area over a
    // list) and reaches disabled controls, whose widgets Qt passes over. So the tool tip shown is
    // that of the view the hit test finds, or of the nearest view above it that has one.
    static void toolTipEvent(Window& window, QHelpEvent* event, QWidget* source);
    static Point baseLocation(const Window& window, const QPointF& position, QWidget* source);
};

// Modifier flags for Qt's keyboard modifiers.
std::uint32_t modifierFlagsFromQt(int qtModifiers);

}  // namespace platform
