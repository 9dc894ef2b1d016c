// Small value types of the edit settings: a rectangle of four floats, and the font and colour of
// a text watermark. Plain values, safe to copy to any thread.
#pragma once

#include <string>

// A rectangle with its origin at the lower-left corner, y counted upwards.
struct DNRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool isZero() const { return x == 0 && y == 0 && width == 0 && height == 0; }
    friend bool operator==(const DNRect&, const DNRect&) = default;
};

// A font by family name and size in points; an empty family is the system's interface font.
struct DNFont {
    std::string family;
    float pointSize = 0;
    static DNFont systemFontOfSize(float pointSize) { return DNFont{"", pointSize}; }
    friend bool operator==(const DNFont&, const DNFont&) = default;
};

// An RGBA colour, each component 0 to 1.
struct DNColor {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;
    static DNColor redColor() { return DNColor{1, 0, 0, 1}; }
    friend bool operator==(const DNColor&, const DNColor&) = default;
};
