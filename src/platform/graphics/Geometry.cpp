/*
 * Rectangle arithmetic, conversion between y-up and y-down spaces, and readable output. A
 * rectangle may be stored with a negative width or height; the edge accessors resolve the sign,
 * and the operations that combine rectangles read edges through them instead of using the raw
 * origin. Results that would have no area mostly collapse to the zero rectangle.
 */
#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace platform {

double Rect::minX() const {
    // With x 10 and width -4 the rectangle spans 6 to 10, so the origin is its right edge.
    return size.width < 0 ? origin.x + size.width : origin.x;
}
double Rect::minY() const {
    return size.height < 0 ? origin.y + size.height : origin.y;
}
double Rect::maxX() const {
    return size.width < 0 ? origin.x : origin.x + size.width;
}
double Rect::maxY() const {
    return size.height < 0 ? origin.y : origin.y + size.height;
}
double Rect::midX() const {
    // Needs no sign check: x 10 and width -4 give 8, the middle of 6 to 10.
    return origin.x + size.width / 2;
}
double Rect::midY() const {
    return origin.y + size.height / 2;
}
double Rect::width() const {
    return std::fabs(size.width);
}
double Rect::height() const {
    return std::fabs(size.height);
}

bool Rect::isEmpty() const {
    // Written so that NaN extents count as empty too.
    return !(size.width > 0) || !(size.height > 0);
}

Rect Rect::standardized() const {
    return {minX(), minY(), width(), height()};
}

Rect Rect::inset(double dx, double dy) const {
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // Insetting a width of 10 by 6 leaves -2 and yields the zero rectangle, losing the position.
    // An inset of exactly 5 leaves a zero width and keeps it.
    if (r.size.width < 0 || r.size.height < 0) return {};
    return r;
}

Rect Rect::offset(double dx, double dy) const {
    return {origin.x + dx, origin.y + dy, size.width, size.height};
}

Rect Rect::unionWith(const Rect& other) const {
    // Empty operands must be left out before the minimum and maximum, or a zero rectangle would
    // stretch the union to the point 0, 0.
    if (isEmpty()) return other.isEmpty() ? Rect{} : other.standardized();
    if (other.isEmpty()) return standardized();
    const double x0 = std::min(minX(), other.minX());
    const double y0 = std::min(minY(), other.minY());
    const double x1 = std::max(maxX(), other.maxX());
    const double y1 = std::max(maxY(), other.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::intersection(const Rect& other) const {
    const double x0 = std::max(minX(), other.minX());
    const double y0 = std::max(minY(), other.minY());
    const double x1 = std::min(maxX(), other.maxX());
    const double y1 = std::min(maxY(), other.maxY());
    // Rectangles that merely touch, such as 0 to 10 and 10 to 20, have x1 equal to x0 and do not
    // overlap.
    if (!(x1 > x0) || !(y1 > y0)) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Rect::intersects(const Rect& other) const {
    return !intersection(other).isEmpty();
}

bool Rect::containsPoint(Point p) const {
    if (isEmpty()) return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::containsRect(const Rect& other) const {
    if (isEmpty() || other.isEmpty()) return false;
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
           other.maxY() <= maxY();
}

Rect Rect::integral() const {
    if (isEmpty()) return {};
    // Edges are rounded separately, not the size: 0.6 to 2.2 becomes 0 to 3, although the width
    // was just 1.6.
    const double x0 = std::floor(minX());
    const double y0 = std::floor(minY());
    const double x1 = std::ceil(maxX());
    const double y1 = std::ceil(maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

double flipY(double y, double height) {
    return height - y;
}

Point flipPoint(Point p, double height) {
    return {p.x, flipY(p.y, height)};
}

Rect flipRect(const Rect& r, double height) {
    const Rect s = r.standardized();
    // In a space 100 high, a rectangle from y 10 to 30 lands at 70 and keeps its height of 20.
    return {s.origin.x, flipY(s.maxY(), height), s.size.width, s.size.height};
}

namespace {
std::string number(double v) {
    std::string s = fmt::format("{:.3f}", v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0001 formats as "-0.000" and is trimmed to "-0"; its sign is
    // dropped here.
    return s == "-0" ? "0" : s;
}
}  // namespace

std::string toString(Point p) {
    return "{" + number(p.x) + ", " + number(p.y) + "}";
}
std::string toString(Size s) {
    return "{" + number(s.width) + ", " + number(s.height) + "}";
}
std::string toString(const Rect& r) {
    return "{" + toString(r.origin) + ", " + toString(r.size) + "}";
}

}  // namespace platform
