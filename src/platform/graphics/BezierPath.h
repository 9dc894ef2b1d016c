// platform::BezierPath: an outline of lines and cubic curves, with the stroke settings (width,
// caps, joins, dashes) and fill rule that go with it. Angles are in degrees, counter-clockwise
// in the lower-left coordinate system.
#pragma once

#include <string>
#include <vector>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"

namespace platform {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class WindingRule { NonZero, EvenOdd };

struct PathElement {
    enum class Type { MoveTo, LineTo, CurveTo, Close };
    Type type = Type::MoveTo;
    Point points[3] = {};  // MoveTo/LineTo: [0]; CurveTo: control 1, control 2, end point
};

class BezierPath {
public:
    BezierPath() = default;

    static BezierPath rect(const Rect& r);
    static BezierPath oval(const Rect& r);
    // Radii are clamped to half the rectangle's width and height.
    static BezierPath roundedRect(const Rect& r, double xRadius, double yRadius);

    void moveTo(Point p);
    // Begin with moveTo; a line or curve on an empty path starts from its own end point.
    void lineTo(Point p);
    void curveTo(Point end, Point control1, Point control2);
    void closePath();
    // Adds an arc of the circle around `center`. It starts with a line from the current point to
    // the arc's start (or a move when the path is empty).
    void appendArc(Point center, double radius, double startAngle, double endAngle, bool clockwise = false);
    // The rounded corner between the lines current->p1 and p1->p2.
    void appendArcFromPoint(Point p1, Point p2, double radius);
    void appendRect(const Rect& r);
    void appendOval(const Rect& r);
    void appendPath(const BezierPath& other);
    void removeAllPoints() { elements_.clear(); }

    void transform(const AffineTransform& t);
    BezierPath transformed(const AffineTransform& t) const;

    const std::vector<PathElement>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    Point currentPoint() const;
    // Bounding box of every point, control points included.
    Rect controlPointBounds() const;
    // Tight bounding box of the outline.
    Rect bounds() const;
    // When the path is exactly one axis-aligned rectangle, that rectangle.
    bool isRect(Rect* rect = nullptr) const;
    // Inside by the path's winding rule.
    bool containsPoint(Point p) const;

    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) { lineWidth_ = w; }
    LineCap lineCapStyle() const { return lineCap_; }
    void setLineCapStyle(LineCap c) { lineCap_ = c; }
    LineJoin lineJoinStyle() const { return lineJoin_; }
    void setLineJoinStyle(LineJoin j) { lineJoin_ = j; }
    double miterLimit() const { return miterLimit_; }
    void setMiterLimit(double m) { miterLimit_ = m; }
    WindingRule windingRule() const { return windingRule_; }
    void setWindingRule(WindingRule r) { windingRule_ = r; }
    // Lengths of dash and gap in turn, in points; empty = solid.
    void setLineDash(std::vector<double> pattern, double phase = 0);
    const std::vector<double>& lineDash() const { return dash_; }
    double lineDashPhase() const { return dashPhase_; }

    // "M 0 0 L 10 0 C ... Z", two decimals at most.
    std::string description() const;

private:
    std::vector<PathElement> elements_;
    double lineWidth_ = 1.0;
    LineCap lineCap_ = LineCap::Butt;
    LineJoin lineJoin_ = LineJoin::Miter;
    double miterLimit_ = 10.0;
    WindingRule windingRule_ = WindingRule::NonZero;
    std::vector<double> dash_;
    double dashPhase_ = 0;
};

}  // namespace platform
