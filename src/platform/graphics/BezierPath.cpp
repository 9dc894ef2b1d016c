/*
 * Builds outlines as a flat list of move, line, cubic and close elements and answers questions
 * about them. Rectangles, ovals and arcs are all reduced to the four basic calls, so later code
 * never meets another element type. Call order matters, because lines, curves and arcs continue
 * from the last element. Tight bounds and hit tests go through a QPainterPath, while control-point
 * bounds, the rectangle test and the text form read the elements directly.
 */
#include "platform/graphics/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainterPath>

#include <fmt/format.h>

#include "platform/graphics/GraphicsQt.h"

namespace platform {

namespace {

// Cubic approximation of a quarter circle.
constexpr double kKappa = 0.5522847498307936;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

}  // namespace

BezierPath BezierPath::rect(const Rect& r) {
    BezierPath p;
    p.appendRect(r);
    return p;
}

BezierPath BezierPath::oval(const Rect& r) {
    BezierPath p;
    p.appendOval(r);
    return p;
}

// A 100 by 20 rectangle with both radii 30 keeps xRadius 30 but gets yRadius 10. The rectangle is
// standardized first because std::clamp needs an upper bound that is not below 0. If either radius
// ends up 0, the result is a plain rectangle.
BezierPath BezierPath::roundedRect(const Rect& rect, double xRadius, double yRadius) {
    const Rect r = rect.standardized();
    xRadius = std::clamp(xRadius, 0.0, r.width() / 2);
    yRadius = std::clamp(yRadius, 0.0, r.height() / 2);
    BezierPath p;
    if (xRadius <= 0 || yRadius <= 0) {
        p.appendRect(r);
        return p;
    }
    const double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    const double kx = xRadius * kKappa, ky = yRadius * kKappa;
    p.moveTo({x0 + xRadius, y0});
    p.lineTo({x1 - xRadius, y0});
    // Each corner's handles lie along the two edges it joins, so the curve leaves one straight
    // side and meets the next without a kink.
    p.curveTo({x1, y0 + yRadius}, {x1 - xRadius + kx, y0}, {x1, y0 + yRadius - ky});
    p.lineTo({x1, y1 - yRadius});
    p.curveTo({x1 - xRadius, y1}, {x1, y1 - yRadius + ky}, {x1 - xRadius + kx, y1});
    p.lineTo({x0 + xRadius, y1});
    p.curveTo({x0, y1 - yRadius}, {x0 + xRadius - kx, y1}, {x0, y1 - yRadius + ky});
    p.lineTo({x0, y0 + yRadius});
    p.curveTo({x0 + xRadius, y0}, {x0, y0 + yRadius - ky}, {x0 + xRadius - kx, y0});
    p.closePath();
    return p;
}

void BezierPath::moveTo(Point p) {
    PathElement e;
    e.type = PathElement::Type::MoveTo;
    e.points[0] = p;
    elements_.push_back(e);
}

void BezierPath::lineTo(Point p) {
    // Keeps the first element a MoveTo, which currentPoint relies on when it searches back from a
    // Close.
    if (elements_.empty()) moveTo(p);
    PathElement e;
    e.type = PathElement::Type::LineTo;
    e.points[0] = p;
    elements_.push_back(e);
}

// The end point comes first in the arguments but is stored last, after both controls.
void BezierPath::curveTo(Point end, Point c1, Point c2) {
    if (elements_.empty()) moveTo(end);
    PathElement e;
    e.type = PathElement::Type::CurveTo;
    e.points[0] = c1;
    e.points[1] = c2;
    e.points[2] = end;
    elements_.push_back(e);
}

void BezierPath::closePath() {
    // An empty path gets no Close, so a path cannot begin with one, and a repeated call adds
    // nothing.
    if (elements_.empty() || elements_.back().type == PathElement::Type::Close) return;
    PathElement e;
    e.type = PathElement::Type::Close;
    elements_.push_back(e);
}

// An empty path gives a default Point. After "M 5 5 L 10 5 Z" the answer is (5, 5), not the last
// line's end.
Point BezierPath::currentPoint() const {
    if (elements_.empty()) return {};
    const PathElement& last = elements_.back();
    switch (last.type) {
        case PathElement::Type::MoveTo:
        case PathElement::Type::LineTo:
            return last.points[0];
        case PathElement::Type::CurveTo:
            return last.points[2];
        case PathElement::Type::Close:
            break;
    }
    // After a close the current point is the start of that subpath.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
        if (it->type == PathElement::Type::MoveTo) return it->points[0];
    return {};
}

void BezierPath::appendArc(Point c, double radius, double startAngle, double endAngle, bool clockwise) {
    if (radius < 0) radius = -radius;
    // The sweep is brought to the sign of the direction. From 350 to 10 it starts at -340:
    // counter-clockwise it becomes 20, clockwise it stays -340.
    double sweep = endAngle - startAngle;
    if (clockwise) {
        while (sweep > 0) sweep -= 360;
    } else {
        while (sweep < 0) sweep += 360;
    }
    // Limits the arc to one full turn, so 0 to 800 draws 360 degrees. Equal angles leave a sweep
    // of 0 and add only the start point.
    sweep = std::clamp(sweep, -360.0, 360.0);
    const Point start{c.x + radius * std::cos(radians(startAngle)),
                      c.y + radius * std::sin(radians(startAngle))};
    // After a Close the arc opens a new subpath with a move instead of drawing a line to its
    // start.
    if (elements_.empty() || elements_.back().type == PathElement::Type::Close)
        moveTo(start);
    else
        lineTo(start);
    if (radius == 0 || sweep == 0) return;
    // One cubic covers at most 90 degrees: a sweep of 100 takes two of 50. The small subtraction
    // stops rounding noise just above a multiple of 90 from adding a segment.
    const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / 90.0 - 1e-9)));
    const double step = radians(sweep / segments);
    // Handle length as a fraction of the radius; for a quarter circle it comes to about 0.5523,
    // the same as kKappa. A clockwise step is negative, which makes k negative and turns the
    // handles to the direction of travel.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = radians(startAngle);
    for (int i = 0; i < segments; ++i) {
        const double b = a + step;
        const Point p0{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
        const Point p3{c.x + radius * std::cos(b), c.y + radius * std::sin(b)};
        const Point c1{p0.x - k * radius * std::sin(a), p0.y + k * radius * std::cos(a)};
        const Point c2{p3.x + k * radius * std::sin(b), p3.y - k * radius * std::cos(b)};
        curveTo(p3, c1, c2);
        a = b;
    }
}

