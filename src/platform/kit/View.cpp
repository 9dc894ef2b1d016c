/*
 * Keeps a tree of views and a matching tree of Qt widgets in step. A view's frame, bounds origin
 * and flip state are the truth; applyWidgetGeometry turns them into a widget rectangle whenever
 * one of them, or the parent's, changes. During an animation a presentation frame or alpha
 * overrides what the widget shows, without touching the stored values. Parents own their subviews
 * by shared pointer and point back with a plain superview pointer, so attaching and detaching
 * follow a fixed order of hooks. Point conversions climb to the window's base coordinates and come
 * down again.
 */
#include "platform/kit/View.h"

#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsQt.h"
#include "platform/kit/ClipView.h"
#include "platform/kit/DraggingInfo.h"
#include "platform/kit/Event.h"
#include "platform/kit/Menu.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/TrackingArea.h"
#include "platform/kit/ViewAnimator.h"
#include "platform/kit/ViewQt.h"
#include "platform/kit/Window.h"

namespace platform {

struct View::Impl {
    // A widget can be deleted from the Qt side, for example together with its parent; the QPointer
    // is then null, which is why most users test it first.
    QPointer<ViewWidget> widget;
};

namespace {

QRect roundedRect(const Rect& r) {
    // The edges are rounded, not the size, so that neighbours sharing an edge still meet: 10.4 to
    // 20.6 becomes 10 to 21, and a view starting at 20.6 starts at 21.
    const long x0 = std::lround(r.minX()), y0 = std::lround(r.minY());
    const long x1 = std::lround(r.maxX()), y1 = std::lround(r.maxY());
    return QRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                 static_cast<int>(y1 - y0));
}

// One axis of an autoresizing step: the margin before the view, its extent and the margin after,
// each flexible or not.
void shareChange(double delta, bool flexible[3], double parts[3]) {
    // Flexible parts share the change in proportion to their present size: with both margins
    // flexible at 10 and 20, a change of 30 gives them 10 and 20 more. A negative part counts as 0
    // and takes no share while another flexible part has a size.
    double weights[3];
    double total = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        weights[i] = flexible[i] ? std::max(parts[i], 0.0) : 0.0;
        total += weights[i];
        count += flexible[i] ? 1 : 0;
    }
    // With nothing flexible the parts stay as they are and the change is not distributed.
    if (count == 0) return;
    for (int i = 0; i < 3; ++i) {
        if (!flexible[i]) continue;
        // When the flexible parts are all empty there is no proportion to go by, so they share
        // equally.
        parts[i] += total > 0 ? delta * weights[i] / total : delta / count;
    }
}

}  // namespace

View::View(const Rect& frame) : impl_(std::make_unique<Impl>()), frame_(frame) {
    impl_->widget = new ViewWidget(this, nullptr);
    impl_->widget->resize(roundedRect(Rect(ZeroPoint, frame.size)).size());
}

View::~View() {
    // The animator was made with a reference to this view, so it goes while the view is still
    // whole.
    animator_.reset();
    for (auto& sub : subviews_) {
        // Others may hold a subview and outlive this view. Its back pointer is cleared, and its
        // widget is taken out of this one, because deleting a QWidget deletes its child widgets
        // too.
        sub->superview_ = nullptr;
        sub->setWindowRecursively(nullptr);
        if (auto* w = sub->impl_->widget.data()) {
            w->hide();
            w->setParent(nullptr);
        }
    }
    subviews_.clear();
    if (auto* w = impl_->widget.data()) {
        w->detach();
        delete w;
    }
}

// --- the tree

void View::addSubview(std::shared_ptr<View> view) {
    addSubview(std::move(view), WindowOrderingMode::Above, nullptr);
}

