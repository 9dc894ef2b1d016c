// The Qt side of views, for the interface kit's own files: the widget each view draws into and
// takes events through.
#pragma once

#include <QWidget>

#include "platform/kit/View.h"

namespace platform {

class ViewWidget : public QWidget {
public:
    ViewWidget(View* view, QWidget* parent);
    View* view() const { return view_; }
    void detach() { view_ = nullptr; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    View* view_;
};

struct ViewAccess {
    static ViewWidget* widget(const View& view);
    // The view's rectangle in its widget's coordinates (top-left origin, y down).
    static QRectF widgetRectForViewRect(const View& view, const Rect& rect);
    static Rect viewRectForWidgetRect(const View& view, const QRectF& rect);
    static Point viewPointForWidgetPoint(const View& view, const QPointF& point);
    static void didPaint(View& view) { view.needsDisplay_ = false; }
};

// Makes `view` its window's first responder when the user focuses `control`, a Qt control the
// view hosts, directly (by clicking or tabbing into it).
void followFocusAsFirstResponder(QWidget* control, View* view);

}  // namespace platform
