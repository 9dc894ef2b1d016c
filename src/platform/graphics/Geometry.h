// platform::Point, Size and Rect: positions and extents in points. Unless a view says it is
// flipped, y grows upward from the lower-left corner. The one translation to and from a y-down
// space (Qt's widgets and images) is flipY and its companions at the end of this file.
#pragma once

#include <string>

namespace platform {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const;
    double midY() const;
    double width() const;   // never negative
    double height() const;  // never negative
    Point center() const { return {midX(), midY()}; }
    // A rectangle with a zero or negative extent (or NaN) covers no point.
    bool isEmpty() const;

    // The same area with a non-negative size.
    Rect standardized() const;
    // Shrinks by dx on the left and right and dy at the bottom and top; negative values grow.
    Rect inset(double dx, double dy) const;
    Rect offset(double dx, double dy) const;
    // The smallest rectangle that holds both; an empty operand is ignored.
    Rect unionWith(const Rect& other) const;
    // The common area, or a zero rectangle when they do not overlap.
    Rect intersection(const Rect& other) const;
    bool intersects(const Rect& other) const;
    // Lower edges (minX, minY) are inside, upper edges (maxX, maxY) outside, so that adjacent
    // rectangles never both claim a point.
    bool containsPoint(Point p) const;
    bool containsRect(const Rect& other) const;
    // Expanded outward to whole numbers.
    Rect integral() const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr Point ZeroPoint{};
inline constexpr Size ZeroSize{};

// The y of a point measured from the other edge of a space spanning `height`. Applying it twice
// gives back the input, so the same function converts in both directions.
double flipY(double y, double height);
Point flipPoint(Point p, double height);
// A rectangle's mirror: its top edge becomes its minY in the other space.
Rect flipRect(const Rect& r, double height);

// Readable forms for logs and test messages: "{1, 2}", "{3, 4}", "{{1, 2}, {3, 4}}".
std::string toString(Point p);
std::string toString(Size s);
std::string toString(const Rect& r);

}  // namespace platform
