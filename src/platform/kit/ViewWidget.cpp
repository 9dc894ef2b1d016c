/*
 * Connects a view to its Qt widget. Painting goes straight to the view's drawRect, while mouse,
 * wheel, key and tooltip events go to the view's window through WindowAccess. File drags are
 * turned into a DraggingInfo and offered to the view's dragging methods, whose answer is turned
 * back into a Qt action. After detach() the view pointer is null, so the handlers that use it test
 * it first.
 */
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "platform/graphics/GraphicsContextQt.h"
#include "platform/kit/AccessibilityQt.h"
#include "platform/kit/DraggingInfo.h"
#include "platform/kit/ViewQt.h"
#include "platform/kit/WindowQt.h"

namespace platform {

namespace {

// Makes the view first responder when the user focuses its Qt control directly.
class FocusWatcher : public QObject {
public:
    // The control owns the watcher as its QObject parent; the view is a plain pointer and must
    // live as long as the control can take events.
    FocusWatcher(View* view, QObject* parent) : QObject(parent), view_(view) {}
    bool eventFilter(QObject*, QEvent* event) override {
        Window* window = view_->window();
        if (event->type() == QEvent::FocusIn && window && window->firstResponder() != view_)
            window->makeFirstResponder(view_);
        // False lets the control handle the event as usual; the filter only listens.
        return false;
    }

private:
    View* view_;
};

bool acceptsFiles(const View& view) {
    const auto& types = view.registeredDraggedTypes();
    // Only file names are looked for, so a view registered for other types alone gets no drags
    // through this widget.
    return std::find(types.begin(), types.end(), FilenamesPboardType) != types.end();
}

DraggingInfo draggingInfo(const View& view, const QDropEvent& event, QWidget* source) {
    DraggingInfo info;
    const QMimeData* mime = event.mimeData();
    if (mime && mime->hasFormat(FilenamesPboardType))
        info.filenames = filenamesFromURIList(mime->data(FilenamesPboardType).toStdString());
    info.draggingSourceOperationMask = 0;
    const Qt::DropActions actions = event.possibleActions();
    if (actions & Qt::CopyAction) info.draggingSourceOperationMask |= DragOperationCopy;
    if (actions & Qt::LinkAction) info.draggingSourceOperationMask |= DragOperationLink;
    // A move offer also counts as generic: copy and move together give Copy, Move and Generic.
    if (actions & Qt::MoveAction)
        info.draggingSourceOperationMask |= DragOperationMove | DragOperationGeneric;
    if (Window* window = view.window()) {
        info.draggingDestinationWindow = window;
        info.draggingLocation = WindowAccess::baseLocation(*window, event.position(), source);
    }
    return info;
}

// Picks one action when several bits are set, in the order copy, move, link: Copy with Link gives
// CopyAction. No known bit gives IgnoreAction, which callers treat as a refusal.
Qt::DropAction qtAction(std::uint32_t operation) {
    if (operation & DragOperationCopy) return Qt::CopyAction;
    if (operation & (DragOperationMove | DragOperationGeneric)) return Qt::MoveAction;
    if (operation & DragOperationLink) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

}  // namespace

ViewWidget::ViewWidget(View* view, QWidget* parent) : QWidget(parent), view_(view) {
    // Without tracking, Qt sends moves only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    installViewAccessibility();
}

void followFocusAsFirstResponder(QWidget* control, View* view) {
    control->installEventFilter(new FocusWatcher(view, control));
}

bool ViewWidget::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && view_ && view_->window()) {
        WindowAccess::toolTipEvent(*view_->window(), static_cast<QHelpEvent*>(event), this);
        // True ends the handling here, so QWidget does not show a tooltip of its own.
        return true;
    }
    return QWidget::event(event);
}

void ViewWidget::paintEvent(QPaintEvent* event) {
    if (!view_) return;
    QPainter painter(this);
    PainterGraphicsContext context(painter, height(), view_->isFlipped());
    const Rect bounds = view_->bounds();
    // Puts the bounds' origin at the widget's corner: with an origin of (0, 100), content at y 100
    // is drawn at that corner.
    context.translate(-bounds.origin.x, -bounds.origin.y);
    const Rect dirty = ViewAccess::viewRectForWidgetRect(*view_, QRectF(event->rect()));
    view_->drawRect(context, dirty);
    ViewAccess::didPaint(*view_);
}

void ViewWidget::mousePressEvent(QMouseEvent* event) {
    // The base handler is not called, as it would ignore the event and so let Qt pass it to the
    // parent widget.
    if (view_ && view_->window()) WindowAccess::mouseEvent(*view_->window(), event, this);
}
void ViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // QWidget would treat a double click as another press; here the window gets the double click
    // event itself.
    if (view_ && view_->window()) WindowAccess::mouseEvent(*view_->window(), event, this);
}
void ViewWidget::mouseMoveEvent(QMouseEvent* event) {
    if (view_ && view_->window()) WindowAccess::mouseEvent(*view_->window(), event, this);
}
void ViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (view_ && view_->window()) WindowAccess::mouseEvent(*view_->window(), event, this);
}
void ViewWidget::wheelEvent(QWheelEvent* event) {
    if (view_ && view_->window()) WindowAccess::wheelEvent(*view_->window(), event, this);
}
void ViewWidget::keyPressEvent(QKeyEvent* event) {
    if (view_ && view_->window()) WindowAccess::keyEvent(*view_->window(), event);
}
void ViewWidget::keyReleaseEvent(QKeyEvent* event) {
    if (view_ && view_->window()) WindowAccess::keyEvent(*view_->window(), event);
}

void ViewWidget::contextMenuEvent(QContextMenuEvent* event) {
    // Menus open from rightMouseDown, like every other click.
    event->accept();
}

void ViewWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (!view_ || !acceptsFiles(*view_) || !event->mimeData()->hasFormat(FilenamesPboardType)) {
        event->ignore();
        return;
    }
    const DraggingInfo info = draggingInfo(*view_, *event, this);
    // The mask drops operations the source does not offer: an answer of Copy and Link to a source
    // that offers only links gives LinkAction.
    const Qt::DropAction action = qtAction(view_->draggingEntered(info) & info.draggingSourceOperationMask);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void ViewWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (!view_ || !acceptsFiles(*view_)) {
        event->ignore();
        return;
    }
    const DraggingInfo info = draggingInfo(*view_, *event, this);
    // Asked again on each move, so the view can change its answer with the position.
    const Qt::DropAction action = qtAction(view_->draggingUpdated(info) & info.draggingSourceOperationMask);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void ViewWidget::dragLeaveEvent(QDragLeaveEvent* event) {
    // A leave event carries no data or position, so overrides of draggingExited must accept null.
    if (view_) view_->draggingExited(nullptr);
    event->accept();
}

void ViewWidget::dropEvent(QDropEvent* event) {
    if (!view_ || !acceptsFiles(*view_)) {
        event->ignore();
        return;
    }
    // Holds a shared view through the calls below, in case one of them drops its last other owner.
    // Unlike shared_from_this(), this gives null rather than throwing when no shared_ptr owns the
    // view.
    auto keep = view_->weak_from_this().lock();
    const DraggingInfo info = draggingInfo(*view_, *event, this);
    // The order matters: an empty file list is refused without asking the view, the drop is
    // performed only if prepared, and concluded only if performed.
    if (info.filenames.empty() || !view_->prepareForDragOperation(info) ||
        !view_->performDragOperation(info)) {
        event->ignore();
        return;
    }
    view_->concludeDragOperation(info);
    event->acceptProposedAction();
}

}  // namespace platform
