// platform::Color: a colour as red, green, blue and alpha components from 0 to 1 (sRGB).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;

    static Color rgb(double r, double g, double b, double a = 1.0) { return {r, g, b, a}; }
    // Components 0..255, as image editors show them.
    static Color rgb255(int r, int g, int b, double a = 1.0);
    static Color white(double w, double a = 1.0) { return {w, w, w, a}; }
    // 0xRRGGBB.
    static Color hex(std::uint32_t rrggbb, double a = 1.0);

    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color whiteColor() { return {1, 1, 1, 1}; }
    static Color gray() { return {0.5, 0.5, 0.5, 1}; }
    static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    // red, green and blue name the components, hence the longer names of these three.
    static Color redColor() { return {1, 0, 0, 1}; }
    static Color greenColor() { return {0, 1, 0, 1}; }
    static Color blueColor() { return {0, 0, 1, 1}; }
    static Color yellow() { return {1, 1, 0, 1}; }
    static Color orange() { return {1, 0.5, 0, 1}; }
    // Lower-case names of the colours above ("black", "lightgray", ...); clear when unknown.
    static Color named(const std::string& name);

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    // Within half a step of 8-bit precision, as drawn pixels can be compared.
    bool isClose(const Color& other, double tolerance = 1.0 / 255) const;
    // "rgba(1, 0, 0, 0.5)".
    std::string toString() const;

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform
