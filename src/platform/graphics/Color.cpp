/*
 * Builds colours from 8-bit, packed and named forms, compares them within a tolerance and prints
 * them. Packed values go through the 0..255 conversion, and components are stored as computed,
 * without clamping.
 */
#include "platform/graphics/Color.h"

#include <cmath>
#include <map>

#include <fmt/format.h>

namespace platform {

Color Color::rgb255(int r, int g, int b, double a) {
    return {r / 255.0, g / 255.0, b / 255.0, a};
}

Color Color::hex(std::uint32_t v, double a) {
    // 0xFF8000 splits into 255, 128 and 0. Bits above the low 24 are masked off, so opacity comes
    // from `a` alone.
    return rgb255(static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                  static_cast<int>(v & 0xff), a);
}

Color Color::named(const std::string& name) {
    // Built on the first call and kept for later ones; the lookup is case-sensitive.
    static const std::map<std::string, Color> colors = {
        {"clear", clear()},   {"black", black()},         {"white", whiteColor()},
        {"gray", gray()},     {"lightgray", lightGray()}, {"darkgray", darkGray()},
        {"red", redColor()},  {"green", greenColor()},    {"blue", blueColor()},
        {"yellow", yellow()}, {"orange", orange()},
    };
    auto it = colors.find(name);
    return it == colors.end() ? clear() : it->second;
}

bool Color::isClose(const Color& o, double tolerance) const {
    // Half a step more than asked, so a value that was rounded to 8 bits still matches.
    const double t = tolerance + 0.5 / 255;
    return std::fabs(red - o.red) <= t && std::fabs(green - o.green) <= t && std::fabs(blue - o.blue) <= t &&
           std::fabs(alpha - o.alpha) <= t;
}

std::string Color::toString() const {
    auto n = [](double v) {
        std::string s = fmt::format("{:.3f}", v);
        // "0.500" becomes "0.5"; "1.000" becomes "1.", which then loses its point.
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    };
    return "rgba(" + n(red) + ", " + n(green) + ", " + n(blue) + ", " + n(alpha) + ")";
}

}  // namespace platform
