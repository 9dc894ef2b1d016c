/*
 * Turns mouse presses and drags into changes of one selection rectangle and keeps nine cells
 * placed on it. mouseDown picks the cell under the pointer, each mouseDragged passes the movement
 * since a reference point to applyDragStep, and mouseUp ends the press. A step is checked against
 * the size limit and the bounds, offered to constraintForSelectArea, stored, and then reported to
 * the delegate. The cells take their frames from the selection, so drawing, hit tests and cursor
 * rectangles are right only after refreshDragCellPosition has run.
 */
#include "Utilities/AreaSelect/DNAreaSelector.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Window.h"

using platform::Point;
using platform::Rect;

namespace {

// How one step of each cell (tags 1 to 9) moves x and the width with dx, y and the height with dy.
struct Follow {
    int x, width, y, height;
};
// Indexed by tag - 1. Tag 1 (top left) has {1, -1, 0, 1}: dragging by (5, 3) moves x by 5, narrows
// by 5 and heightens by 3, so the right and bottom edges stay put. Tag 9 changes only the origin,
// which moves the selection without resizing it.
constexpr Follow kFollow[9] = {
    {1, -1, 0, 1},  {0, 0, 0, 1},  {0, 1, 0, 1},  {1, -1, 0, 0}, {0, 1, 0, 0},
    {1, -1, 1, -1}, {0, 0, 1, -1}, {0, 1, 1, -1}, {1, 0, 1, 0},
};

}  // namespace

DNAreaSelector::DNAreaSelector(const Rect& frame) : Control(frame) {
    selectionArea_ = Rect(0, 0, frame.width() / 3, frame.height() / 3);
}

DNAreaSelector::~DNAreaSelector() {
    // A selector destroyed during a press still has its cursor on the stack, so it must take it
    // off here.
    if (cursorPushed_) platform::Cursor::pop();
}

void DNAreaSelector::setFrameSize(platform::Size size) {
    Control::setFrameSize(size);
    refreshDragCellPosition();
}

Rect DNAreaSelector::constraintForSelectArea(const Rect& proposed) {
    return proposed;
}

void DNAreaSelector::setEditabled(bool editable) {
    editabled_ = editable;
    setNeedsDisplay(true);
}

const std::vector<std::shared_ptr<DNDragCell>>& DNAreaSelector::controlCells() {
    if (controlCells_.empty()) {
        // The classes are virtual, so the cells are made on first use rather than while constructing.
        for (int tag = 1; tag <= 9; ++tag) {
            auto cell = tag < 9 ? classOfDragCell()() : classOfCenterDragArea()();
            cell->setTag(tag);
            controlCells_.push_back(std::move(cell));
        }
        // This calls controlCells() again, which returns at once because the list is already
        // filled; placing the cells before the loop ends would work on an incomplete list.
        refreshDragCellPosition();
    }
    return controlCells_;
}

void DNAreaSelector::refreshDragCellPosition() {
    const Rect& r = selectionArea_;
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    // Centres lie 6 points inside the edges, so the 12 x 12 frames touch them from within. A
    // selection at (10, 20) of 100 x 60 puts tag 1 at centre (16, 74), covering x 10 to 22 and y
    // 68 to 80.
    const Point centres[8] = {
        {x + 6, y + h - 6},     {x + w / 2, y + h - 6}, {x + w - 6, y + h - 6}, {x + 6, y + h / 2},
        {x + w - 6, y + h / 2}, {x + 6, y + 6},         {x + w / 2, y + 6},     {x + w - 6, y + 6},
    };
    for (const auto& cell : controlCells()) {
        if (cell->tag() >= 1 && cell->tag() <= 8)
            cell->setCenter(centres[cell->tag() - 1], {12, 12});
        else
            cell->setFrame(r);
    }
    setNeedsDisplay(true);
}

void DNAreaSelector::updateAreaSelection(Point delta, DNDragCell* cell) {
    applyDragStep(delta, cell);
}

