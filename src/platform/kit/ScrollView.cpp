/*
 * Lays out a clip view with up to two scrollers and keeps the two sides in step. tile() sets the
 * frames, then reflectScrolledClipView derives each knob's size and value from the clip view; in
 * the other direction a scroller's action reaches scrollerMoved, which scrolls the clip view. With
 * autohiding, visibility depends on the knob proportion, which depends on the clip's size, so
 * layout and reflection can each call for the other; tiling_ keeps that from recursing.
 */
#include "platform/kit/ScrollView.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Scroller.h"

namespace platform {

namespace {

ScrollView::ScrollerFactory& defaultFactory() {
    static ScrollView::ScrollerFactory factory;
    return factory;
}

}  // namespace

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    // tile() places the clip view and scrollers itself, so automatic resizing would only compete
    // with it.
    setAutoresizesSubviews(false);
    clipView_ = std::make_shared<ClipView>(Rect(ZeroPoint, frame.size));
    addSubview(clipView_);
    // During construction this runs ScrollView's own tile(), not a subclass's override.
    tile();
}

void ScrollView::setDefaultVerticalScrollerFactory(ScrollerFactory factory) {
    defaultFactory() = std::move(factory);
}

void ScrollView::setHasVerticalScroller(bool has) {
    hasVertical_ = has;
    if (has && !vertical_) {
        // The extra point keeps the frame taller than it is wide even while the view has no
        // height; tile() sets the real frame later.
        const Rect place(0, 0, Scroller::scrollerWidth(),
                         std::max(frame().size.height, Scroller::scrollerWidth() + 1));
        setVerticalScroller(defaultFactory() ? defaultFactory()(place) : std::make_shared<Scroller>(place));
        // Installing the scroller has already tiled.
        return;
    }
    tile();
}

void ScrollView::setHasHorizontalScroller(bool has) {
    hasHorizontal_ = has;
    if (has && !horizontal_) {
        setHorizontalScroller(std::make_shared<Scroller>(Rect(
            0, 0, std::max(frame().size.width, Scroller::scrollerWidth() + 1), Scroller::scrollerWidth())));
        return;
    }
    tile();
}

void ScrollView::setAutohidesScrollers(bool autohides) {
    autohides_ = autohides;
    tile();
}

void ScrollView::setVerticalScroller(std::shared_ptr<Scroller> scroller) {
    installScroller(vertical_, std::move(scroller), true);
}

void ScrollView::setHorizontalScroller(std::shared_ptr<Scroller> scroller) {
    installScroller(horizontal_, std::move(scroller), false);
}

void ScrollView::installScroller(std::shared_ptr<Scroller>& slot, std::shared_ptr<Scroller> scroller,
                                 bool vertical) {
    // slot refers to vertical_ or horizontal_ itself, so the old scroller must leave the view
    // before the assignment drops it. A null scroller just empties the slot; the has flag stays,
    // but the shows methods also test the pointer.
    if (slot) slot->removeFromSuperview();
    slot = std::move(scroller);
    if (slot) {
        if (vertical)
            hasVertical_ = true;
        else
            hasHorizontal_ = true;
        addSubview(slot);
        // The lambda captures a bare this, and others may hold the scroller longer than the view
        // lives; the anchor, a member of this view, bounds the action's life.
        slot->setAction(actionAnchor_, [this](Control* sender) { scrollerMoved(sender); });
    }
    tile();
}

void ScrollView::setBorderType(BorderType type) {
    borderType_ = type;
    tile();
    setNeedsDisplay(true);
}

double ScrollView::borderWidth() const {
    return borderType_ == BorderType::NoBorder ? 0 : (borderType_ == BorderType::LineBorder ? 1 : 2);
}

bool ScrollView::showsVertical() const {
    if (!hasVertical_ || !vertical_) return false;
    // A proportion of 1 means the whole document fits, so an autohiding scroller stays hidden.
    return !autohides_ || vertical_->knobProportion() < 1.0;
}

bool ScrollView::showsHorizontal() const {
    if (!hasHorizontal_ || !horizontal_) return false;
    return !autohides_ || horizontal_->knobProportion() < 1.0;
}

