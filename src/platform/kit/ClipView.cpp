/*
 * Keeps the scroll position of a document view as this view's bounds origin. A new document, a
 * resize of the clip and a change of the document's frame all end in scrollToPoint, which limits
 * the origin, stores it if it differs and informs the enclosing ScrollView. Passing the current
 * origin back in is therefore how a position left out of range by a size change gets corrected.
 */
#include "platform/kit/ClipView.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/ScrollView.h"

namespace platform {

ClipView::ClipView(const Rect& frame) : View(frame) {
    setAutoresizesSubviews(false);
}

void ClipView::setDocumentView(std::shared_ptr<View> view) {
    if (documentView_ == view) return;
    if (documentView_) documentView_->removeFromSuperview();
    documentView_ = std::move(view);
    if (documentView_) addSubview(documentView_);
    // Flippedness follows the document, so the subviews' places change with it.
    layoutSubviewWidgets();
    // An unflipped document has its top at maxY: 500 high in a clip of 200, it starts at y = 300.
    scrollToPoint(documentView_ && !documentView_->isFlipped()
                      ? Point{0, documentRect().maxY() - bounds().height()}
                      : documentRect().origin);
    reflect();
}

bool ClipView::isFlipped() const {
    return documentView_ ? documentView_->isFlipped() : View::isFlipped();
}

Rect ClipView::documentRect() const {
    if (!documentView_) return bounds();
    Rect r = documentView_->frame();
    r.size.width = std::max(r.size.width, bounds().width());
    r.size.height = std::max(r.size.height, bounds().height());
    return r;
}

Rect ClipView::documentVisibleRect() const {
    if (!documentView_) return {};
    return documentView_->convertRect(bounds().intersection(documentView_->frame()), this);
}

Point ClipView::constrainScrollPoint(Point point) const {
    const Rect doc = documentRect();
    const Size size = bounds().size;
    // A document from 0 to 500 in a clip of 200 allows 0 to 300. The inner max keeps the upper
    // limit from falling below the lower, which std::clamp requires.
    point.x = std::clamp(point.x, doc.minX(), std::max(doc.minX(), doc.maxX() - size.width));
    point.y = std::clamp(point.y, doc.minY(), std::max(doc.minY(), doc.maxY() - size.height));
    return point;
}

void ClipView::scrollToPoint(Point point) {
    const Point constrained = constrainScrollPoint(point);
    if (constrained != bounds().origin) setBoundsOrigin(constrained);
    // Runs even when the origin stays, since the document or clip may have changed size.
    reflect();
}

void ClipView::setFrameSize(Size size) {
    View::setFrameSize(size);
    scrollToPoint(bounds().origin);
}

void ClipView::subviewFrameDidChange(View* subview) {
    if (subview != documentView_.get()) return;
    scrollToPoint(bounds().origin);
}

void ClipView::reflect() {
    if (auto* scroll = dynamic_cast<ScrollView*>(superview())) scroll->reflectScrolledClipView(*this);
}

void ClipView::setDrawsBackground(bool draws) {
    drawsBackground_ = draws;
    setNeedsDisplay(true);
}

void ClipView::setBackgroundColor(Color color) {
    backgroundColor_ = color;
    setNeedsDisplay(true);
}

void ClipView::drawRect(GraphicsContext& context, const Rect& dirtyRect) {
    if (drawsBackground_) context.fillRect(dirtyRect, backgroundColor_);
}

}  // namespace platform
