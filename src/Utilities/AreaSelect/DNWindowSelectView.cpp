/*
 * Routes a mouse press either to the base class's cell dragging or to drawing a new rectangle,
 * with creating_ remembering which until the release. A new rectangle follows the pointer without
 * a lower limit and is brought up to the limit on mouseUp. Storing the rectangle moves the start
 * button but not the cells, so code that changes it here calls refreshDragCellPosition afterwards.
 */
#include "Utilities/AreaSelect/DNWindowSelectView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/LocalizedStrings.h"

using platform::Point;
using platform::Rect;

DNWindowSelectView::DNWindowSelectView(const Rect& frame) : DNAreaSelector(frame) {
    // The queued block may run after the view is gone. The weak pointer expires together with
    // alive_, so the block then does nothing instead of using a dead view.
    std::weak_ptr<int> alive = alive_;
    platform::RunLoop::main().perform([this, alive] {
        if (alive.lock()) creatWidgetInCenterArea();
    });
}

DNWindowSelectView::~DNWindowSelectView() = default;

void DNWindowSelectView::refreshDragCellPosition() {
    const Rect& r = selectionArea();
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    // The order must match the handle tags, tag 1 being entry 0. For a rectangle at (100, 100)
    // sized 200 x 100, tag 5 takes entry 4, the point (300, 150).
    const Point centres[8] = {
        {x, y + h}, {x + w / 2, y + h}, {x + w, y + h}, {x, y + h / 2}, {x + w, y + h / 2},
        {x, y},     {x + w / 2, y},     {x + w, y},
    };
    for (const auto& cell : controlCells()) {
        if (cell->tag() >= 1 && cell->tag() <= 8)
            cell->setCenter(centres[cell->tag() - 1], {12, 12});
        else
            cell->setFrame(r);
    }
    setNeedsDisplay(true);
}

void DNWindowSelectView::setSelectionArea(const Rect& area) {
    DNAreaSelector::setSelectionArea(area);
    placeDoneButton();
}

void DNWindowSelectView::placeDoneButton() {
    // The rectangle can be set before the run loop has created the button.
    if (!done_) return;
    const Rect& r = selectionArea();
    const platform::Size s = done_->frame().size;
    // A rectangle smaller than the button gives a negative offset, so the button sticks out
    // equally on both sides: 100 wide against 130 starts it 15 to the left.
    done_->setFrameOrigin(
        {r.origin.x + (r.size.width - s.width) / 2, r.origin.y + (r.size.height - s.height) / 2});
}

platform::Image DNWindowSelectView::recordingButtonBackgroundImage(platform::Size size) {
    return platform::Image::drawn(
        size,
        [size](platform::GraphicsContext& context) {
            platform::BezierPath shape =
                platform::BezierPath::roundedRect(Rect(platform::ZeroPoint, size), 12, 12);
            context.setFillColor(platform::Color::rgb(0.2, 0.2, 0.2, 1));
            context.fillPath(shape);
            shape.setLineWidth(1.5);
            context.setStrokeColor(platform::Color::whiteColor());
            context.strokePath(shape);
        },
        2.0);
}

platform::AttributedString DNWindowSelectView::recordingButtonTitle(const std::string& title) {
    platform::AttributedString text(
        title, platform::TextAttributes(platform::Font::boldSystemFont(13), platform::Color::whiteColor()));
    text.setAlignment(platform::TextAlignment::Center);
    return text;
}

void DNWindowSelectView::creatWidgetInCenterArea() {
    // Makes repeated calls harmless: a second one would otherwise add another button on top.
    if (done_) return;
    auto button = std::make_shared<platform::Button>(Rect(0, 0, 130, 38));
    button->setButtonType(platform::ButtonType::MomentaryChange);
    button->setBordered(false);
    button->setImage(recordingButtonBackgroundImage(button->frame().size));
    button->setAttributedTitle(recordingButtonTitle(platform::localizedString("Start Recording")));
    button->setAction(alive_, [this](platform::Control* sender) { onDoneClicked(sender); });
    // Must be stored before placeDoneButton, which returns at once while done_ is null.
    done_ = button;
    placeDoneButton();
    addSubview(button);
}

void DNWindowSelectView::onDoneClicked(platform::Control* sender) {
    // clearTarget leaves action_ in place, so the null target is what stops a late click from
    // reaching a receiver that has gone.
    if (target_ && action_) action_(target_, sender);
}

void DNWindowSelectView::updateCreateDragArea(Point start, Point current) {
    // Taking the smaller coordinate as origin lets the drag go in any direction: from (300, 200)
    // to (100, 250) gives origin (100, 200) and size 200 x 50.
    const Rect spanned(std::min(start.x, current.x), std::min(start.y, current.y),
                       std::fabs(current.x - start.x), std::fabs(current.y - start.y));
    setSelectionArea(spanned.intersection(bounds()));
    refreshDragCellPosition();
}

// Treats each axis separately, so a wide but flat rectangle keeps its x and width and changes only
// vertically. With a limit of 100 in a view 1000 wide, a width of 30 becomes 100 starting at 450.
void DNWindowSelectView::checkSelectionArea() {
    Rect r = selectionArea();
    const platform::Size limit = lowerLimitSize();
    const Rect b = bounds();
    if (r.size.width < limit.width) {
        r.size.width = limit.width;
        r.origin.x = (b.size.width - limit.width) / 2;
    }
    if (r.size.height < limit.height) {
        r.size.height = limit.height;
        r.origin.y = (b.size.height - limit.height) / 2;
    }
    setSelectionArea(r);
    refreshDragCellPosition();
}

void DNWindowSelectView::mouseDown(const platform::Event& event) {
    const Point p = locationInView(event);
    // Cells are tested first, so a handle or the inner area wins over starting a new rectangle.
    if (DNDragCell* cell = hitCellTest(p)) {
        pushPressCursor(cell->cursorForMouseDown());
        beginCellDrag(cell, p);
        return;
    }
    pushPressCursor(platform::Cursor::crosshairCursor());
    // The old rectangle stays until the first drag event, so a plain click outside it doesn't
    // discard it.
    creating_ = true;
    createStart_ = p;
}

void DNWindowSelectView::mouseDragged(const platform::Event& event) {
    if (!creating_) {
        DNAreaSelector::mouseDragged(event);
        return;
    }
    // The start point stays fixed, so each event recomputes the whole rectangle and dragging back
    // shrinks it again.
    updateCreateDragArea(createStart_, locationInView(event));
    autoscroll(event);
}

void DNWindowSelectView::mouseUp(const platform::Event& event) {
    if (!creating_) {
        DNAreaSelector::mouseUp(event);
        return;
    }
    // Cleared here so that the next press on a cell goes to the base class again.
    creating_ = false;
    checkSelectionArea();
    endPress();
}

void DNWindowSelectView::drawRect(platform::GraphicsContext& context, const Rect&) {
    const auto& cells = controlCells();
    // Painted from last to first, so cells early in the list end up on top.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) (*it)->drawCellInView(*this, context);
}
