/*
 * Keeps colour stops in order, samples colours between them and places gradients on shapes. The
 * sampling code relies on the constructor having clamped and sorted the locations. The shape
 * methods work out end points or a radius from the bounds, then clip and hand the painting to the
 * context, inside a saved graphics state so the clip does not outlast the call.
 */
#include "platform/graphics/Gradient.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/GraphicsContext.h"

namespace platform {

Gradient::Gradient(Color start, Color end) : stops_{{start, 0.0}, {end, 1.0}} {}

Gradient::Gradient(std::vector<GradientStop> stops) : stops_(std::move(stops)) {
    // NaN is replaced first, because clamp would let it through and the sort below needs
    // comparable values.
    for (GradientStop& s : stops_) s.location = std::isnan(s.location) ? 0 : std::clamp(s.location, 0.0, 1.0);
    // Stability keeps stops that share a location in the order given, which decides the colours on
    // each side of a hard edge.
    std::stable_sort(stops_.begin(), stops_.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.location < b.location; });
}

Color Gradient::interpolatedColorAtLocation(double location) const {
    if (stops_.empty()) return Color::clear();
    // These two tests also settle a single stop, so the loop below has at least two to work with.
    if (location <= stops_.front().location) return stops_.front().color;
    if (location >= stops_.back().location) return stops_.back().color;
    for (std::size_t i = 1; i < stops_.size(); ++i) {
        const GradientStop& a = stops_[i - 1];
        const GradientStop& b = stops_[i];
        if (location > b.location) continue;
        const double span = b.location - a.location;
        // Between stops at 0.2 and 0.6, location 0.3 gives t = 0.25. Where two inner stops share a
        // location, the earlier one's colour is returned at exactly that spot, since its pair is
        // reached first.
        const double t = span > 0 ? (location - a.location) / span : 1.0;
        auto mix = [t](double x, double y) { return x + (y - x) * t; };
        return {mix(a.color.red, b.color.red), mix(a.color.green, b.color.green),
                mix(a.color.blue, b.color.blue), mix(a.color.alpha, b.color.alpha)};
    }
    return stops_.back().color;
}

void gradientEndPoints(const Rect& bounds, double angle, Point* start, Point* end) {
    const Rect r = bounds.standardized();
    const double a = angle * std::numbers::pi / 180.0;
    const double dx = std::cos(a), dy = std::sin(a);
    // Projects the half extents onto the direction. For 100 by 50 this is 50 at 0 degrees, 25 at
    // 90 and about 53 at 45, so the corners farthest along the angle get the end colours.
    const double half = r.width() / 2 * std::fabs(dx) + r.height() / 2 * std::fabs(dy);
    // Either output pointer may be null when the caller needs just one end.
    if (start) *start = {r.midX() - dx * half, r.midY() - dy * half};
    if (end) *end = {r.midX() + dx * half, r.midY() + dy * half};
}

void Gradient::drawInRect(GraphicsContext& context, const Rect& rect, double angle) const {
    if (rect.isEmpty()) return;
    Point start, end;
    gradientEndPoints(rect, angle, &start, &end);
    context.saveGraphicsState();
    context.clipToRect(rect);
    context.drawLinearGradient(*this, start, end);
    context.restoreGraphicsState();
}

void Gradient::drawInBezierPath(GraphicsContext& context, const BezierPath& path, double angle) const {
    if (path.isEmpty()) return;
    Point start, end;
    // The angle is fitted to the path's bounding box, not its outline, so a shape that misses the
    // box's corners may not show the extreme colours.
    gradientEndPoints(path.bounds(), angle, &start, &end);
    context.saveGraphicsState();
    context.clipToPath(path);
    context.drawLinearGradient(*this, start, end);
    context.restoreGraphicsState();
}

void Gradient::drawFromPoint(GraphicsContext& context, Point start, Point end) const {
    // No clip or state save here: the paint covers whatever clip is current.
    context.drawLinearGradient(*this, start, end);
}

void Gradient::drawFromCenter(GraphicsContext& context, Point startCenter, double startRadius,
                              Point endCenter, double endRadius) const {
    context.drawRadialGradient(*this, startCenter, startRadius, endCenter, endRadius);
}

void Gradient::drawInRectRadial(GraphicsContext& context, const Rect& rect, Point relativeCenter) const {
    if (rect.isEmpty()) return;
    const Rect r = rect.standardized();
    // -1 and 1 are the rectangle's edges: in a width of 100 starting at 0, a relative x of 0.5
    // gives 75.
    const Point c{r.midX() + relativeCenter.x * r.width() / 2, r.midY() + relativeCenter.y * r.height() / 2};
    double radius = 0;
    for (Point corner : {Point{r.minX(), r.minY()}, Point{r.maxX(), r.minY()}, Point{r.minX(), r.maxY()},
                         Point{r.maxX(), r.maxY()}})
        radius = std::max(radius, std::hypot(corner.x - c.x, corner.y - c.y));
    context.saveGraphicsState();
    context.clipToRect(r);
    context.drawRadialGradient(*this, c, 0, c, radius);
    context.restoreGraphicsState();
}

}  // namespace platform
