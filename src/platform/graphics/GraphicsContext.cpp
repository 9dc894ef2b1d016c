/*
 * Implements the parts of drawing that do not depend on a back end: the stack of graphics states,
 * nested transparency layers, and shapes, images and text expressed through the virtual
 * primitives. Setters change the top state. Saves and restores notify the back end through hooks,
 * so its own stack can stay in step. Each open layer records the state depth at its start, and
 * this limits how far restores inside it can go.
 */
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Image.h"

namespace platform {

const char* toString(CompositeOperation op) {
    switch (op) {
        case CompositeOperation::Clear:
            return "clear";
        case CompositeOperation::Copy:
            return "copy";
        case CompositeOperation::SourceOver:
            return "sourceOver";
        case CompositeOperation::SourceIn:
            return "sourceIn";
        case CompositeOperation::SourceOut:
            return "sourceOut";
        case CompositeOperation::SourceAtop:
            return "sourceAtop";
        case CompositeOperation::DestinationOver:
            return "destinationOver";
        case CompositeOperation::DestinationIn:
            return "destinationIn";
        case CompositeOperation::DestinationOut:
            return "destinationOut";
        case CompositeOperation::DestinationAtop:
            return "destinationAtop";
        case CompositeOperation::Xor:
            return "xor";
        case CompositeOperation::PlusDarker:
            return "plusDarker";
        case CompositeOperation::PlusLighter:
            return "plusLighter";
    }
    // Reached just for a value outside the enumeration.
    return "?";
}

// The stack starts with one default state and a restore never removes it, so state() always has an
// element to return.
GraphicsContext::GraphicsContext(bool flipped) : flipped_(flipped), states_(1) {}

GraphicsContext::~GraphicsContext() = default;

void GraphicsContext::saveGraphicsState() {
    // The new top is a full copy, so the settings carry on unchanged until altered. The hook runs
    // after the push and sees the new depth.
    states_.push_back(states_.back());
    didSaveGraphicsState();
}

void GraphicsContext::restoreGraphicsState() {
    // Never past the start of the innermost open layer: that state belongs to its end.
    const std::size_t floor = layers_.empty() ? 1 : layers_.back().depth;
    // An unmatched restore returns before the hook, which keeps the back end from popping a state
    // it never saved.
    if (states_.size() <= floor) return;
    states_.pop_back();
    didRestoreGraphicsState();
}

void GraphicsContext::beginTransparencyLayer() {
    // The style must be taken before the resets below, as it is applied to the finished layer and
    // not to the drawing inside it.
    LayerStyle style{state().alpha, state().composite, state().shadow};
    saveGraphicsState();
    mutableState().alpha = 1.0;
    mutableState().composite = CompositeOperation::SourceOver;
    mutableState().shadow.reset();
    // Recorded after the save: starting from one state, the depth is 2, and restores inside the
    // layer stop there.
    layers_.push_back({style, states_.size()});
    beginLayer(style);
}

void GraphicsContext::endTransparencyLayer() {
    if (layers_.empty()) return;
    // Copied, because the entry is removed from the stack before this function ends.
    const OpenLayer layer = layers_.back();
    // Saves left open inside the layer are closed with it.
    while (states_.size() > layer.depth) restoreGraphicsState();
    endLayer(layer.style);
    // Must come before the final restore. While the layer is still listed, its depth is the floor
    // and that restore would be refused, leaving the layer's reset state in place.
    layers_.pop_back();
    restoreGraphicsState();
}

void GraphicsContext::setCurrentTransform(const AffineTransform& t) {
    mutableState().transform = t;
}

void GraphicsContext::concat(const AffineTransform& t) {
    // The newest step acts on coordinates first: after translate(10, 0) and scale(2, 2), x = 1
    // becomes 2 and then 12.
    mutableState().transform = state().transform.prepend(t);
}

void GraphicsContext::translate(double dx, double dy) {
    concat(AffineTransform::translation(dx, dy));
}

void GraphicsContext::scale(double sx, double sy) {
    concat(AffineTransform::scaling(sx, sy));
}

void GraphicsContext::rotate(double degrees) {
    concat(AffineTransform::rotation(degrees));
}

void GraphicsContext::setColor(Color c) {
    mutableState().fill = c;
    mutableState().stroke = c;
}

void GraphicsContext::setAlpha(double a) {
    // NaN counts as opaque; clamp alone would pass it on.
    mutableState().alpha = std::isnan(a) ? 1.0 : std::clamp(a, 0.0, 1.0);
}

void GraphicsContext::fillRect(const Rect& r) {
    fillPath(BezierPath::rect(r));
}

void GraphicsContext::fillRect(const Rect& r, Color c) {
    // Restores the colour by hand instead of saving the whole state, so the back end's hooks are
    // not involved.
    const Color saved = fillColor();
    setFillColor(c);
    fillRect(r);
    setFillColor(saved);
}

void GraphicsContext::strokeRect(const Rect& r, double lineWidth) {
    BezierPath p = BezierPath::rect(r);
    // The width travels with the path, as the context's state has none.
    p.setLineWidth(lineWidth);
    strokePath(p);
}

void GraphicsContext::strokeLine(Point from, Point to, double lineWidth) {
    BezierPath p;
    p.moveTo(from);
    p.lineTo(to);
    p.setLineWidth(lineWidth);
    strokePath(p);
}

void GraphicsContext::clipToRect(const Rect& r) {
    clipToPath(BezierPath::rect(r));
}

void GraphicsContext::drawImageAtPoint(const Image& image, Point p, CompositeOperation op, double fraction) {
    if (!image.isValid()) return;
    const Size s = image.size();
    // The point is the corner nearest the origin in either orientation.
    drawImage(image, Rect(p, s), {}, op, fraction);
}

void GraphicsContext::drawThreePartImage(const Image& start, const Image& middle, const Image& end,
                                         const Rect& frame, bool vertical, CompositeOperation op,
                                         double fraction) {
    const Rect f = frame.standardized();
    if (f.isEmpty()) return;
    auto extentOf = [&](const Image& image) {
        // An invalid end image takes no room, so the middle extends to that edge of the frame.
        if (!image.isValid()) return 0.0;
        const Size s = image.size();
        // An end segment keeps its proportions against the frame's fixed extent.
        if (vertical) return s.width > 0 ? s.height * f.width() / s.width : 0.0;
        // A 10 by 20 image in a frame 40 high becomes 20 wide.
        return s.height > 0 ? s.width * f.height() / s.height : 0.0;
    };
    const double total = vertical ? f.height() : f.width();
    double a = extentOf(start);
    double b = extentOf(end);
    if (a + b > total) {
        // Too small for both ends: share the room in proportion and leave out the middle.
        const double k = (a + b) > 0 ? total / (a + b) : 0;
        // With 60 available and two ends of 50, k is 0.6 and each end gets 30. Their other extent
        // still fills the frame, so they are squeezed out of proportion.
        a *= k;
        b *= k;
    }
    if (!vertical) {
        if (a > 0) drawImage(start, {f.minX(), f.minY(), a, f.height()}, {}, op, fraction);
        if (total - a - b > 0)
            drawImage(middle, {f.minX() + a, f.minY(), total - a - b, f.height()}, {}, op, fraction);
        if (b > 0) drawImage(end, {f.maxX() - b, f.minY(), b, f.height()}, {}, op, fraction);
        return;
    }
    // Vertical segments run from the top of the frame as seen: the top is maxY unless flipped.
    const double topA = isFlipped() ? f.minY() : f.maxY() - a;
    // With a frame from 0 to 100, a start of 20 and an end of 30, the unflipped origins are 80 for
    // the start, 30 for the middle and 0 for the end. Flipped, they are 0, 20 and 70.
    const double topB = isFlipped() ? f.maxY() - b : f.minY();
    if (a > 0) drawImage(start, {f.minX(), topA, f.width(), a}, {}, op, fraction);
    if (total - a - b > 0) {
        const double y = isFlipped() ? f.minY() + a : f.minY() + b;
        drawImage(middle, {f.minX(), y, f.width(), total - a - b}, {}, op, fraction);
    }
    if (b > 0) drawImage(end, {f.minX(), topB, f.width(), b}, {}, op, fraction);
}

void GraphicsContext::drawTextAtPoint(const AttributedString& text, Point p) {
    // A measured width of 40.2 becomes 42, while the height is passed on as measured.
    const Size s = text.size();
    // A hair wider than measured, so rounding in layout never wraps the last word.
    drawText(text, Rect(p, Size{std::ceil(s.width) + 1, s.height}));
}

}  // namespace platform
