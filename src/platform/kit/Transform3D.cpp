/*
 * Builds and combines 4x4 matrices and sends points through them. The factories start from the
 * identity and fill in the entries they need, concat multiplies two results, and transformPoint
 * divides by the w that a perspective entry produces. Points are rows multiplied from the left, so
 * the order of multiplication is the order of application.
 */
#include "platform/kit/Transform3D.h"

#include <cmath>

namespace platform {

Transform3D Transform3D::translation(double tx, double ty, double tz) {
    Transform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

Transform3D Transform3D::scale(double sx, double sy, double sz) {
    Transform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

Transform3D Transform3D::rotation(double radians, double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    // Written as a negation so that a NaN length also ends in the identity.
    if (!(length > 0)) return {};
    x /= length;
    y /= length;
    z /= length;
    const double c = std::cos(radians), s = std::sin(radians), k = 1 - c;
    // The usual column-vector rotation, stored transposed for row vectors.
    Transform3D t;
    // A quarter turn about z has c = 0 and s = 1, so m12 = 1 and m21 = -1, and the point (1, 0, 0)
    // goes to (0, 1, 0).
    t.m11 = c + x * x * k;
    t.m21 = x * y * k - z * s;
    t.m31 = x * z * k + y * s;
    t.m12 = y * x * k + z * s;
    t.m22 = c + y * y * k;
    t.m32 = y * z * k - x * s;
    t.m13 = z * x * k - y * s;
    t.m23 = z * y * k + x * s;
    t.m33 = c + z * z * k;
    return t;
}

Transform3D Transform3D::perspective(double eyeDistance) {
    Transform3D t;
    // With an eye distance of 500, a point at z = 250 gets w = 1 - 250/500 = 0.5 and is drawn
    // twice as large. A distance of 0 or less leaves the identity, a flat projection.
    if (eyeDistance > 0) t.m34 = -1.0 / eyeDistance;
    return t;
}

Transform3D Transform3D::concat(const Transform3D& b) const {
    const double a[4][4] = {
        {m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}};
    const double bb[4][4] = {{b.m11, b.m12, b.m13, b.m14},
                             {b.m21, b.m22, b.m23, b.m24},
                             {b.m31, b.m32, b.m33, b.m34},
                             {b.m41, b.m42, b.m43, b.m44}};
    double r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = a[i][0] * bb[0][j] + a[i][1] * bb[1][j] + a[i][2] * bb[2][j] + a[i][3] * bb[3][j];
    // The order matters: a translation by 10 followed by a scale of 2 sends the origin to 20, the
    // other way round to 10.
    return {r[0][0], r[0][1], r[0][2], r[0][3], r[1][0], r[1][1], r[1][2], r[1][3],
            r[2][0], r[2][1], r[2][2], r[2][3], r[3][0], r[3][1], r[3][2], r[3][3]};
}

bool Transform3D::isIdentity() const {
    // An exact comparison: a full turn whose sine is off by a rounding error is not the identity.
    return *this == Transform3D{};
}

std::optional<Point3> Transform3D::transformPoint(Point3 p) const {
    const double x = p.x * m11 + p.y * m21 + p.z * m31 + m41;
    const double y = p.x * m12 + p.y * m22 + p.z * m32 + m42;
    const double z = p.x * m13 + p.y * m23 + p.z * m33 + m43;
    const double w = p.x * m14 + p.y * m24 + p.z * m34 + m44;
    if (!(w > 0)) return std::nullopt;
    return Point3{x / w, y / w, z / w};
}

std::optional<Point> Transform3D::projectPoint(Point p) const {
    auto q = transformPoint({p.x, p.y, 0});
    if (!q) return std::nullopt;
    return Point{q->x, q->y};
}

}  // namespace platform
