/*
 * Backs each Window with a Qt root widget, and translates between screen coordinates with y up and
 * widget coordinates with y down. Changes of size and position end in setFrame, which applies the
 * limits, moves the widget, lays out the menu bar and content, and then reports a new size. Input
 * enters at sendEvent, which updates tracking areas and the cursor on mouse events before a view
 * or the window gets them. Sheets wait in sheets_, whose front entry is the one on screen, and
 * endSheet brings up the next. Callbacks can release a window or change its views, so several
 * methods hold shared pointers while they run.
 */
#include "platform/kit/Window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMenuBar>
#include <QPointer>
#include <QRegion>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsQt.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/CursorQt.h"
#include "platform/kit/Menu.h"
#include "platform/kit/MenuQt.h"
#include "platform/kit/Screen.h"
#include "platform/kit/ScreenQt.h"
#include "platform/kit/TrackingArea.h"
#include "platform/kit/View.h"
#include "platform/kit/ViewQt.h"
#include "platform/kit/WindowImpl.h"
#include "platform/kit/WindowPresenter.h"
#include "platform/kit/WindowQt.h"

namespace platform {

namespace {

// Holds plain pointers that own nothing: the constructor adds each window and the destructor takes
// it out. As a function-local static, the list is made on first use.
std::vector<Window*>& registry() {
    static std::vector<Window*> windows;
    return windows;
}

// Counts up from 1 and is not reused when a window goes. The increment has no lock, which relies
// on windows being made on one thread.
std::uint64_t nextWindowNumber = 1;

// Position and size are rounded separately, so a width of 200.5 gives 201 wherever the window
// stands. Moving a window by a fraction therefore cannot change its pixel size.
QRect toWidgetRect(const Rect& screenRect) {
    const QRectF r = qtRectFromScreen(screenRect);
    return QRect(static_cast<int>(std::lround(r.x())), static_cast<int>(std::lround(r.y())),
                 static_cast<int>(std::lround(r.width())), static_cast<int>(std::lround(r.height())));
}

// Every view of a tree, parents before their subviews, in drawing order.
void collectViews(View* view, std::vector<View*>& out) {
    // A hidden view cuts off its whole subtree, so tracking areas and cursor rectangles below it
    // are ignored as well.
    if (!view || view->isHidden()) return;
    out.push_back(view);
    for (const auto& sub : view->subviews()) collectViews(sub.get(), out);
}

// The first enabled, shown button of the tree whose key equivalent is `key`.
Button* buttonWithKeyEquivalent(View* view, const std::string& key) {
    if (!view || view->isHidden()) return nullptr;
    // A disabled button is passed over, but the search still goes on into its subviews and
    // siblings.
    if (auto* button = dynamic_cast<Button*>(view);
        button && button->isEnabled() && button->keyEquivalent() == key)
        return button;
    for (const auto& sub : view->subviews())
        if (Button* found = buttonWithKeyEquivalent(sub.get(), key)) return found;
    return nullptr;
}

}  // namespace

Window::Window(const Rect& contentRect, unsigned styleMask)
    : impl_(std::make_unique<Impl>()),
      number_(nextWindowNumber++),
      styleMask_(styleMask),
      contentSize_(contentRect.size) {
    // The registry holds the window from here until the last step of the destructor.
    registry().push_back(this);
    impl_->root = new WindowWidget(this);
    // applyFlags does nothing without a root widget, so the widget has to be made first.
    applyFlags();
    // The flag is up only while this class sets the widget's geometry itself, here and in
    // setFrame.
    impl_->root->settingGeometry = true;
    impl_->root->setGeometry(toWidgetRect(frameRectForContentRect(contentRect)));
    impl_->root->settingGeometry = false;
    auto content = std::make_shared<View>(Rect(ZeroPoint, contentRect.size));
    content->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    // Needs both the root widget and contentSize_: the view's widget is parented to the one and
    // the view sized to the other.
    setContentView(std::move(content));
}

// Takes down what points at the window before the root widget goes. Completions of sheets still in
// the list are dropped without being called.
Window::~Window() {
    for (auto& request : sheets_) {
        if (request.sheet && request.sheet->sheetParent_ == this) {
            // Only the front sheet was ever presented; the queued ones just lose their link to
            // this parent.
            if (&request == &sheets_.front()) WindowPresenter::shared().dismissSheet(*request.sheet, *this);
            request.sheet->sheetParent_ = nullptr;
        }
    }
    sheets_.clear();
    // Views are shared and can outlive the window, so they must stop pointing at it.
    if (contentView_) contentView_->setWindowRecursively(nullptr);
    if (impl_->liveResizeTimer) RunLoop::main().cancel(impl_->liveResizeTimer);
    if (auto* root = impl_->root.data()) {
        root->detach();
        // The content view's widget belongs to the view, not to the window.
        if (contentView_) {
            // Deleting a QWidget deletes its children, so without this the view would lose its
            // widget along with the root.
            if (auto* w = ViewAccess::widget(*contentView_)) w->setParent(nullptr);
        }
        delete root;
    }
    std::erase(registry(), this);
}

// Returns a copy, so a caller can loop over it while windows are made or destroyed. The pointers
// do not keep their windows alive.
std::vector<Window*> Window::windows() {
    return registry();
}

// --- frame

double Window::menuBarHeight() const {
    // Zero without a bar, which lets the frame arithmetic below add or subtract it
    // unconditionally.
    if (!showsMainMenu_ || !impl_->menuBar) return 0;
    return impl_->menuBar->sizeHint().height();
}

// QWidget::geometry leaves out the window manager's decorations, so a title bar is not part of the
// frame. Once the root widget is gone the rectangle is built from an empty one.
Rect Window::frame() const {
    const QRect g = impl_->root ? impl_->root->geometry() : QRect();
    return screenRectFromQt(QRectF(g));
}

// The origin is the same for both rectangles because y points up and the bar sits at the top. With
// a 22 point bar, a frame 322 high has content 300 high; a frame lower than the bar gives height
// 0, not a negative one.
Rect Window::contentRectForFrameRect(const Rect& frame) const {
    return Rect(frame.origin, Size{frame.size.width, std::max(0.0, frame.size.height - menuBarHeight())});
}

Rect Window::frameRectForContentRect(const Rect& content) const {
    return Rect(content.origin, Size{content.size.width, content.size.height + menuBarHeight()});
}

// The common path for geometry set in code. The size limits apply to the content, so the bar is
// taken off before clamping and added back: with a 22 point bar and a minimum height of 100, a
// requested frame height of 90 becomes 68, then 100, then 122.
void Window::setFrame(const Rect& frame, bool display) {
    Rect f = frame;
    const double bar = menuBarHeight();
    // std::clamp requires the lower bound not to exceed the upper, so minSize_ must stay within
    // maxSize_ in both directions.
    f.size.width = std::clamp(f.size.width, minSize_.width, maxSize_.width);
    f.size.height = std::clamp(f.size.height - bar, minSize_.height, maxSize_.height) + bar;
    if (auto* root = impl_->root.data()) {
        root->settingGeometry = true;
        const QRect target = toWidgetRect(f);
        // Qt holds setGeometry to the widget's minimum and maximum size, so the fixed size of a
        // titled, non-resizable window must be replaced first or the old size would win.
        if (!(styleMask_ & ResizableWindowMask) && (styleMask_ & TitledWindowMask))
            root->setFixedSize(target.size());
        root->setGeometry(target);
        root->settingGeometry = false;
    }
    // Taken from the unrounded frame rather than from the widget, so fractional content sizes are
    // kept.
    const Size content{f.size.width, f.size.height - bar};
    const bool resized = content != contentSize_;
    contentSize_ = content;
    placeContent();
    if (display && contentView_) contentView_->setNeedsDisplay(true);
    // Comes after placeContent, so the delegate and observers find the content already at its new
    // size. A pure move does not get here.
    if (resized) windowDidChangeSize();
}

void Window::setFrameOrigin(Point origin) {
    Rect f = frame();
    f.origin = origin;
    setFrame(f);
}

void Window::setFrameTopLeftPoint(Point topLeft) {
    Rect f = frame();
    // With y up, the origin lies one height below the top: a top of 700 and a height of 300 give
    // an origin of 400.
    f.origin = {topLeft.x, topLeft.y - f.size.height};
    setFrame(f);
}

void Window::setContentSize(Size size) {
    Rect f = frame();
    const double top = f.maxY();
    f.size = {size.width, size.height + menuBarHeight()};
    // For example, a top at 700 with the height going from 300 to 200 moves the origin from 400 to
    // 500.
    f.origin.y = top - f.size.height;  // the top edge stays where it was
    setFrame(f);
}

// The limit is stored for the content area alone; the widget's minimum also has to hold the menu
// bar.
void Window::setMinSize(Size size) {
    minSize_ = size;
    if (impl_->root)
        impl_->root->setMinimumSize(static_cast<int>(size.width),
                                    static_cast<int>(size.height + menuBarHeight()));
}

// 16777215 is the largest size Qt accepts for a widget. The default maximum of 1e9 is cut down to
// it here, while maxSize_ keeps the value as given.
void Window::setMaxSize(Size size) {
    maxSize_ = size;
    if (impl_->root)
        impl_->root->setMaximumSize(static_cast<int>(std::min(size.width, 16777215.0)),
                                    static_cast<int>(std::min(size.height + menuBarHeight(), 16777215.0)));
}

void Window::center() {
    const Rect screen = Screen::mainScreen().visibleFrame();
    Rect f = frame();
    // Rounding down keeps the origin on whole coordinates.
    f.origin.x = std::floor(screen.midX() - f.width() / 2);
    // A third of the free space above, two thirds below.
    f.origin.y = std::floor(screen.minY() + (screen.height() - f.height()) * 2.0 / 3.0);
    setFrame(f);
}

// In the root widget's coordinates, where y points down, so the content begins below the bar.
Rect Window::contentWidgetRect() const {
    return Rect(0, menuBarHeight(), contentSize_.width, contentSize_.height);
}

void Window::placeContent() {
    if (impl_->menuBar) {
        impl_->menuBar->setGeometry(0, 0, static_cast<int>(std::lround(contentSize_.width)),
                                    static_cast<int>(std::lround(menuBarHeight())));
    }
    if (!contentView_) return;
    // When the menu bar is switched on or off this frame can stay the same while contentWidgetRect
    // shifts by the bar's height, so the widget's geometry is applied as a separate step.
    contentView_->setFrame(Rect(ZeroPoint, contentSize_));
    contentView_->applyWidgetGeometry();
}

void Window::windowDidChangeSize() {
    // Invalidated before the callbacks, so a cursor lookup made from one of them already rebuilds
    // the rectangles.
    impl_->cursorRectsValid = false;
    if (auto d = delegate()) d->windowDidResize(*this);
    postNotification(WindowDidResizeNotification);
}

// --- content and look

void Window::setContentView(std::shared_ptr<View> view) {
    // Setting the current view again changes nothing. Null is allowed and leaves the window
    // without content.
    if (view == contentView_) return;
    if (contentView_) {
        contentView_->setWindowRecursively(nullptr);
        if (auto* w = ViewAccess::widget(*contentView_)) {
            w->hide();
            w->setParent(nullptr);
        }
    }
    contentView_ = std::move(view);
    if (!contentView_) return;
    // contentView_ already shares ownership, so leaving the old superview cannot destroy the view.
    contentView_->removeFromSuperview();
    if (auto* w = ViewAccess::widget(*contentView_)) {
        w->setParent(impl_->root.data());
        // Keeps the content below its sibling, the menu bar.
        w->lower();
    }
    contentView_->setWindowRecursively(this);
    placeContent();
    // QWidget::setParent hides the widget, so it has to be shown again unless the view itself is
    // hidden.
    if (auto* w = ViewAccess::widget(*contentView_)) w->setVisible(!contentView_->isHidden());
    impl_->cursorRectsValid = false;
}

void Window::setTitle(const std::string& title) {
    title_ = title;
    if (impl_->root) impl_->root->setWindowTitle(QString::fromStdString(title));
}

void Window::setLevel(int level) {
    level_ = level;
    applyFlags();
}

void Window::setAlphaValue(double alpha) {
    // Values outside 0 to 1 are pulled to the nearer end, so alphaValue can differ from what was
    // passed in.
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    if (impl_->root) impl_->root->setWindowOpacity(alpha_);
}

void Window::setOpaque(bool opaque) {
    opaque_ = opaque;
    if (impl_->root) impl_->root->setAttribute(Qt::WA_TranslucentBackground, !opaque);
}

void Window::setBackgroundColor(Color color) {
    backgroundColor_ = color;
    if (impl_->root) impl_->root->update();
}

void Window::setIgnoresMouseEvents(bool ignores) {
    ignoresMouseEvents_ = ignores;
    applyFlags();
}

// Converts the rectangle from y up to the widget's y down. With content 300 high, a bar of 22 and
// a rectangle from y 50 to 80, the hole starts at 300 - 80 + 22 = 242 from the top. The mask is
// built from the widget's size at the time of the call.
void Window::setExcludedArea(const Rect& rect) {
    auto* root = impl_->root.data();
    if (!root) return;
    if (rect.isEmpty()) {
        root->clearMask();
        return;
    }
    const double top = contentSize_.height - rect.maxY() + menuBarHeight();
    const QRect hole(static_cast<int>(std::lround(rect.minX())), static_cast<int>(std::lround(top)),
                     static_cast<int>(std::lround(rect.width())), static_cast<int>(std::lround(rect.height())));
    root->setMask(QRegion(root->rect()).subtracted(QRegion(hole)));
}

// Works out the complete set of Qt flags from the style, level, mouse setting and sheet state, so
// it can be called again after any of them changes.
void Window::applyFlags() {
    auto* root = impl_->root.data();
    if (!root) return;
    // Read before the flags change, because setWindowFlags hides the widget.
    const bool visible = root->isVisible();
    Qt::WindowFlags flags = Qt::Window;
    if (styleMask_ & UtilityWindowMask) flags = Qt::Tool;
    // BorderlessWindowMask is 0, so it can only be tested by equality; a bit test would never
    // match.
    if (styleMask_ == BorderlessWindowMask) flags |= Qt::FramelessWindowHint;
    if (level_ > NormalWindowLevel) flags |= Qt::WindowStaysOnTopHint;
    if (ignoresMouseEvents_) flags |= Qt::WindowTransparentForInput;
    if (styleMask_ & TitledWindowMask) {
        flags |= Qt::WindowTitleHint;
        if (styleMask_ & ClosableWindowMask) flags |= Qt::WindowCloseButtonHint;
        if (styleMask_ & MiniaturizableWindowMask) flags |= Qt::WindowMinimizeButtonHint;
        if (styleMask_ & ResizableWindowMask) flags |= Qt::WindowMaximizeButtonHint;
        // Turns off Qt's default title bar hints, so only the buttons chosen above are asked for.
        flags |= Qt::CustomizeWindowHint;
    }
    // Replaces everything gathered so far, but only once the sheet's widget has really been given
    // a parent widget.
    if (sheetParent_ && root->parentWidget()) flags = Qt::Sheet | Qt::Dialog;
    // Setting flags hides the window, so unchanged flags are left alone to avoid a flicker.
    if (root->windowFlags() != flags) {
        root->setWindowFlags(flags);
        if (visible) root->show();
    }
    root->setAttribute(Qt::WA_TransparentForMouseEvents, ignoresMouseEvents_);
}

void Window::setShowsMainMenu(bool shows) {
    if (showsMainMenu_ == shows) return;
    // Must be worked out before showsMainMenu_ changes, since menuBarHeight depends on it. The
    // content keeps its place and the frame grows or shrinks at the top: content 300 high with a
    // 22 point bar gives a frame of 322.
    const Rect content = contentRectForFrameRect(frame());
    showsMainMenu_ = shows;
    if (shows) {
        impl_->menuBar = new QMenuBar(impl_->root.data());
        if (auto menu = Application::shared().mainMenu()) fillQMenuBar(impl_->menuBar, *menu);
        // A child added to a widget that is already visible stays hidden until it is shown
        // explicitly.
        impl_->menuBar->show();
    } else if (impl_->menuBar) {
        delete impl_->menuBar.data();
    }
    setFrame(frameRectForContentRect(content));
}

// --- ordering

void Window::makeKeyAndOrderFront() {
    // Shown first, since Qt activates only visible windows.
    orderFront();
    makeKeyWindow();
}

void Window::orderFront() {
    if (auto* root = impl_->root.data()) {
        root->show();
        // The headless platform has no stacking order to change.
        if (QGuiApplication::platformName() != "offscreen") root->raise();
    }
}

void Window::orderOut() {
    if (auto* root = impl_->root.data()) root->hide();
}

void Window::miniaturize() {
    if (auto* root = impl_->root.data()) root->showMinimized();
}

void Window::deminiaturize() {
    if (auto* root = impl_->root.data()) {
        // Clears just the minimized bit, so a maximized window comes back maximized.
        root->setWindowState(root->windowState() & ~Qt::WindowMinimized);
        root->show();
        if (QGuiApplication::platformName() != "offscreen") root->raise();
    }
}

bool Window::isMiniaturized() const {
    return impl_->root && impl_->root->isMinimized();
}

void Window::makeKeyWindow() {
    if (!canBecomeKeyWindow()) return;
    if (auto* root = impl_->root.data()) {
        root->activateWindow();
        // A widget of this window that already has the focus keeps it.
        if (!root->focusWidget()) root->setFocus(Qt::ActiveWindowFocusReason);
    }
}

// Borderless windows are refused unless they are sheets, which need the keyboard for their
// buttons.
bool Window::canBecomeKeyWindow() const {
    return (styleMask_ & TitledWindowMask) != 0 || isSheet();
}

bool Window::isVisible() const {
    return impl_->root && impl_->root->isVisible();
}

bool Window::isKeyWindow() const {
    return impl_->root && impl_->root->isActiveWindow();
}

void Window::close() {
    // The delegate or an observer may drop the last outside reference. Closing only hides the
    // window; it can be shown again while someone holds it.
    auto keep = weak_from_this().lock();
    if (auto d = delegate()) d->windowWillClose(*this);
    postNotification(WindowWillCloseNotification);
    if (auto* root = impl_->root.data()) root->hide();
}

bool Window::performClose() {
    // A sheet goes only by ending: a request to close it (a window manager's close button) is its
    // cancel button, or ends it as aborted. Hidden as a plain window, it would stay its parent's
    // sheet, blocking the parent and every later sheet, and its owner would take it as still up.
    if (Window* parent = sheetParent_) {
        // Pressing cancel or ending the sheet can release it, yet sheetParent_ is read afterwards.
        auto keep = weak_from_this().lock();
        if (Button* cancel = buttonWithKeyEquivalent(contentView_.get(), "\x1b"))
            cancel->performClick();
        else
            parent->endSheet(this, ModalResponseAbort);
        // endSheet clears the link, so this is false when the cancel button's action left the
        // sheet up.
        return sheetParent_ != parent;
    }
    if (auto d = delegate(); d && !d->windowShouldClose(*this)) return false;
    close();
    return true;
}

void Window::postNotification(const char* name) {
    NotificationCenter::defaultCenter().post(name, this);
}

// --- responders

bool Window::makeFirstResponder(Responder* responder) {
    // Asking for the current responder succeeds without any resign or become calls.
    if (responder == firstResponder_) return true;
    if (auto* view = dynamic_cast<View*>(responder); view && view->window() != this) return false;
    if (firstResponder_ && !firstResponder_->resignFirstResponder()) return false;
    // Cleared before the new responder is asked. If that one refuses, nobody is first responder
    // and sendEvent gives keys to the window.
    firstResponder_ = nullptr;
    // The window as first responder is stored as null, never as a pointer to itself.
    if (responder && responder != this) {
        if (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder()) return false;
        firstResponder_ = responder;
    }
    // Keys reach the window through its own widget unless a stock Qt control has focus; the
    // window itself takes the focus even from one, so a line edit finishes its editing.
    if (auto* root = impl_->root.data()) {
        QWidget* focus = root->focusWidget();
        if (!firstResponder_ || !focus || dynamic_cast<ViewWidget*>(focus))
            root->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

// --- sheets

void Window::beginSheet(std::shared_ptr<Window> sheet, std::function<void(ModalResponse)> completion) {
    // Null, the window itself and a sheet that already has a parent are ignored, and the
    // completion is not called.
    if (!sheet || sheet.get() == this || sheet->sheetParent_) return;
    // Set even while the sheet is only queued, so isSheet is already true and the sheet cannot be
    // queued a second time.
    sheet->sheetParent_ = this;
    sheets_.push_back({std::move(sheet), std::move(completion)});
    // A single entry means nothing was up before; otherwise endSheet shows this one when its turn
    // comes.
    if (sheets_.size() == 1) showNextSheet();
}

// The front entry stays in the list while it is shown, since attachedSheet reads it from there.
void Window::showNextSheet() {
    if (sheets_.empty()) return;
    Window& sheet = *sheets_.front().sheet;
    if (auto d = delegate()) d->windowWillBeginSheet(*this);
    WindowPresenter::shared().presentSheet(sheet, *this);
    postNotification(WindowDidBeginSheetNotification);
}

// An unknown sheet is ignored. A queued one only gets its completion called; the delegate hears
// about sheets that were shown.
void Window::endSheet(const Window* sheet, ModalResponse code) {
    auto it =
        std::find_if(sheets_.begin(), sheets_.end(), [&](const auto& r) { return r.sheet.get() == sheet; });
    if (it == sheets_.end()) return;
    auto keep = weak_from_this().lock();
    // Moved out before the erase, so the sheet and its completion stay alive through the callbacks
    // whatever happens to the list.
    SheetRequest request = std::move(*it);
    const bool shown = it == sheets_.begin();
    sheets_.erase(it);
    if (shown) {
        // Its own sheet goes first, while the widget it is attached to is still up.
        if (Window* child = request.sheet->attachedSheet())
            request.sheet->endSheet(child, ModalResponseAbort);
        WindowPresenter::shared().dismissSheet(*request.sheet, *this);
    }
    // Cleared before the callbacks, so isSheet is already false when they run.
    request.sheet->sheetParent_ = nullptr;
    if (shown) {
        if (auto d = delegate()) d->windowDidEndSheet(*this);
    }
    if (request.completion) request.completion(code);
    if (shown) showNextSheet();
}

Window* Window::attachedSheet() const {
    return sheets_.empty() ? nullptr : sheets_.front().sheet.get();
}

// --- coordinates

Point Window::convertPointToScreen(Point p) const {
    // The content's origin serves as the offset: with it at (100, 200), the point (10, 20) lies at
    // (110, 220) on the screen.
    const Rect content = contentRectForFrameRect(frame());
    return {content.origin.x + p.x, content.origin.y + p.y};
}

Point Window::convertPointFromScreen(Point p) const {
    const Rect content = contentRectForFrameRect(frame());
    return {p.x - content.origin.x, p.y - content.origin.y};
}

Rect Window::convertRectToScreen(const Rect& r) const {
    return Rect(convertPointToScreen(r.origin), r.size);
}

Rect Window::convertRectFromScreen(const Rect& r) const {
    return Rect(convertPointFromScreen(r.origin), r.size);
}

Point Window::mouseLocationOutsideOfEventStream() const {
    // QCursor needs a GUI application; without one the last position seen by updateTracking stands
    // in.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return impl_->lastMouseLocation;
    return convertPointFromScreen(screenPointFromQt(QCursor::pos()));
}

// --- events

void Window::beginMoveByDrag(const Event& event) {
    // The window system's own move keeps to its rules (edges, snapping, other screens); without
    // a window manager that offers it the window follows the pointer itself.
    QWindow* handle = impl_->root ? impl_->root->windowHandle() : nullptr;
    if (handle && handle->startSystemMove()) return;
    impl_->movingByDrag = true;
    // Both starting values are in screen coordinates, because a point in the window's own
    // coordinates loses its meaning once the window moves.
    impl_->moveStartPointer = convertPointToScreen(event.locationInWindow);
    impl_->moveStartOrigin = frame().origin;
}

// Every step is measured from the start of the drag, so rounding does not add up. With the pointer
// starting at x 500 and the window at 100, a pointer at 530 puts the window at 130. The release
// moves it one last time, then ends the drag.
void Window::followMoveByDrag(const Event& event) {
    const Point pointer = convertPointToScreen(event.locationInWindow);
    setFrameOrigin({impl_->moveStartOrigin.x + pointer.x - impl_->moveStartPointer.x,
                    impl_->moveStartOrigin.y + pointer.y - impl_->moveStartPointer.y});
    if (event.type == EventType::LeftMouseUp || event.type == EventType::RightMouseUp ||
        event.type == EventType::OtherMouseUp)
        impl_->movingByDrag = false;
}

void Window::sendEvent(const Event& incoming) {
    // A handler may close and release the window, which is still used after the delivery.
    auto keepWindow = weak_from_this().lock();
    Event event = incoming;
    event.window = this;
    // Deliveries can nest when a handler sends another event, so the outer event is put back at
    // the end. currentEvent_ points at a local copy and is valid only during the call.
    const Event* outer = currentEvent_;
    currentEvent_ = &event;
    // Returns shared ownership, so a view that removes itself while handling the event survives
    // until the handler returns. No view means the window gets the event.
    auto hit = [&]() -> std::shared_ptr<View> {
        if (!contentView_ || ignoresMouseEvents_) return nullptr;
        View* v = contentView_->hitTest(event.locationInWindow);
        return v ? v->weak_from_this().lock() : nullptr;
    };
    switch (event.type) {
        case EventType::LeftMouseDown:
        case EventType::RightMouseDown:
        case EventType::OtherMouseDown: {
            updateTracking(event, false);
            auto target = hit();
            if (event.type == EventType::LeftMouseDown && target && target->mouseDownCanMoveWindow()) {
                // Forgets any earlier press, so the drag that follows is not sent to a view.
                impl_->mouseDownView.reset();
                impl_->mouseDownOnWindow = false;
                beginMoveByDrag(event);
                break;
            }
            impl_->mouseDownView = target;
            // Tells a press on the bare window from no known press; both leave mouseDownView
            // empty.
            impl_->mouseDownOnWindow = !target;
            // The result is not checked: the view gets the press even if the old responder refuses
            // to resign.
            if (target && target->acceptsFirstResponder()) makeFirstResponder(target.get());
            if (target)
                target->dispatch(event);
            else
                dispatch(event);
            break;
        }
        case EventType::LeftMouseDragged:
        case EventType::RightMouseDragged:
        case EventType::OtherMouseDragged:
        case EventType::LeftMouseUp:
        case EventType::RightMouseUp:
        case EventType::OtherMouseUp: {
            updateTracking(event, false);
            if (impl_->movingByDrag) {
                followMoveByDrag(event);
                break;
            }
            auto target = impl_->mouseDownView.lock();
            // If the pressed view is gone, or no press was seen, the view under the pointer takes
            // over. A press on the bare window stays with the window.
            if (!target && !impl_->mouseDownOnWindow) target = hit();
            if (target)
                target->dispatch(event);
            else
                dispatch(event);
            const bool up = event.type == EventType::LeftMouseUp || event.type == EventType::RightMouseUp ||
                            event.type == EventType::OtherMouseUp;
            // The release ends the capture, but only after the pressed view has received it.
            if (up) {
                impl_->mouseDownView.reset();
                impl_->mouseDownOnWindow = false;
            }
            break;
        }
        case EventType::MouseMoved:
            updateTracking(event, false);
            break;
        case EventType::MouseExited:
            updateTracking(event, true);
            break;
        case EventType::ScrollWheel: {
            auto target = hit();
            if (target)
                target->dispatch(event);
            else
                dispatch(event);
            break;
        }
        case EventType::KeyDown:
        case EventType::KeyUp:
        case EventType::FlagsChanged: {
            Responder* target = firstResponder_ ? firstResponder_ : this;
            // Only views are kept alive here; for another kind of responder the pointer is null.
            auto keep =
                dynamic_cast<View*>(target) ? static_cast<View*>(target)->weak_from_this().lock() : nullptr;
            target->dispatch(event);
            break;
        }
        // Not passed on: entering is reported for each tracking area by updateTracking.
        case EventType::MouseEntered:
            break;
    }
    currentEvent_ = outer;
}

void Window::keyDown(const Event& event) {
    // Shift is not among these masks, so Shift with Return still presses the button.
    const bool plain = (event.modifierFlags & (CommandKeyMask | ControlKeyMask | AlternateKeyMask)) == 0;
    // The keypad's Enter counts as Return.
    const std::string key = event.characters == "\x03" ? std::string("\r") : event.characters;
    if (plain && (key == "\r" || key == "\x1b")) {
        if (Button* button = buttonWithKeyEquivalent(contentView_.get(), key)) {
            button->performClick();
            return;
        }
    }
    // Also reached by Return or Escape when no button answers to it.
    Responder::keyDown(event);
}

bool Window::hasButtonForKeyEquivalent(const std::string& key) const {
    return buttonWithKeyEquivalent(contentView_.get(), key) != nullptr;
}

// Compares where the pointer is now with the stored state of each area and reports the
// differences. Deliveries are collected first and sent afterwards, because handlers may change the
// views and areas being looped over.
void Window::updateTracking(const Event& event, bool leftWindow) {
    impl_->lastMouseLocation = event.locationInWindow;
    std::vector<View*> views;
    collectViews(contentView_.get(), views);

    // Shares ownership of the area, since an earlier handler may remove it before its turn.
    struct Delivery {
        std::shared_ptr<TrackingArea> area;
        EventType type;
    };
    std::vector<Delivery> exits, enters, moves;
    // Built from scratch each time, so areas that are gone or sit in hidden views drop out.
    std::map<const TrackingArea*, bool> inside;
    const Point loc = event.locationInWindow;
    const bool moving = event.type == EventType::MouseMoved || event.type == EventType::LeftMouseDragged ||
                        event.type == EventType::RightMouseDragged ||
                        event.type == EventType::OtherMouseDragged;
    for (View* view : views) {
        for (const auto& area : view->trackingAreas()) {
            const unsigned o = area->options();
            bool active = (o & TrackingActiveAlways) || (o & TrackingActiveInActiveApp) ||
                          ((o & TrackingActiveInKeyWindow) && isKeyWindow()) ||
                          ((o & TrackingActiveWhenFirstResponder) && firstResponder_ == view);
            const Rect rect = (o & TrackingInVisibleRect) ? view->visibleRect() : area->rect();
            const bool in =
                active && !leftWindow && view->convertRectToView(rect, nullptr).containsPoint(loc);
            auto previous = impl_->inside.find(area.get());
            // An area seen for the first time counts as outside unless it asks to be assumed
            // inside. With that option, a pointer that is outside gives an exit at once, and one
            // that is inside gives no enter.
            const bool was =
                previous != impl_->inside.end() ? previous->second : (o & TrackingAssumeInside) != 0;
            inside[area.get()] = in;
            // An inactive area counts as outside, so it gets its exit at the first mouse event
            // after it turns inactive.
            if (in != was && (o & TrackingMouseEnteredAndExited))
                (in ? enters : exits)
                    .push_back({area, in ? EventType::MouseEntered : EventType::MouseExited});
            else if (in && was && moving && (o & TrackingMouseMoved))
                moves.push_back({area, EventType::MouseMoved});
        }
    }
    // Stored before delivery, so an event sent from a handler is compared with the new state and
    // the same crossing is not reported twice.
    impl_->inside = std::move(inside);

    // Exits go out before enters, so when the pointer passes from one area to another the first is
    // left before the second is entered.
    for (auto* list : {&exits, &enters, &moves}) {
        for (const Delivery& d : *list) {
            Responder* owner = d.area->owner();
            if (!owner) continue;
            Event e = event;
            e.type = d.type;
            e.trackingArea = d.area.get();
            e.window = this;
            owner->dispatch(e);
        }
    }

    if (auto* root = impl_->root.data()) {
        // Looks the views up afresh, since the handlers above may have changed the tree.
        const Cursor wanted = leftWindow ? Cursor() : cursorAtPoint(loc);
        if (!(wanted == impl_->shownCursor)) {
            impl_->shownCursor = wanted;
            root->setCursor(toQCursor(wanted));
        }
    }
}

Cursor Window::cursorAtPoint(Point p) {
    std::vector<View*> views;
    collectViews(contentView_.get(), views);
    // One flag covers the window, so a change in any view rebuilds the rectangles of all shown
    // views, but only when a cursor is next looked up.
    if (!impl_->cursorRectsValid) {
        for (View* v : views) {
            v->discardCursorRects();
            v->resetCursorRects();
        }
        // Set after the loop, so invalidations caused by the rebuilding itself do not force
        // another one.
        impl_->cursorRectsValid = true;
    }
    Cursor found;
    // The last match wins. Views come in drawing order, so a subview's cursor beats its parent's.
    for (View* v : views)
        for (const auto& cr : v->cursorRects())
            if (v->convertRectToView(cr.rect.intersection(v->visibleRect()), nullptr).containsPoint(p))
                found = cr.cursor;
    return found;
}

// The view is not used, since validity is tracked for the whole window.
void Window::invalidateCursorRectsForView(View*) {
    impl_->cursorRectsValid = false;
}

void Window::viewGeometryChanged(View*) {
    impl_->cursorRectsValid = false;
}

// Drops everything the window remembers about the view. The first responder is cleared without
// being asked to resign, so it cannot refuse.
void Window::viewLeftWindow(View* view) {
    if (firstResponder_ == view) firstResponder_ = nullptr;
    if (impl_->mouseDownView.lock().get() == view) impl_->mouseDownView.reset();
    for (const auto& area : view->trackingAreas()) impl_->inside.erase(area.get());
    impl_->cursorRectsValid = false;
}

void Window::trackingAreaRemoved(const TrackingArea* area) {
    // The state is keyed by address, so a new area allocated at the same place would otherwise
    // inherit it.
    impl_->inside.erase(area);
}

Image Window::imageOfWindow(double scale) {
    auto* root = impl_->root.data();
    if (!root) return Image();
    const QSize size = root->size();
    // Rounded up so the last partial pixel fits: a width of 101 at scale 1.5 gives 152 pixels.
    QImage image(static_cast<int>(std::ceil(size.width() * scale)),
                 static_cast<int>(std::ceil(size.height() * scale)), QImage::Format_ARGB32_Premultiplied);
    // Lets the rendering below work in the widget's own units while filling all the pixels.
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialized memory, and parts the window does not paint must come out
    // transparent.
    image.fill(Qt::transparent);
    // A window that was never shown may not have its style applied yet.
    root->ensurePolished();
    root->render(&image, QPoint(), QRegion(QRect(QPoint(), size)),
                 QWidget::DrawChildren | QWidget::DrawWindowBackground);
    return imageFromQImage(image, scale);
}

}  // namespace platform
