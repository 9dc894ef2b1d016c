// platform::Transform3D: a 4x4 map of 3-D points for layers. Points are row vectors, p' = p * M:
// the translation is in m41..m43 and m34 gives perspective (m34 = -1/d puts the eye d points in
// front of the plane z = 0). `a.concat(b)` applies a first, then b.
#pragma once

#include <optional>

#include "platform/graphics/Geometry.h"

namespace platform {

struct Point3 {
    double x = 0, y = 0, z = 0;
};

struct Transform3D {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    static Transform3D identity() { return {}; }
    static Transform3D translation(double tx, double ty, double tz);
    static Transform3D scale(double sx, double sy, double sz);
    // `radians` counter-clockwise about the axis (x, y, z) when looking down the axis toward the
    // origin; an axis of length 0 gives the identity.
    static Transform3D rotation(double radians, double x, double y, double z);
    static Transform3D perspective(double eyeDistance);

    Transform3D concat(const Transform3D& then) const;
    bool isIdentity() const;
    // Null when the point lands at or behind the eye (w <= 0).
    std::optional<Point3> transformPoint(Point3 p) const;
    // A point of the plane z = 0, projected; null behind the eye.
    std::optional<Point> projectPoint(Point p) const;

    friend bool operator==(const Transform3D&, const Transform3D&) = default;
};

}  // namespace platform