void View::addSubview(std::shared_ptr<View> view, WindowOrderingMode place, const View* relativeTo) {
    // Refuses null, the view itself and any of its ancestors; an ancestor as a child would close a
    // loop that the walks up the tree never leave.
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [&](const auto& v) { return v.get() == relativeTo; });
    // The list runs from back to front. If relativeTo is not a subview, Below means behind all
    // siblings and anything else in front of them.
    size_t index = place == WindowOrderingMode::Below ? 0 : subviews_.size();
    if (it != subviews_.end()) {
        index = static_cast<size_t>(it - subviews_.begin());
        if (place != WindowOrderingMode::Below) ++index;
    }
    if (view->superview_ == this) {
        // Reordering among siblings.
        auto current = std::find(subviews_.begin(), subviews_.end(), view);
        const auto from = static_cast<size_t>(current - subviews_.begin());
        subviews_.erase(current);
        // Taking the view out moves the later places down by one. In [A, B, C], putting A above C
        // asks for index 3, which becomes 2 and gives [B, C, A].
        if (from < index) --index;
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
        auto* w = view->impl_->widget.data();
        // The widgets' stacking must repeat the list's order: under the next sibling, or on top if
        // there is none.
        if (index + 1 < subviews_.size())
            w->stackUnder(subviews_[index + 1]->impl_->widget.data());
        else
            w->raise();
        return;
    }
    insertSubview(std::move(view), index);
}

void View::insertSubview(std::shared_ptr<View> view, size_t index) {
    // A view that already has a parent is told of the new one here, then of nullptr by
    // detachFromSuperview, and finally viewDidMoveToSuperview runs a second time with the new
    // parent in place.
    view->viewWillMoveToSuperview(this);
    view->detachFromSuperview();
    // Detaching can shorten this very list: replacing B by A in [A, B] arrives with index 1 and an
    // empty list.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = this;
    auto* w = view->impl_->widget.data();
    w->setParent(impl_->widget.data());
    if (index + 1 < subviews_.size())
        w->stackUnder(subviews_[index + 1]->impl_->widget.data());
    else
        w->raise();
    view->applyWidgetGeometry();
    // QWidget::setParent hides the widget, so it has to be shown again unless the view itself is
    // hidden.
    w->setVisible(!view->hidden_);
    // The window comes after the superview, the list and the geometry, so that the window hooks
    // find the view in place.
    view->setWindowRecursively(window_);
    view->viewDidMoveToSuperview();
    didAddSubview(view.get());
}

void View::replaceSubview(const View* oldView, std::shared_ptr<View> newView) {
    auto it =
        std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == oldView; });
    if (it == subviews_.end() || !newView) return;
    const auto index = static_cast<size_t>(it - subviews_.begin());
    // Keeps the old view alive until the new one is in, even if the list held its last reference.
    auto keep = *it;
    keep->removeFromSuperview();
    insertSubview(std::move(newView), index);
}

void View::removeFromSuperview() {
    detachFromSuperview();
}

void View::detachFromSuperview() {
    View* super = superview_;
    if (!super) return;
    auto self = weak_from_this().lock();  // keeps this alive until the function returns
    // These hooks run while the view is still in the parent's list and its superview is still set.
    super->willRemoveSubview(this);
    viewWillMoveToSuperview(nullptr);
    setWindowRecursively(nullptr);
    if (auto* w = impl_->widget.data()) {
        w->hide();
        w->setParent(nullptr);
    }
    superview_ = nullptr;
    auto it = std::find_if(super->subviews_.begin(), super->subviews_.end(),
                           [&](const auto& v) { return v.get() == this; });
    std::shared_ptr<View> held;
    if (it != super->subviews_.end()) {
        // The list's reference is moved out first, so the erase cannot run the view's destructor
        // in the middle of changing the list.
        held = std::move(*it);
        super->subviews_.erase(it);
    }
    viewDidMoveToSuperview();
}

bool View::isDescendantOf(const View* ancestor) const {
    // The walk starts at the view itself, so a view counts as its own descendant.
    for (const View* v = this; v; v = v->superview_)
        if (v == ancestor) return true;
    return false;
}

