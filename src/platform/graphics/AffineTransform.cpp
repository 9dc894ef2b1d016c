/*
 * Builds and combines 2D affine maps that treat a point as a row vector: x' = m11*x + m21*y + tx
 * and y' = m12*x + m22*y + ty. Operations return a new transform and leave the original alone.
 * append() does the matrix product, and prepend(), translate(), scale() and rotate() are built on
 * it.
 */
#include "platform/graphics/AffineTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

AffineTransform AffineTransform::translation(double dx, double dy) {
    return {1, 0, 0, 1, dx, dy};
}

AffineTransform AffineTransform::scaling(double sx, double sy) {
    return {sx, 0, 0, sy, 0, 0};
}

AffineTransform AffineTransform::rotation(double degrees) {
    const double r = degrees * std::numbers::pi / 180.0;
    double c = std::cos(r);
    double s = std::sin(r);
    // Keep quarter turns exact, so rotated rectangles stay rectangles in tests and pixels.
    if (std::fabs(c) < 1e-12) c = 0;
    if (std::fabs(s) < 1e-12) s = 0;
    return {c, s, -s, c, 0, 0};
}

// Order matters: translation(10, 0).append(scaling(2, 2)) has tx = 20, because the shift is scaled
// too.
AffineTransform AffineTransform::append(const AffineTransform& b) const {
    // Point p: first this (a), then b.
    const AffineTransform& a = *this;
    return {a.m11 * b.m11 + a.m12 * b.m21,      a.m11 * b.m12 + a.m12 * b.m22,
            a.m21 * b.m11 + a.m22 * b.m21,      a.m21 * b.m12 + a.m22 * b.m22,
            a.tx * b.m11 + a.ty * b.m21 + b.tx, a.tx * b.m12 + a.ty * b.m22 + b.ty};
}

AffineTransform AffineTransform::prepend(const AffineTransform& first) const {
    return first.append(*this);
}

AffineTransform AffineTransform::translate(double dx, double dy) const {
    return prepend(translation(dx, dy));
}

// The new step acts on points before the existing ones, so translation(10, 0).scale(2, 2) keeps tx
// = 10.
AffineTransform AffineTransform::scale(double sx, double sy) const {
    return prepend(scaling(sx, sy));
}

AffineTransform AffineTransform::rotate(double degrees) const {
    return prepend(rotation(degrees));
}

bool AffineTransform::isInvertible() const {
    const double det = m11 * m22 - m12 * m21;
    // A determinant near zero would make the divisions in inverted() blow up.
    return std::isfinite(det) && std::fabs(det) > 1e-12;
}

AffineTransform AffineTransform::inverted() const {
    const double det = m11 * m22 - m12 * m21;
    // A transform without an inverse comes back unchanged, so callers who must know ask
    // isInvertible() first.
    if (!isInvertible()) return *this;
    const double a = m22 / det, b = -m12 / det, c = -m21 / det, d = m11 / det;
    return {a, b, c, d, -(tx * a + ty * c), -(tx * b + ty * d)};
}

bool AffineTransform::isIdentity() const {
    return *this == AffineTransform{};
}

Point AffineTransform::transformPoint(Point p) const {
    return {m11 * p.x + m21 * p.y + tx, m12 * p.x + m22 * p.y + ty};
}

// Leaves out the translation, and a rotation or mirroring can make the results negative.
Size AffineTransform::transformSize(Size s) const {
    return {m11 * s.width + m21 * s.height, m12 * s.width + m22 * s.height};
}

// Gives the upright box around the four moved corners. Rotating {0, 0, 2, 1} by 90 degrees gives
// {-1, 0, 1, 2}; at other angles the box can be larger than the shape.
Rect AffineTransform::transformRect(const Rect& r) const {
    const Rect s = r.standardized();
    const Point corners[4] = {transformPoint({s.minX(), s.minY()}), transformPoint({s.maxX(), s.minY()}),
                              transformPoint({s.minX(), s.maxY()}), transformPoint({s.maxX(), s.maxY()})};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace platform
