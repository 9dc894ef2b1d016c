/*
 * Keeps an application-wide stack of pushed cursors and a count of hides, and mirrors both in a
 * single Qt override cursor. Each change edits the shared state first and then calls sync, which
 * works out from that state what Qt should show. Without a GUI application the state is still
 * kept, and the first sync after one exists applies it.
 */
#include "platform/kit/Cursor.h"

#include <QGuiApplication>
#include <QPixmap>

#include <vector>

#include "platform/graphics/GraphicsQt.h"
#include "platform/kit/CursorQt.h"

namespace platform {

namespace {

struct CursorState {
    std::vector<Cursor> stack;
    int hideCount = 0;
    bool overrideApplied = false;  // we keep at most one Qt override cursor
};

CursorState& state() {
    static CursorState s;
    return s;
}

bool haveGui() {
    // False both with no application object and with a plain QCoreApplication, since the cast
    // answers null for a null pointer.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Puts Qt's override cursor in line with the stack: blank while hidden, else the top cursor.
void sync() {
    CursorState& s = state();
    if (!haveGui()) return;
    const bool wanted = s.hideCount > 0 || !s.stack.empty();
    if (!wanted) {
        // Restoring pops Qt's own override stack, so it happens only when our entry was put there.
        // Otherwise it could take off an override set by other code.
        if (s.overrideApplied) QGuiApplication::restoreOverrideCursor();
        s.overrideApplied = false;
        return;
    }
    // Hiding is tested first, which also keeps back() off an empty stack: if nothing is hidden at
    // this point, at least one cursor was pushed.
    const QCursor cursor = s.hideCount > 0 ? QCursor(Qt::BlankCursor) : toQCursor(s.stack.back());
    // setOverrideCursor adds an entry to Qt's stack and changeOverrideCursor replaces the top one,
    // so three pushes here still need a single restore.
    if (s.overrideApplied)
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
    s.overrideApplied = true;
}

}  // namespace

Cursor::Cursor(Image image, Point hotSpot)
    : kind_(Kind::Custom), image_(std::move(image)), hotSpot_(hotSpot) {}

QCursor toQCursor(const Cursor& cursor) {
    switch (cursor.kind()) {
        case Cursor::Kind::Arrow:
            return QCursor(Qt::ArrowCursor);
        case Cursor::Kind::IBeam:
            return QCursor(Qt::IBeamCursor);
        case Cursor::Kind::PointingHand:
            return QCursor(Qt::PointingHandCursor);
        case Cursor::Kind::Crosshair:
            return QCursor(Qt::CrossCursor);
        case Cursor::Kind::OpenHand:
            return QCursor(Qt::OpenHandCursor);
        case Cursor::Kind::ClosedHand:
            return QCursor(Qt::ClosedHandCursor);
        case Cursor::Kind::ResizeLeftRight:
            return QCursor(Qt::SizeHorCursor);
        case Cursor::Kind::ResizeUpDown:
            return QCursor(Qt::SizeVerCursor);
        case Cursor::Kind::ResizeDiagonalUp:
            return QCursor(Qt::SizeBDiagCursor);
        case Cursor::Kind::ResizeDiagonalDown:
            return QCursor(Qt::SizeFDiagCursor);
        case Cursor::Kind::OperationNotAllowed:
            return QCursor(Qt::ForbiddenCursor);
        case Cursor::Kind::Wait:
            return QCursor(Qt::WaitCursor);
        case Cursor::Kind::Custom: {
            const QImage image = toQImage(cursor.image());
            if (image.isNull()) return QCursor(Qt::ArrowCursor);
            // The fraction of the hot spot is cut off: 7.9 becomes 7.
            return QCursor(QPixmap::fromImage(image), static_cast<int>(cursor.hotSpot().x),
                           static_cast<int>(cursor.hotSpot().y));
        }
    }
    return QCursor(Qt::ArrowCursor);
}

void Cursor::push() const {
    state().stack.push_back(*this);
    sync();
}

void Cursor::pop() {
    if (state().stack.empty()) return;
    state().stack.pop_back();
    sync();
}

void Cursor::set() const {
    if (state().stack.empty()) return;
    state().stack.back() = *this;
    sync();
}

Cursor Cursor::currentCursor() {
    return state().stack.empty() ? Cursor() : state().stack.back();
}

void Cursor::hide() {
    ++state().hideCount;
    sync();
}

void Cursor::unhide() {
    // An extra unhide is ignored, so the count cannot go below zero and cancel a later hide.
    if (state().hideCount == 0) return;
    --state().hideCount;
    sync();
}

bool Cursor::isHidden() {
    return state().hideCount > 0;
}

}  // namespace platform