DNAreaSelector::StepResult DNAreaSelector::applyDragStep(Point delta, DNDragCell* cell) {
    StepResult result;
    if (!cell) return result;
    const double dx = delta.x, dy = delta.y;
    const Rect current = selectionArea_;
    if (cell->tag() < 1 || cell->tag() > 9) return result;
    const Follow& f = kFollow[cell->tag() - 1];
    Rect next = current;
    next.origin.x += f.x * dx;
    next.size.width += f.width * dx;
    next.origin.y += f.y * dy;
    next.size.height += f.height * dy;
    const Rect b = bounds();
    // Each axis is judged alone, so a drag blocked sideways can still move up or down. With bounds
    // 300 wide and a selection at x 200, width 80, pulling tag 5 by 30 would end at 310, so x and
    // width keep their old values.
    if (next.size.width < lowerLimitSize_.width || next.origin.x < 0 ||
        next.origin.x + next.size.width > b.size.width) {
        // Refusal is flagged only if the step would have changed this axis; a handle that leaves
        // the axis alone never reports it.
        result.refusedX = next.origin.x != current.origin.x || next.size.width != current.size.width;
        next.origin.x = current.origin.x;
        next.size.width = current.size.width;
    }
    if (next.size.height < lowerLimitSize_.height || next.origin.y < 0 ||
        next.origin.y + next.size.height > b.size.height) {
        result.refusedY = next.origin.y != current.origin.y || next.size.height != current.size.height;
        next.origin.y = current.origin.y;
        next.size.height = current.size.height;
    }
    const Rect proposed = next;
    next = constraintForSelectArea(proposed);
    // A constraint refuses by returning the current selection, so this comparison is how the
    // refusal is noticed. Only the axes that wanted to move are flagged.
    if (next == current && proposed != current) {
        // The subclass refused the whole step.
        result.refusedX = result.refusedX || proposed.origin.x != current.origin.x ||
                          proposed.size.width != current.size.width;
        result.refusedY = result.refusedY || proposed.origin.y != current.origin.y ||
                          proposed.size.height != current.size.height;
    }
    // The constraint may return a rectangle reaching past the bounds, so the result is cut to them
    // before it is stored.
    next = next.intersection(b);
    setSelectionArea(next);
    refreshDragCellPosition();
    selectAreaDidChanged();
    return result;
}

DNDragCell* DNAreaSelector::hitCellTest(Point point) {
    for (const auto& cell : controlCells())
        if (cell->frame().containsPoint(point)) return cell.get();
    return nullptr;
}

void DNAreaSelector::selectAreaDidChanged() {
    if (auto d = delegate()) d->onAreaSelectDidChanged(this);
}

void DNAreaSelector::drawRect(platform::GraphicsContext& context, const Rect&) {
    const auto& cells = controlCells();
    if (editabled_) {
        for (const auto& cell : cells) cell->drawCellInView(*this, context);
    } else {
        // The inner area is tag 9 and is made last, so back() is that cell; without editing the
        // handles are not drawn.
        cells.back()->drawCellInView(*this, context);
    }
}

void DNAreaSelector::resetCursorRects() {
    discardCursorRects();
    for (const auto& cell : controlCells()) cell->addCursorRectInView(*this);
}

Point DNAreaSelector::locationInView(const platform::Event& event) const {
    return convertPoint(event.locationInWindow, nullptr);
}

void DNAreaSelector::mouseDown(const platform::Event& event) {
    if (!editabled_) return;
    const Point p = locationInView(event);
    DNDragCell* cell = hitCellTest(p);
    if (!cell) return;
    pushPressCursor(cell->cursorForMouseDown());
    beginCellDrag(cell, p);
}

void DNAreaSelector::beginCellDrag(DNDragCell* cell, Point point) {
    // The plain pointer stays valid because the list keeps its cells for the selector's lifetime
    // once they are made.
    touchCell_ = cell;
    dragReference_ = point;
}

void DNAreaSelector::mouseDragged(const platform::Event& event) {
    if (!touchCell_) return;
    const Point p = locationInView(event);
    const StepResult step = applyDragStep({p.x - dragReference_.x, p.y - dragReference_.y}, touchCell_);
    autoscroll(event);
    // The reference advances only on axes that accepted the step. If it is 100 and a move to 130
    // is refused, it stays 100, so returning to 110 gives a movement of +10 rather than -20.
    if (!step.refusedX) dragReference_.x = p.x;
    if (!step.refusedY) dragReference_.y = p.y;
}

void DNAreaSelector::mouseUp(const platform::Event&) {
    if (!touchCell_ && !cursorPushed_) return;
    touchCell_ = nullptr;
    endPress();
}

void DNAreaSelector::autoscroll(const platform::Event& event) {
    if (!enclosingScrollView()) return;
    const Point p = locationInView(event);
    scrollRectToVisible(Rect(p.x, p.y, 1, 1));
}

void DNAreaSelector::pushPressCursor(const platform::Cursor& cursor) {
    // At most one cursor is pushed at a time, so the single pop in endPress or the destructor
    // balances the stack.
    if (cursorPushed_) platform::Cursor::pop();
    cursor.push();
    cursorPushed_ = true;
}

void DNAreaSelector::endPress() {
    if (cursorPushed_) {
        platform::Cursor::pop();
        cursorPushed_ = false;
    }
    if (platform::Window* w = window()) w->invalidateCursorRectsForView(this);
}