View* View::viewWithTag(int tag) {
    // Depth first, from back to front: the view itself wins over its subviews, and nullptr means
    // that no view has the tag.
    if (this->tag() == tag) return this;
    for (auto& sub : subviews_)
        if (View* found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

ScrollView* View::enclosingScrollView() const {
    for (View* v = superview_; v; v = v->superview_)
        if (auto* scroll = dynamic_cast<ScrollView*>(v)) return scroll;
    return nullptr;
}

bool View::scrollRectToVisible(const Rect& rect) {
    for (View* v = superview_; v; v = v->superview_) {
        auto* clip = dynamic_cast<ClipView*>(v);
        // The nearest clip view does the scrolling; the walk ends there, and clip views further
        // out are left alone.
        if (!clip) continue;
        const Rect target = clip->convertRect(rect, this);
        const Rect visible = clip->bounds();
        // Moves by the least that is needed. With 0 to 100 visible, a target from 150 to 180 gives
        // 180 - 100 = 80. One from 150 to 400 does not fit, and min(150, 300) = 150 shows its
        // beginning.
        Point origin = visible.origin;
        if (target.minX() < visible.minX())
            origin.x = target.minX();
        else if (target.maxX() > visible.maxX())
            origin.x = std::min(target.minX(), target.maxX() - visible.width());
        if (target.minY() < visible.minY())
            origin.y = target.minY();
        else if (target.maxY() > visible.maxY())
            origin.y = std::min(target.minY(), target.maxY() - visible.height());
        if (origin == visible.origin) return false;
        clip->scrollToPoint(origin);
        // Asks the clip view where it ended up, so a request that moved nothing answers false.
        return clip->bounds().origin != visible.origin;
    }
    return false;
}

void View::setWindowRecursively(Window* window) {
    // A view already in that window ends the recursion, and its subtree gets no hooks.
    if (window_ == window) return;
    viewWillMoveToWindow(window);
    Window* old = window_;
    window_ = window;
    // The old window hears of it when window_ already names the new one, and before the subviews
    // are moved. The viewDidMoveToWindow hooks then run from the leaves upward.
    if (old) old->viewLeftWindow(this);
    for (auto& sub : subviews_) sub->setWindowRecursively(window);
    viewDidMoveToWindow();
}

void View::viewWillMoveToSuperview(View*) {}
void View::viewDidMoveToSuperview() {}
void View::viewWillMoveToWindow(Window*) {}
void View::viewDidMoveToWindow() {}
void View::didAddSubview(View*) {}
void View::willRemoveSubview(View*) {}

// --- geometry

void View::setFrame(const Rect& frame) {
    // Two calls, so overrides of setFrameSize take part; the superview may hear of a change twice.
    setFrameOrigin(frame.origin);
    setFrameSize(frame.size);
}

void View::setFrameOrigin(Point origin) {
    // An equal origin still has work to do while a presentation frame is in force: the animation
    // is stopped and the widget returns to the stored frame.
    if (frame_.origin == origin && !presentationFrame_) return;
    if (animator_) animator_->stopFrameAnimation();
    frame_.origin = origin;
    presentationFrame_.reset();
    applyWidgetGeometry();
    if (window_) window_->viewGeometryChanged(this);
    if (superview_) superview_->subviewFrameDidChange(this);
}

void View::setFrameSize(Size size) {
    if (frame_.size == size && !presentationFrame_) return;
    if (animator_) animator_->stopFrameAnimation();
    const Size old = frame_.size;
    frame_.size = size;
    presentationFrame_.reset();
    // Subviews adapt to the new size before the widgets are placed. The old size is passed because
    // frame_ already holds the new one.
    if (autoresizesSubviews_ && old != size) resizeSubviewsWithOldSize(old);
    applyWidgetGeometry();
    // Needed even if no subview's frame changed: in an unflipped view a child's distance from the
    // widget's top edge depends on this height.
    layoutSubviewWidgets();
    if (old != size) setNeedsDisplay(true);
    if (window_) window_->viewGeometryChanged(this);
    if (superview_) superview_->subviewFrameDidChange(this);
}

void View::setBoundsOrigin(Point origin) {
    if (boundsOrigin_ == origin) return;
    boundsOrigin_ = origin;
    // The subviews keep their frames, but their widgets shift by the opposite of the origin's
    // move; this is how content scrolls.
    layoutSubviewWidgets();
    setNeedsDisplay(true);
    if (window_) window_->viewGeometryChanged(this);
}

void View::setFlipped(bool flipped) {
    if (flipped_ == flipped) return;
    flipped_ = flipped;
    // The same frames are now measured from the other edge, so the widgets move although no frame
    // changes.
    layoutSubviewWidgets();
    setNeedsDisplay(true);
}

void View::layoutSubviewWidgets() {
    for (auto& sub : subviews_) sub->applyWidgetGeometry();
}

void View::applyWidgetGeometry() {
    auto* w = impl_->widget.data();
    if (!w) return;
    // Presentation frames are used for the view and its parent, so children follow an animated
    // parent on the screen.
    const Rect f = presentationFrame();
    QRect target;
    if (superview_) {
        const Rect super = superview_->presentationFrame();
        Rect local = f.offset(-superview_->boundsOrigin_.x, -superview_->boundsOrigin_.y);
        // Widgets measure downward from the top. In an unflipped parent 100 high, a frame at y =
        // 10 with height 20 lands 70 from the top.
        if (!superview_->isFlipped()) local = flipRect(local, super.size.height);
        target = roundedRect(local);
    } else if (window_) {
        target = roundedRect(window_->contentWidgetRect());
    } else {
        target = roundedRect(Rect(ZeroPoint, f.size));
    }
    // Setting the same geometry again is skipped, which matters since whole rows of siblings are
    // laid out at once.
    if (w->geometry() != target) w->setGeometry(target);
}

void View::resizeSubviewsWithOldSize(Size oldSize) {
    // Copy: a subview may take itself out while it resizes.
    auto subs = subviews_;
    for (auto& sub : subs) sub->resizeWithOldSuperviewSize(oldSize);
}

void View::resizeWithOldSuperviewSize(Size oldSuperviewSize) {
    // A view without flexible parts keeps its frame, which holds it at the parent's minimum edges.
    if (!superview_ || autoresizingMask_ == ViewNotSizable) return;
    const Size now = superview_->frame_.size;
    const Point origin = superview_->boundsOrigin_;
    const unsigned m = autoresizingMask_;
    Rect f = frame_;
    {
        bool flexible[3] = {(m & ViewMinXMargin) != 0, (m & ViewWidthSizable) != 0,
                            (m & ViewMaxXMargin) != 0};
        const double left = f.origin.x - origin.x;
        // In a parent that was 220 wide, a view at 20 with width 100 has the parts 20, 100 and
        // 100. If width and right margin are flexible and the parent grows to 270, each gets 25,
        // and the view becomes 125 wide.
        double parts[3] = {left, f.size.width, oldSuperviewSize.width - left - f.size.width};
        shareChange(now.width - oldSuperviewSize.width, flexible, parts);
        f.origin.x = origin.x + parts[0];
        // A shrinking parent cannot push the width below zero.
        f.size.width = std::max(0.0, parts[1]);
    }
    {
        bool flexible[3] = {(m & ViewMinYMargin) != 0, (m & ViewHeightSizable) != 0,
                            (m & ViewMaxYMargin) != 0};
        // The margin at the smaller y; in a flipped parent that is the upper one.
        const double bottom = f.origin.y - origin.y;
        double parts[3] = {bottom, f.size.height, oldSuperviewSize.height - bottom - f.size.height};
        shareChange(now.height - oldSuperviewSize.height, flexible, parts);
        f.origin.y = origin.y + parts[0];
        f.size.height = std::max(0.0, parts[1]);
    }
    if (f != frame_) setFrame(f);
}

Point View::toSuperview(Point p) const {
    // The height comes from the stored frame, so conversions during an animation answer for the
    // final place.
    const double h = frame_.size.height;
    const double lx = p.x - boundsOrigin_.x;
    // The height above the view's lower edge serves as common ground between the two orientations.
    // For a flipped view with frame (10, 20, 100, 50) in an unflipped parent, the point (0, 0) has
    // up = 50 and becomes (10, 70).
    const double up = isFlipped() ? h - (p.y - boundsOrigin_.y) : p.y - boundsOrigin_.y;
    const bool superFlipped = superview_ && superview_->isFlipped();
    return {frame_.origin.x + lx, superFlipped ? frame_.origin.y + (h - up) : frame_.origin.y + up};
}

Point View::fromSuperview(Point q) const {
    const double h = frame_.size.height;
    const bool superFlipped = superview_ && superview_->isFlipped();
    // The exact inverse of toSuperview; a change to one must be made in the other, or converting
    // there and back no longer returns the same point.
    const double lx = q.x - frame_.origin.x;
    const double up = superFlipped ? h - (q.y - frame_.origin.y) : q.y - frame_.origin.y;
    return {lx + boundsOrigin_.x, isFlipped() ? (h - up) + boundsOrigin_.y : up + boundsOrigin_.y};
}

namespace {

// The chain from a view up to its root, the view first.
std::vector<const View*> ancestry(const View* v) {
    std::vector<const View*> chain;
    for (; v; v = v->superview()) chain.push_back(v);
    return chain;
}

}  // namespace

Point View::convertPoint(Point p, const View* from) const {
    Point base = p;
    // A null view means that the point is already in window base coordinates.
    if (from) {
        for (const View* a : ancestry(from)) base = a->toSuperview(base);
        // Two views in different windows share no base coordinates, so the point goes by way of
        // the screen.
        if (from->window_ && window_ && from->window_ != window_)
            base = window_->convertPointFromScreen(from->window_->convertPointToScreen(base));
    }
    const auto chain = ancestry(this);
    // The chain has the view first; coming down needs the root first, hence the reverse order.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) base = (*it)->fromSuperview(base);
    return base;
}

Point View::convertPointToView(Point p, const View* to) const {
    if (to) return to->convertPoint(p, this);
    for (const View* a : ancestry(this)) p = a->toSuperview(p);
    return p;
}

Rect View::convertRect(const Rect& r, const View* from) const {
    // Two opposite corners are converted and sorted again, because a change of orientation swaps
    // which of them has the smaller y.
    const Point a = convertPoint(r.origin, from);
    const Point b = convertPoint({r.maxX(), r.maxY()}, from);
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

Rect View::convertRectToView(const Rect& r, const View* to) const {
    const Point a = convertPointToView(r.origin, to);
    const Point b = convertPointToView({r.maxX(), r.maxY()}, to);
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

Rect View::visibleRect() const {
    Rect r = bounds();
    const View* v = this;
    while (v->superview_) {
        const View* s = v->superview_;
        // Clips against each ancestor's bounds on the way up; r is in the coordinates of s from
        // here on.
        r = v->convertRectToView(r, s).intersection(s->bounds());
        if (r.isEmpty()) return {};
        v = s;
    }
    if (window_ && v == window_->contentView().get()) {
        // The root's part is also limited to the window's content area; then the result is brought
        // back down from base coordinates.
        r = v->convertRectToView(r, nullptr).intersection(Rect(ZeroPoint, window_->contentSize()));
        if (r.isEmpty()) return {};
        return convertRect(r, nullptr);
    }
    return v == this ? r : convertRect(r, v);
}

// --- visibility

void View::setHidden(bool hidden) {
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    if (auto* w = impl_->widget.data()) {
        // A widget without a parent would open as a window of its own if made visible, so just a
        // placed view is shown here; insertSubview applies the flag later.
        if (superview_ || (window_ && window_->contentView().get() == this)) w->setVisible(!hidden);
    }
    if (window_) window_->viewGeometryChanged(this);
}

bool View::isHiddenOrHasHiddenAncestor() const {
    for (const View* v = this; v; v = v->superview_)
        if (v->hidden_) return true;
    return false;
}

void View::setAlphaValue(double alpha) {
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    // Setting the value directly ends a running fade and drops its intermediate value, so the new
    // alpha shows at once.
    if (animator_) animator_->stopAlphaAnimation();
    presentationAlpha_.reset();
    applyWidgetAlpha();
}

void View::applyWidgetAlpha() {
    auto* w = impl_->widget.data();
    if (!w) return;
    const double a = presentationAlpha_.value_or(alpha_);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (a >= 1.0) {
        // At full opacity the effect is removed, which saves drawing through an offscreen picture;
        // the widget deletes it.
        if (effect) w->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(a);
}

void View::setPresentationFrame(std::optional<Rect> frame) {
    // The stored frame stays as it is; passing no value makes the widget return to it. The
    // subviews are placed again because their widget positions depend on the shown height.
    presentationFrame_ = frame;
    applyWidgetGeometry();
    layoutSubviewWidgets();
}

void View::setPresentationAlpha(std::optional<double> alpha) {
    presentationAlpha_ = alpha;
    applyWidgetAlpha();
}

// --- drawing

void View::drawRect(GraphicsContext&, const Rect&) {}

void View::setNeedsDisplay(bool flag) {
    needsDisplay_ = flag;
    if (flag && impl_->widget) impl_->widget->update();
}

void View::setNeedsDisplayInRect(const Rect& rect) {
    needsDisplay_ = true;
    if (impl_->widget) impl_->widget->update(ViewAccess::widgetRectForViewRect(*this, rect).toAlignedRect());
}

void View::displayIfNeeded() {
    // repaint draws at once, where update waits for the event loop.
    if (needsDisplay_ && impl_->widget) impl_->widget->repaint();
}

Image View::imageOfView(double scale) {
    auto* w = impl_->widget.data();
    const QRect area = roundedRect(Rect(ZeroPoint, presentationFrame().size));
    if (!w || area.isEmpty()) return Image();
    // Rounded up so that no edge is lost: 101 points at scale 1.5 need 152 pixels.
    const int pw = static_cast<int>(std::ceil(area.width() * scale));
    const int ph = static_cast<int>(std::ceil(area.height() * scale));
    QImage image(pw, ph, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage has undefined contents, and parts that the view leaves undrawn must come out
    // transparent.
    image.fill(Qt::transparent);
    w->ensurePolished();
    // DrawChildren alone leaves out the window background, so the picture holds what the views
    // themselves draw.
    w->render(&image, QPoint(), QRegion(area), QWidget::DrawChildren);
    return imageFromQImage(image, scale);
}

// --- events

View* View::hitTest(Point point) {
    // The point is in the superview's coordinates. Subviews reaching outside this frame are not
    // found there, because the test ends here.
    if (hidden_ || !frame_.containsPoint(point)) return nullptr;
    const Point local = fromSuperview(point);
    // From the end of the list, since the last subview lies in front.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if (View* hit = (*it)->hitTest(local)) return hit;
    return this;
}

Responder* View::nextResponder() const {
    // A responder set by hand comes before the tree; otherwise events go to the superview, and
    // from the root to the window, which may be null.
    if (Responder* explicitNext = Responder::nextResponder()) return explicitNext;
    if (superview_) return superview_;
    return window_;
}

void View::addTrackingArea(std::shared_ptr<TrackingArea> area) {
    if (!area) return;
    trackingAreas_.push_back(std::move(area));
    if (window_) window_->viewGeometryChanged(this);
}

void View::removeTrackingArea(const TrackingArea* area) {
    std::erase_if(trackingAreas_, [&](const auto& a) { return a.get() == area; });
    // The erase may have destroyed the area, so the pointer serves to identify it and must not be
    // followed.
    if (window_) window_->trackingAreaRemoved(area);
}

void View::updateTrackingAreas() {}

void View::resetCursorRects() {}

void View::addCursorRect(const Rect& rect, const Cursor& cursor) {
    cursorRects_.push_back({rect, cursor});
}

void View::discardCursorRects() {
    cursorRects_.clear();
}

std::shared_ptr<Menu> View::menuForEvent(const Event&) {
    return menu_;
}

void View::rightMouseDown(const Event& event) {
    // Without a menu the click goes on to the base class's handling.
    if (auto menu = menuForEvent(event)) {
        Menu::popUpContextMenu(menu, event, this);
        return;
    }
    Responder::rightMouseDown(event);
}

void View::setToolTip(const std::string& toolTip) {
    toolTip_ = toolTip;
    if (impl_->widget) impl_->widget->setToolTip(QString::fromStdString(toolTip));
}

void View::registerForDraggedTypes(std::vector<std::string> types) {
    draggedTypes_ = std::move(types);
    // An empty list of types turns drops off, which is how unregisterDraggedTypes works.
    if (impl_->widget) impl_->widget->setAcceptDrops(!draggedTypes_.empty());
}

void View::unregisterDraggedTypes() {
    registerForDraggedTypes({});
}

std::uint32_t View::draggingEntered(const DraggingInfo&) {
    return DragOperationNone;
}
std::uint32_t View::draggingUpdated(const DraggingInfo& info) {
    // Repeats the answer of draggingEntered, so a view that overrides just that one keeps its
    // answer while the mouse moves. The default refuses the drag.
    return draggingEntered(info);
}
void View::draggingExited(const DraggingInfo*) {}
bool View::prepareForDragOperation(const DraggingInfo&) {
    return true;
}
bool View::performDragOperation(const DraggingInfo&) {
    return false;
}
void View::concludeDragOperation(const DraggingInfo&) {}

void View::viewDidEndLiveResize() {
    // An override has to call this one, or its subviews are not told.
    for (auto& sub : subviews_) sub->viewDidEndLiveResize();
}

ViewAnimator& View::animator() {
    // Made on first use, so views that are never animated carry none; setters therefore test the
    // pointer.
    if (!animator_) animator_ = std::make_unique<ViewAnimator>(*this);
    return *animator_;
}

// --- the Qt side

ViewWidget* ViewAccess::widget(const View& view) {
    return view.impl_->widget.data();
}

QRectF ViewAccess::widgetRectForViewRect(const View& view, const Rect& rect) {
    Rect local = rect.offset(-view.boundsOrigin_.x, -view.boundsOrigin_.y);
    // Uses the shown height rather than the stored one, to match the widget's size during an
    // animation.
    if (!view.isFlipped()) local = flipRect(local, view.presentationFrame().size.height);
    return toQt(local);
}

Rect ViewAccess::viewRectForWidgetRect(const View& view, const QRectF& rect) {
    Rect local = fromQt(rect);
    // Undoes the steps of widgetRectForViewRect in reverse order: first the flip, then the bounds
    // origin.
    if (!view.isFlipped()) local = flipRect(local, view.presentationFrame().size.height);
    return local.offset(view.boundsOrigin_.x, view.boundsOrigin_.y);
}

Point ViewAccess::viewPointForWidgetPoint(const View& view, const QPointF& point) {
    Point local = fromQt(point);
    if (!view.isFlipped()) local = flipPoint(local, view.presentationFrame().size.height);
    return {local.x + view.boundsOrigin_.x, local.y + view.boundsOrigin_.y};
}

}  // namespace platform
