// platform::AffineTransform: a 2-D affine map, x' = m11*x + m21*y + tx, y' = m12*x + m22*y + ty.
// Operations that add a step (translate, scale, rotate, prepend) apply it before the existing
// map, so `t.translate(10, 0).scale(2, 2)` scales a point first and then moves it.
#pragma once

#include "platform/graphics/Geometry.h"

namespace platform {

struct AffineTransform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double dx, double dy);
    static AffineTransform scaling(double sx, double sy);
    static AffineTransform rotation(double degrees);

    AffineTransform translate(double dx, double dy) const;
    AffineTransform scale(double sx, double sy) const;
    AffineTransform rotate(double degrees) const;
    // Applies `first`, then this.
    AffineTransform prepend(const AffineTransform& first) const;
    // Applies this, then `then`.
    AffineTransform append(const AffineTransform& then) const;
    // The inverse, or nothing changed (identity) when the map is singular.
    AffineTransform inverted() const;
    bool isInvertible() const;
    bool isIdentity() const;

    Point transformPoint(Point p) const;
    Size transformSize(Size s) const;  // ignores the translation
    // Bounding box of the transformed corners.
    Rect transformRect(const Rect& r) const;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace platform
