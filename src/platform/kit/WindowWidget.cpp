/*
 * Turns what Qt reports about a top-level widget and the views' widgets inside it into the kit's
 * own events, delegate calls and notifications. Mouse, wheel and key input goes through
 * WindowAccess, which fills an Event with window coordinates, modifier flags and a time in seconds
 * and hands it to Window::sendEvent. Resizing, moving and activation are reported by the widget's
 * own handlers instead. Both sides keep their state in Window::Impl: the click count, the last
 * mouse location and the live-resize timer. The widget can outlast its window, so its handlers
 * test window_, which detach() clears, before they touch the window.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsQt.h"
#include "platform/kit/Application.h"
#include "platform/kit/FirstPaintReport.h"
#include "platform/kit/KeyCodes.h"
#include "platform/kit/Menu.h"
#include "platform/kit/MenuQt.h"
#include "platform/kit/View.h"
#include "platform/kit/ViewQt.h"
#include "platform/kit/WindowImpl.h"
#include "platform/kit/WindowQt.h"

namespace platform {

// Pointer wheels report angles; one notch scrolls this many points.
static constexpr double PointsPerWheelNotch = 30.0;
// How long after the last user resize the resize counts as finished.
static constexpr double LiveResizeSettleSeconds = 0.25;

// Control turns into the kit's Command flag and Meta into its Control flag, so Ctrl+Shift gives
// CommandKeyMask | ShiftKeyMask. Caps Lock is not among Qt's modifiers; keyEvent adds it on its
// own.
std::uint32_t modifierFlagsFromQt(int qtModifiers) {
    std::uint32_t flags = 0;
    if (qtModifiers & Qt::ShiftModifier) flags |= ShiftKeyMask;
    if (qtModifiers & Qt::ControlModifier) flags |= CommandKeyMask;
    if (qtModifiers & Qt::AltModifier) flags |= AlternateKeyMask;
    if (qtModifiers & Qt::MetaModifier) flags |= ControlKeyMask;
    if (qtModifiers & Qt::KeypadModifier) flags |= NumericPadKeyMask;
    return flags;
}

WindowWidget::WindowWidget(Window* window) : QWidget(nullptr), window_(window) {
    // Without tracking, Qt delivers moves only while a button is held, and mouseEvent would get
    // nothing to turn into MouseMoved.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt leaves this widget out when it looks for the last open window, so closing it does not by
    // itself quit the application.
    setAttribute(Qt::WA_QuitOnClose, false);
}

// Keys are caught here and not in keyPressEvent because QWidget::event handles Tab before it calls
// that handler.
bool WindowWidget::event(QEvent* event) {
    // Tab and Backtab would otherwise move Qt's focus; the kit's responders take every key.
    if (window_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        WindowAccess::keyEvent(*window_, static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

// The report goes out once the first window and all its views have painted (queued behind the
// paint pass).
static void reportFirstPaint() {
    // One flag for the whole process, set before the target is read, so an empty target is not
    // looked up again at each paint.
    static bool reported = false;
    if (reported) return;
    reported = true;
    const std::string target = firstPaintReportTarget();
    if (target.empty()) return;
    QMetaObject::invokeMethod(
        qApp, [target] { writeFirstPaintReport(target); }, Qt::QueuedConnection);
}

void WindowWidget::paintEvent(QPaintEvent*) {
    if (!window_) return;
    reportFirstPaint();
    QPainter painter(this);
    const Color c = window_->backgroundColor();
    // Source mode writes the colour's alpha straight into the window. The default mode would blend
    // a translucent background over the pixels already there.
    if (!window_->isOpaque()) painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), toQColor(window_->isOpaque() ? c.withAlpha(1.0) : c));
}

void WindowWidget::resizeEvent(QResizeEvent*) {
    if (!window_ || settingGeometry) return;
    // The content gets what the menu bar leaves: a widget of 800 by 600 with a bar whose hint is
    // 22 high has content of 800 by 578. A widget lower than its bar gives height 0, not a
    // negative one.
    const double bar = WindowAccess::menuBar(*window_) && window_->showsMainMenu()
                           ? WindowAccess::menuBar(*window_)->sizeHint().height()
                           : 0.0;
    const Size content{static_cast<double>(width()), std::max(0.0, height() - bar)};
    // An unchanged content size ends here, so it neither lays out again nor restarts the
    // live-resize timer.
    if (content == window_->contentSize()) return;
    window_->contentSize_ = content;
    window_->placeContent();
    window_->windowDidChangeSize();
    // A resize by the user counts as live until it has been still for a moment.
    auto& timer = window_->impl_->liveResizeTimer;
    // Each resize puts the end off again: resizes 0.1 s apart give a single end, 0.25 s after the
    // last one.
    if (timer) RunLoop::main().cancel(timer);
    // The timer must not keep the window alive, and the window may be gone when it fires; the
    // callback then does nothing.
    std::weak_ptr<Window> weak = window_->weak_from_this();
    timer = RunLoop::main().performAfterDelay(LiveResizeSettleSeconds, [weak] {
        auto w = weak.lock();
        if (!w) return;
        // Cleared before the calls below, since a resize made by one of them stores a new timer id
        // that must not be overwritten.
        w->impl_->liveResizeTimer = 0;
        if (w->contentView()) w->contentView()->viewDidEndLiveResize();
        w->postNotification(WindowDidEndLiveResizeNotification);
    });
}

void WindowWidget::moveEvent(QMoveEvent*) {
    // Moves the kit makes itself are passed over while settingGeometry is set. For others the
    // delegate hears first, then the observers.
    if (!window_ || settingGeometry) return;
    if (auto d = window_->delegate()) d->windowDidMove(*window_);
    window_->postNotification(WindowDidMoveNotification);
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    // performClose decides: false keeps the window open. A widget already detached has nobody to
    // ask and closes.
    if (!window_ || window_->performClose())
        event->accept();
    else
        event->ignore();
}

void WindowWidget::changeEvent(QEvent* event) {
    // Qt sends the same event for gaining and losing activation, so isActiveWindow tells which one
    // it was.
    if (window_ && event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            if (auto d = window_->delegate()) d->windowDidBecomeKey(*window_);
            window_->postNotification(WindowDidBecomeKeyNotification);
        } else {
            if (auto d = window_->delegate()) d->windowDidResignKey(*window_);
            window_->postNotification(WindowDidResignKeyNotification);
        }
    }
    QWidget::changeEvent(event);
}

void WindowWidget::leaveEvent(QEvent*) {
    mouseLeft();
}

// Qt sends a hidden top-level window no leave event, and the mouse may have been over one of its
// views when it went (a sheet closed by its own button): without this, such a view would show the
// mouse over it when the window is shown again.
void WindowWidget::hideEvent(QHideEvent* event) {
    mouseLeft();
    QWidget::hideEvent(event);
}

// Leave and hide events carry no position here, so the exit is reported at the last location the
// window recorded.
void WindowWidget::mouseLeft() {
    if (!window_) return;
    Event e;
    e.type = EventType::MouseExited;
    e.locationInWindow = window_->impl_->lastMouseLocation;
    window_->sendEvent(e);
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
    if (window_) WindowAccess::mouseEvent(*window_, event, this);
}
void WindowWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (window_) WindowAccess::mouseEvent(*window_, event, this);
}
void WindowWidget::mouseMoveEvent(QMouseEvent* event) {
    if (window_) WindowAccess::mouseEvent(*window_, event, this);
}
void WindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (window_) WindowAccess::mouseEvent(*window_, event, this);
}
void WindowWidget::wheelEvent(QWheelEvent* event) {
    if (window_) WindowAccess::wheelEvent(*window_, event, this);
}

// --- WindowAccess

WindowWidget* WindowAccess::widget(const Window& window) {
    // The QPointer turns null when Qt destroys the widget, so callers must be ready for null.
    return window.impl_->root.data();
}

QMenuBar* WindowAccess::menuBar(const Window& window) {
    return window.impl_->menuBar.data();
}

void WindowAccess::mainMenuChanged() {
    for (Window* w : Window::windows()) {
        QMenuBar* bar = w->impl_->menuBar.data();
        if (!bar) continue;
        // Cleared even when there is no main menu now, so the bar ends up empty and does not keep
        // the old entries.
        bar->clear();
        if (auto menu = Application::shared().mainMenu()) fillQMenuBar(bar, *menu);
    }
}

// Gives a point measured from the content's bottom left corner with y going up, where Qt measures
// down from the top left. With content at (0, 22) sized 800 by 578, the root position (10, 30)
// gives x = 10.5 and yDown = 8.5, so the result is (10.5, 569.5).
Point WindowAccess::baseLocation(const Window& window, const QPointF& position, QWidget* source) {
    QWidget* root = window.impl_->root.data();
    QPointF p = position;
    if (root && source && source != root) p = source->mapTo(root, position);
    const Rect content = window.contentWidgetRect();
    // A Qt position names a pixel; its centre lies inside whatever widget Qt delivered it to.
    const double x = p.x() + 0.5 - content.origin.x;
    const double yDown = p.y() + 0.5 - content.origin.y;
    return {x, content.size.height - yDown};
}

void WindowAccess::mouseEvent(Window& window, QMouseEvent* qe, QWidget* source) {
    // Qt offers an ignored mouse event to the parent widget next, which could hand the same press
    // to the window twice and spoil the click count.
    qe->accept();
    Window::Impl& impl = *window.impl_;
    Event e;
    e.locationInWindow = baseLocation(window, qe->position(), source);
    e.modifierFlags = modifierFlagsFromQt(static_cast<int>(qe->modifiers()));
    // Qt counts in milliseconds; seconds match the double-click interval computed below.
    e.timestamp = static_cast<double>(qe->timestamp()) / 1000.0;
    const auto kindFor = [](Qt::MouseButton b, EventType left, EventType right, EventType other) {
        return b == Qt::LeftButton ? left : b == Qt::RightButton ? right : other;
    };
    switch (qe->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // Press, release, double-click event: the release cleared lastEventWasPress, so the
            // last one counts as click 2. Press, release, press, double-click event: the second
            // press was already click 2, so the last one is dropped.
            const int button = static_cast<int>(qe->button());
            // Qt follows the second press of a double click with a double-click event, which the
            // press already counted; a double-click event that replaces the press counts itself.
            if (qe->type() == QEvent::MouseButtonDblClick && impl.lastEventWasPress &&
                impl.lastPressButton == button)
                return;
            impl.lastEventWasPress = true;
            const double interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
            const double distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
            // Each press is compared with the one before it, not with the first. With an interval
            // of 0.4 s, presses of one button at 1.0, 1.3 and 1.6 s on the same spot count 1, 2,
            // 3. The distance is checked on each axis separately, and the initial time of -1 keeps
            // the first press from continuing anything.
            const bool continues = button == impl.lastPressButton && impl.lastPressTime >= 0 &&
                                   e.timestamp - impl.lastPressTime <= interval &&
                                   std::abs(e.locationInWindow.x - impl.lastPressLocation.x) <= distance &&
                                   std::abs(e.locationInWindow.y - impl.lastPressLocation.y) <= distance;
            impl.clickCount = continues ? impl.clickCount + 1 : 1;
            impl.lastPressTime = e.timestamp;
            impl.lastPressLocation = e.locationInWindow;
            impl.lastPressButton = button;
            e.type = kindFor(qe->button(), EventType::LeftMouseDown, EventType::RightMouseDown,
                             EventType::OtherMouseDown);
            e.clickCount = impl.clickCount;
            break;
        }
        case QEvent::MouseButtonRelease:
            impl.lastEventWasPress = false;
            e.type = kindFor(qe->button(), EventType::LeftMouseUp, EventType::RightMouseUp,
                             EventType::OtherMouseUp);
            // The release repeats the count of the latest press, so the release of a double click
            // also carries 2.
            e.clickCount = impl.clickCount;
            break;
        case QEvent::MouseMove:
            impl.lastEventWasPress = false;
            // With several buttons held, left wins over right and right over the others.
            if (qe->buttons() & Qt::LeftButton)
                e.type = EventType::LeftMouseDragged;
            else if (qe->buttons() & Qt::RightButton)
                e.type = EventType::RightMouseDragged;
            else if (qe->buttons() != Qt::NoButton)
                e.type = EventType::OtherMouseDragged;
            else
                e.type = EventType::MouseMoved;
            break;
        default:
            return;
    }
    if (e.type == EventType::RightMouseDown || e.type == EventType::RightMouseUp) e.buttonNumber = 1;
    if (e.type == EventType::OtherMouseDown || e.type == EventType::OtherMouseUp) e.buttonNumber = 2;
    window.sendEvent(e);
}

// Accepted even when no tip is found, in which case a tip still showing is hidden. A window that
// ignores mouse events skips the hit test and ends the same way.
void WindowAccess::toolTipEvent(Window& window, QHelpEvent* qe, QWidget* source) {
    qe->accept();
    const View* hit = nullptr;
    if (window.contentView() && !window.ignoresMouseEvents())
        hit = window.contentView()->hitTest(baseLocation(window, qe->pos(), source));
    while (hit && hit->toolTip().empty()) hit = hit->superview();
    const QWidget* shown = hit ? ViewAccess::widget(*hit) : nullptr;
    if (!shown) {
        QToolTip::hideText();
        return;
    }
    // The tip goes when the pointer leaves the view; the pointer's moves reach the source.
    const QRect area(source->mapFromGlobal(shown->mapToGlobal(QPoint(0, 0))), shown->size());
    // The area is in the source's coordinates, as showText expects. It was mapped by way of the
    // screen because the view found need not be an ancestor or a child of the source.
    QToolTip::showText(qe->globalPos(), QString::fromStdString(hit->toolTip()), source, area);
}

void WindowAccess::wheelEvent(Window& window, QWheelEvent* qe, QWidget* source) {
    qe->accept();
    Event e;
    e.type = EventType::ScrollWheel;
    e.locationInWindow = baseLocation(window, qe->position(), source);
    e.modifierFlags = modifierFlagsFromQt(static_cast<int>(qe->modifiers()));
    e.timestamp = static_cast<double>(qe->timestamp()) / 1000.0;
    // Pixel deltas are used as they are where the device supplies them. Otherwise the angle is
    // converted, at 120 units a notch: 120 scrolls 30 points, and a finer wheel's 60 scrolls 15.
    if (!qe->pixelDelta().isNull()) {
        e.deltaX = qe->pixelDelta().x();
        e.deltaY = qe->pixelDelta().y();
    } else {
        e.deltaX = qe->angleDelta().x() / 120.0 * PointsPerWheelNotch;
        e.deltaY = qe->angleDelta().y() / 120.0 * PointsPerWheelNotch;
    }
    window.sendEvent(e);
}

void WindowAccess::keyEvent(Window& window, QKeyEvent* qe) {
    qe->accept();
    const bool keypad = (qe->modifiers() & Qt::KeypadModifier) != 0;
    const KeyMapping mapping = keyMappingForQtKey(qe->key(), keypad);
    Event e;
    const bool modifierKey = qe->key() == Qt::Key_Shift || qe->key() == Qt::Key_Control ||
                             qe->key() == Qt::Key_Meta || qe->key() == Qt::Key_Alt ||
                             qe->key() == Qt::Key_CapsLock;
    // Pressing and releasing a modifier key both give FlagsChanged, so a receiver cannot tell them
    // apart by the type.
    e.type = modifierKey ? EventType::FlagsChanged
                         : (qe->type() == QEvent::KeyPress ? EventType::KeyDown : EventType::KeyUp);
    e.keyCode = mapping.keyCode;
    e.modifierFlags = modifierFlagsFromQt(static_cast<int>(qe->modifiers()));
    // Qt keeps Caps Lock out of its modifiers; the keyboard state that X and Wayland hand over has
    // it as the Lock bit. Pointer events carry no such state, so only keys can tell.
    constexpr quint32 xkbLockMask = 0x2;
    if (qe->nativeModifiers() & xkbLockMask) e.modifierFlags |= AlphaShiftKeyMask;
    e.timestamp = static_cast<double>(qe->timestamp()) / 1000.0;
    e.isARepeat = qe->isAutoRepeat();
    // Keys with a special character send it in both strings, in place of Qt's text. Modifier keys
    // without one leave both strings empty.
    if (!mapping.specialCharacters.empty()) {
        e.characters = e.charactersIgnoringModifiers = mapping.specialCharacters;
    } else if (!modifierKey) {
        e.characters = qe->text().toStdString();
        const int key = qe->key();
        // Printable ASCII is taken from the key code, because the text changes with modifiers:
        // Ctrl+A may give a control character as text, but "a" here, and Shift+A gives "A".
        if (key >= 0x20 && key <= 0x7e) {
            char c = static_cast<char>(key);
            // Qt names letters in upper case; without Shift the key types the lower case one.
            if (c >= 'A' && c <= 'Z' && !(qe->modifiers() & Qt::ShiftModifier))
                c = static_cast<char>(c - 'A' + 'a');
            e.charactersIgnoringModifiers = std::string(1, c);
        } else {
            // Other keys, such as accented letters, have codes outside that range, so the typed
            // text serves for both strings.
            e.charactersIgnoringModifiers = e.characters;
        }
    }
    window.sendEvent(e);
}

}  // namespace platform
