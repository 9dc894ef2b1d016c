// The state a window keeps beside its Qt widget; shared by Window.cpp and WindowWidget.cpp only.
#pragma once

#include <QMenuBar>
#include <QPointer>

#include <map>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/kit/Cursor.h"
#include "platform/kit/View.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowQt.h"

namespace platform {

struct Window::Impl {
    QPointer<WindowWidget> root;
    QPointer<QMenuBar> menuBar;
    std::weak_ptr<View> mouseDownView;
    bool mouseDownOnWindow = false;
    // A move by a drag that the window system did not take over: where the pointer was pressed
    // (screen coordinates) and where the window was then.
    bool movingByDrag = false;
    Point moveStartPointer;
    Point moveStartOrigin;
    // Click counting.
    double lastPressTime = -1;
    Point lastPressLocation;
    int lastPressButton = -1;
    int clickCount = 0;
    bool lastEventWasPress = false;
    // Tracking areas: whether the mouse was inside each, as last reported.
    std::map<const TrackingArea*, bool> inside;
    bool cursorRectsValid = false;
    Cursor shownCursor;
    Point lastMouseLocation;
    TimerId liveResizeTimer = 0;
};

}  // namespace platform