// Adds a line to the first tangent point and then the arc, ending at the second tangent point
// rather than at p2. On an empty path there is no incoming line, so it only moves to p1.
void BezierPath::appendArcFromPoint(Point p1, Point p2, double radius) {
    if (elements_.empty()) {
        moveTo(p1);
        return;
    }
    const Point p0 = currentPoint();
    const double ax = p0.x - p1.x, ay = p0.y - p1.y, bx = p2.x - p1.x, by = p2.y - p1.y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    const double cross = ax * by - ay * bx;
    // Without a real corner (no radius, coinciding points, or all three on one line) there is
    // nothing to round, and the divisions below would fail. The path just runs to p1.
    if (radius <= 0 || la == 0 || lb == 0 || std::fabs(cross) < 1e-12) {
        lineTo(p1);
        return;
    }
    // Rounding can push the cosine slightly past 1 or -1, where acos returns NaN, hence the clamp.
    const double angle = std::acos(std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0));
    // Distance from p1 to each tangent point. For (0,0), (10,0), (10,10) and radius 2 the angle is
    // 90 degrees and the distance 2, so the tangent points are (8,0) and (10,2) and the centre is
    // (8,2). The arc then runs counter-clockwise from -90 to 0.
    const double distance = radius / std::tan(angle / 2);
    const Point t0{p1.x + ax / la * distance, p1.y + ay / la * distance};
    const Point t1{p1.x + bx / lb * distance, p1.y + by / lb * distance};
    // The centre lies along the bisector, radius away from both tangent points.
    const double bisX = ax / la + bx / lb, bisY = ay / la + by / lb;
    const double bisL = std::hypot(bisX, bisY);
    const double centreDistance = radius / std::sin(angle / 2);
    const Point centre{p1.x + bisX / bisL * centreDistance, p1.y + bisY / bisL * centreDistance};
    const double a0 = std::atan2(t0.y - centre.y, t0.x - centre.x) * 180 / std::numbers::pi;
    const double a1 = std::atan2(t1.y - centre.y, t1.x - centre.x) * 180 / std::numbers::pi;
    // Turning left (positive cross of incoming and outgoing direction) goes counter-clockwise.
    const double inX = p1.x - p0.x, inY = p1.y - p0.y;
    const bool clockwise = (inX * by - inY * bx) < 0;
    appendArc(centre, radius, a0, a1, clockwise);
}

// Emits a move, three lines and a close, the form isRect recognises. A rectangle with no width or
// height still adds all five elements, but isRect then rejects it for its zero-length sides.
void BezierPath::appendRect(const Rect& rect) {
    const Rect r = rect.standardized();
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    closePath();
}