void ScrollView::tile() {
    // Turns a nested call, such as one caused by the reflection below, into a no-op.
    if (tiling_ || !clipView_) return;
    tiling_ = true;
    // Twice: showing a scroller narrows the clip, which can make the other one needed.
    for (int pass = 0; pass < 2; ++pass) {
        const Rect inner = bounds().inset(borderWidth(), borderWidth());
        const bool v = showsVertical(), h = showsHorizontal();
        const double sw = Scroller::scrollerWidth();
        const double clipWidth = std::max(0.0, inner.width() - (v ? sw : 0));
        const double clipHeight = std::max(0.0, inner.height() - (h ? sw : 0));
        // The horizontal scroller runs along the bottom edge of the view.
        const double clipY = isFlipped() ? inner.minY() : inner.minY() + (h ? sw : 0);
        clipView_->setFrame(Rect(inner.minX(), clipY, clipWidth, clipHeight));
        if (vertical_) {
            vertical_->setHidden(!v);
            // Uses the clip's height, not the full inner height, which leaves the corner free
            // where both scrollers show.
            vertical_->setFrame(Rect(inner.maxX() - sw, clipY, sw, clipHeight));
        }
        if (horizontal_) {
            horizontal_->setHidden(!h);
            const double y = isFlipped() ? inner.maxY() - sw : inner.minY();
            horizontal_->setFrame(Rect(inner.minX(), y, clipWidth, sw));
        }
        reflectScrolledClipView(*clipView_);
        // Done once the new proportions call for the same visibility this pass was laid out with.
        if (showsVertical() == v && showsHorizontal() == h) break;
    }
    tiling_ = false;
}

void ScrollView::reflectScrolledClipView(ClipView& clip) {
    const Rect doc = clip.documentRect();
    const Rect visible = clip.bounds();
    const bool wasV = showsVertical(), wasH = showsHorizontal();
    if (vertical_) {
        const double range = doc.height() - visible.height();
        // For a document 400 high with 100 visible, the proportion is 0.25 and the range 300.
        // Scrolled to y 75 from the document's lower edge, the value is 0.25, turned into 0.75
        // when unflipped. An empty document counts as fitting and avoids a division by zero.
        vertical_->setKnobProportion(doc.height() > 0 ? visible.height() / doc.height() : 1.0);
        double value = range > 0 ? (visible.minY() - doc.minY()) / range : 0.0;
        if (!clip.isFlipped()) value = 1.0 - value;  // the scroller counts from the top
        vertical_->setDoubleValue(value);
    }
    if (horizontal_) {
        const double range = doc.width() - visible.width();
        horizontal_->setKnobProportion(doc.width() > 0 ? visible.width() / doc.width() : 1.0);
        horizontal_->setDoubleValue(range > 0 ? (visible.minX() - doc.minX()) / range : 0.0);
    }
    // Outside tile(), a scroller that appears or vanishes changes the room for the clip and needs
    // a new layout; inside, tile()'s loop makes that comparison.
    if (!tiling_ && (showsVertical() != wasV || showsHorizontal() != wasH)) tile();
}

void ScrollView::scrollerMoved(Control* sender) {
    const Rect doc = clipView_->documentRect();
    const Rect visible = clipView_->bounds();
    Point origin = visible.origin;
    if (sender == vertical_.get()) {
        double value = vertical_->doubleValue();
        // Inverse of the reflection: 0.75 from the top becomes 0.25, and 0.25 of the 300-point
        // range gives y 75 again. A document smaller than the clip has its range held at 0, so the
        // origin lands on the document's edge.
        if (!clipView_->isFlipped()) value = 1.0 - value;
        origin.y = doc.minY() + value * std::max(0.0, doc.height() - visible.height());
    } else if (sender == horizontal_.get()) {
        origin.x = doc.minX() + horizontal_->doubleValue() * std::max(0.0, doc.width() - visible.width());
    }
    clipView_->scrollToPoint(origin);
}

void ScrollView::setFrameSize(Size size) {
    View::setFrameSize(size);
    // Must follow the base call, since tile() works from the view's bounds.
    tile();
}

void ScrollView::scrollWheel(const Event& event) {
    Point origin = clipView_->bounds().origin;
    // A positive delta scrolls toward the top of the document.
    origin.y += clipView_->isFlipped() ? -event.deltaY : event.deltaY;
    origin.x -= event.deltaX;
    const Point before = clipView_->bounds().origin;
    clipView_->scrollToPoint(origin);
    // The origin is read again because the clip view decides where it ends up; if it didn't move,
    // the event goes on to View's handling.
    if (clipView_->bounds().origin == before) View::scrollWheel(event);
}

void ScrollView::drawRect(GraphicsContext& context, const Rect&) {
    if (borderType_ == BorderType::NoBorder) return;
    context.setStrokeColor(Color::white(0.6));
    // The half-point inset keeps a one-point line, centred on its path, wholly inside the bounds.
    context.strokeRect(bounds().inset(0.5, 0.5), 1);
}

}  // namespace platform
