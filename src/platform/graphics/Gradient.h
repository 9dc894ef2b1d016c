// platform::Gradient: colours at locations from 0 to 1, drawn linearly or radially through a
// GraphicsContext. Angles are in degrees: 0 runs left to right, 90 bottom to top (top to bottom in
// a flipped context, since it follows the context's own y axis).
#pragma once

#include <vector>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Forward.h"
#include "platform/graphics/Geometry.h"

namespace platform {

struct GradientStop {
    Color color;
    double location = 0;
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

class Gradient {
public:
    Gradient(Color start, Color end);
    // Stops are sorted by location; locations are clamped to 0..1. Fewer than one stop draws
    // nothing, one stop draws a single colour.
    explicit Gradient(std::vector<GradientStop> stops);

    const std::vector<GradientStop>& stops() const { return stops_; }
    Color interpolatedColorAtLocation(double location) const;

    // The area is filled edge to edge: the gradient's ends are placed on the area's extreme
    // points along the angle.
    void drawInRect(GraphicsContext& context, const Rect& rect, double angle) const;
    void drawInBezierPath(GraphicsContext& context, const BezierPath& path, double angle) const;
    // Fills the current clip; beyond the end points the end colours continue.
    void drawFromPoint(GraphicsContext& context, Point start, Point end) const;
    // A circle grows from (startCenter, startRadius) to (endCenter, endRadius).
    void drawFromCenter(GraphicsContext& context, Point startCenter, double startRadius, Point endCenter,
                        double endRadius) const;
    // A radial gradient centred at `relativeCenter` (-1..1 on each axis from the rectangle's
    // middle) that reaches the farthest corner of the rectangle, clipped to it.
    void drawInRectRadial(GraphicsContext& context, const Rect& rect, Point relativeCenter = {}) const;

    friend bool operator==(const Gradient&, const Gradient&) = default;

private:
    std::vector<GradientStop> stops_;
};

// The start and end points of a gradient at `angle` that spans `bounds` edge to edge.
void gradientEndPoints(const Rect& bounds, double angle, Point* start, Point* end);

}  // namespace platform