// Four quarter curves starting at the largest x and going first towards larger y. The handles
// scale separately by axis, so a 20 by 10 oval uses about 5.52 and 2.76.
void BezierPath::appendOval(const Rect& rect) {
    const Rect r = rect.standardized();
    const double rx = r.width() / 2, ry = r.height() / 2, cx = r.midX(), cy = r.midY();
    const double kx = rx * kKappa, ky = ry * kKappa;
    moveTo({cx + rx, cy});
    curveTo({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
    curveTo({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
    curveTo({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
    curveTo({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
    closePath();
}

// Copies only the elements; line width, dashes and winding rule remain those of this path.
void BezierPath::appendPath(const BezierPath& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

// Unused point slots are mapped as well, which keeps the loop simple; the methods here pick slots
// by element type. Line width and dash lengths are not scaled.
void BezierPath::transform(const AffineTransform& t) {
    for (PathElement& e : elements_)
        for (Point& p : e.points) p = t.transformPoint(p);
}

BezierPath BezierPath::transformed(const AffineTransform& t) const {
    BezierPath copy = *this;
    copy.transform(t);
    return copy;
}

Rect BezierPath::controlPointBounds() const {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const PathElement& e : elements_) {
        // A Close contributes no points, since its slots hold no position of the outline and would
        // stretch the box.
        const int n = e.type == PathElement::Type::CurveTo ? 3 : e.type == PathElement::Type::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            const Point p = e.points[i];
            // The first point seeds the box; otherwise the zero start values would pull the origin
            // into it. A path with no points yields a zero rectangle.
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect BezierPath::bounds() const {
    if (elements_.empty()) return {};
    return fromQt(toQPainterPath(*this).boundingRect());
}

// Comparisons are exact, so a rectangle turned even slightly does not qualify. The output is
// written only on success, and null is accepted.
bool BezierPath::isRect(Rect* rect) const {
    // moveTo, three lineTo, optionally a fourth lineTo back to the start, then close (or not).
    std::vector<Point> pts;
    std::size_t i = 0;
    for (; i < elements_.size(); ++i) {
        const PathElement& e = elements_[i];
        if (e.type == PathElement::Type::Close) break;
        if (e.type == PathElement::Type::CurveTo) return false;
        if (e.type == PathElement::Type::MoveTo && i != 0) return false;
        pts.push_back(e.points[0]);
    }
    // The loop stops at the first Close, so this rejects a path with anything after it, such as a
    // second subpath.
    if (i + 1 < elements_.size()) return false;
    if (pts.size() == 5 && pts[4] == pts[0]) pts.pop_back();
    if (pts.size() != 4) return false;
    for (int k = 0; k < 4; ++k) {
        const Point a = pts[k], b = pts[(k + 1) % 4];
        if (a.x != b.x && a.y != b.y) return false;
        if (a == b) return false;
    }
    // Consecutive edges must alternate between horizontal and vertical.
    const bool firstHorizontal = pts[0].y == pts[1].y;
    // Sides must go horizontal, vertical, horizontal, vertical, or the reverse. This turns away
    // outlines that double back along one line, which pass the side checks above.
    for (int k = 0; k < 4; ++k) {
        const bool horizontal = pts[k].y == pts[(k + 1) % 4].y;
        if (horizontal != (firstHorizontal == (k % 2 == 0))) return false;
    }
    if (rect) *rect = controlPointBounds();
    return true;
}

bool BezierPath::containsPoint(Point p) const {
    if (elements_.empty()) return false;
    return toQPainterPath(*this).contains(toQt(p));
}

void BezierPath::setLineDash(std::vector<double> pattern, double phase) {
    // A pattern of only zero lengths, or a negative length, would draw nothing sensible.
    bool positive = false;
    for (double d : pattern) {
        // Written as a negation so that NaN is caught too. The break must follow the clear,
        // because the loop's iterators are no longer valid. A pattern such as {4, -1} therefore
        // ends as a solid line.
        if (!(d >= 0)) {
            pattern.clear();
            break;
        }
        positive = positive || d > 0;
    }
    if (!positive) pattern.clear();
    dash_ = std::move(pattern);
    dashPhase_ = phase;
}

std::string BezierPath::description() const {
    // Two decimals always leave a dot, so stripping zeros cannot eat into the whole part: 100.00
    // becomes "100." and then "100", and 1.50 becomes "1.5". A value like -0.001 rounds to "-0.00"
    // and is shown as "0".
    auto n = [](double v) {
        std::string s = fmt::format("{:.2f}", v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s == "-0" ? std::string("0") : s;
    };
    std::string out;
    for (const PathElement& e : elements_) {
        if (!out.empty()) out += ' ';
        switch (e.type) {
            case PathElement::Type::MoveTo:
                out += "M " + n(e.points[0].x) + " " + n(e.points[0].y);
                break;
            case PathElement::Type::LineTo:
                out += "L " + n(e.points[0].x) + " " + n(e.points[0].y);
                break;
            case PathElement::Type::CurveTo:
                out += "C " + n(e.points[0].x) + " " + n(e.points[0].y) + " " + n(e.points[1].x) + " " +
                       n(e.points[1].y) + " " + n(e.points[2].x) + " " + n(e.points[2].y);
                break;
            case PathElement::Type::Close:
                out += "Z";
                break;
        }
    }
    return out;
}

}  // namespace platform
