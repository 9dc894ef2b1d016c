// The cross-fading and sweeping transitions: dissolve, bars swipe, swipe, flash and mod.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/graphics/BuiltinFilters.h"

namespace platform {

namespace {

constexpr double kPi = std::numbers::pi;

float clamp01(double v) {
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

ImageFilterRegistry::Attributes transitionAttributes(std::string displayName) {
    return {std::move(displayName),
            {kFilterCategoryTransition, kFilterCategoryVideo, kFilterCategoryStillImage}};
}

FilterImage dissolve(const ImageFilter& filter) {
    const TransitionFrame frame(filter);
    const float t = frame.time();
    return frame.render([&](double x, double y) { return mixColors(frame.from(x, y), frame.to(x, y), t); });
}

// Bars across the sweep direction, each a bar width wide; the target's edge sweeps along every
// bar, each bar's edge `offset` behind the one before (a negative offset reverses the order). The
// edges travel far enough that the last bar is covered at time 1.
FilterImage barsSwipe(const ImageFilter& filter) {
    const TransitionFrame frame(filter);
    const double angle = filter.numberForKey("inputAngle", kPi);
    const double barWidth = std::max(1.0, filter.numberForKey("inputWidth", 30));
    const double offset = filter.numberForKey("inputBarOffset", 10);
    const double dx = std::cos(angle), dy = std::sin(angle);
    const auto [lowU, highU] = projectedRange(frame.extent(), dx, dy);
    const auto [lowV, highV] = projectedRange(frame.extent(), -dy, dx);
    const double firstBar = std::floor(lowV / barWidth);
    const double lastBar = std::floor(highV / barWidth);
    const double totalLag = std::abs(offset) * (lastBar - firstBar);
    const double edge = frame.time() * (highU - lowU + totalLag + 1.0);
    const double startU = lowU;  // a named copy: not every compiler lets a lambda capture a binding
    return frame.render([&](double x, double y) {
        const double u = x * dx + y * dy - startU;
        const double bar = std::floor((-x * dy + y * dx) / barWidth);
        const double lag = std::abs(offset) * (offset >= 0 ? bar - firstBar : lastBar - bar);
        // Half a pixel of soft edge on either side of the bar's edge.
        const float covered = clamp01(edge - lag - u + 0.5);
        return mixColors(frame.from(x, y), frame.to(x, y), covered);
    });
}

// A soft edge `width` wide travels in the angle's direction across the extent and the picture,
// leaving the target behind it; the edge's band is tinted with the colour at the opacity.
FilterImage swipe(const ImageFilter& filter) {
    const TransitionFrame frame(filter);
    const double angle = filter.numberForKey("inputAngle", 0);
    const double width = std::max(1.0, filter.numberForKey("inputWidth", 300));
    const PixelColor tint = colorFromVector(filter.vectorForKey("inputColor"));
    const float opacity = clamp01(filter.numberForKey("inputOpacity", 0));
    const double dx = std::cos(angle), dy = std::sin(angle);
    const Rect area = rectFromVector(filter.vectorForKey("inputExtent")).unionWith(frame.extent());
    const auto [low, high] = projectedRange(area, dx, dy);
    // The trailing side of the band: at time 0 it is at the start, at time 1 the band has passed.
    const double trailing = low - width + frame.time() * (high - low + width);
    return frame.render([&](double x, double y) {
        const double s = (trailing + width - (x * dx + y * dy)) / width;  // 1 behind the band, 0 ahead
        const float revealed = clamp01(s);
        const PixelColor mixed = mixColors(frame.from(x, y), frame.to(x, y), revealed);
        if (revealed <= 0 || revealed >= 1 || opacity <= 0) return mixed;
        // Strongest in the middle of the band.
        const float band = static_cast<float>(std::sin(kPi * revealed)) * opacity;
        return mixColors(mixed, tint, band);
    });
}

// A flash of the colour grows from the centre over the source, with radial streaks, until the
// whole picture is the colour at the fade threshold; from there it fades to the target.
FilterImage flash(const ImageFilter& filter) {
    const TransitionFrame frame(filter);
    const FilterVector centerVector = filter.vectorForKey("inputCenter");
    const double cx = centerVector.at(0), cy = centerVector.at(1);
    const Rect area = rectFromVector(filter.vectorForKey("inputExtent")).unionWith(frame.extent());
    const PixelColor color = colorFromVector(filter.vectorForKey("inputColor"));
    const double striationRadius = std::max(1.0, filter.numberForKey("inputMaxStriationRadius", 2.58));
    const double strength = std::max(0.0, filter.numberForKey("inputStriationStrength", 0.5));
    const double contrast = std::clamp(filter.numberForKey("inputStriationContrast", 1.375), 0.1, 10.0);
    const double threshold = std::clamp(filter.numberForKey("inputFadeThreshold", 0.85), 0.01, 0.99);
    const double t = frame.time();
    if (t >= threshold) {
        const float fade = clamp01((t - threshold) / (1.0 - threshold));
        return frame.render([&](double x, double y) { return mixColors(color, frame.to(x, y), fade); });
    }
    const double growth = t / threshold;
    const double radius = growth * farthestCornerDistance(area, cx, cy);
    const double overall = growth * growth;  // the whole picture brightens as the flash grows
    // The streaks' strength by direction, worked out once a frame.
    constexpr int kDirections = 1024;
    std::vector<float> streaks(kDirections);
    for (int i = 0; i < kDirections; ++i) {
        const double phi = 2 * kPi * i / kDirections;
        const double pattern = 0.5 + 0.25 * (std::sin(13 * phi) + std::sin(29 * phi + 1.3));
        streaks[i] = static_cast<float>(strength * std::pow(std::max(0.0, pattern), contrast));
    }
    return frame.render([&](double x, double y) {
        const double r = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        const double core =
            radius > 0 ? std::clamp(1.5 * (1.0 - r / radius), 0.0, 1.0) : 0.0;  // a bright middle
        double glow = core * core;
        const double streak = radius > 0 ? 1.0 - r / (radius * striationRadius) : 0.0;
        if (glow < 1 && streak > 0) {
            const double turn = std::atan2(y - cy, x - cx) / (2 * kPi);  // -0.5 .. 0.5
            const int direction = static_cast<int>((turn + 1.0) * kDirections) % kDirections;
            glow += streak * streaks[direction];
        }
        const float intensity = clamp01(overall + (1.0 - overall) * glow);
        return mixColors(frame.from(x, y), color, intensity);
    });
}

// The target shows through ellipses, one a cell; cells are `radius` across and stretched along
// the angle by the compression, laid like bricks around the centre. The ellipses grow until each
// covers its cell, those far from the centre starting a little later.
FilterImage mod(const ImageFilter& filter) {
    const TransitionFrame frame(filter);
    const FilterVector centerVector = filter.vectorForKey("inputCenter");
    const double cx = centerVector.at(0), cy = centerVector.at(1);
    const double angle = filter.numberForKey("inputAngle", 2);
    const double cellHeight = std::max(2.0, filter.numberForKey("inputRadius", 150));
    const double cellLength = cellHeight + std::max(0.0, filter.numberForKey("inputCompression", 300));
    const double dx = std::cos(angle), dy = std::sin(angle);
    const double farthest = std::max(1.0, farthestCornerDistance(frame.extent(), cx, cy));
    constexpr double kMaxDelay = 0.3;
    // Grown ellipses reach well past their cell's corners, so that the soft edge has left it too.
    constexpr double kFullSize = 0.75 * std::numbers::sqrt2;
    const double fullA = kFullSize * cellLength, fullB = kFullSize * cellHeight;
    const double t = frame.time();
    return frame.render([&](double x, double y) {
        const double a = (x - cx) * dx + (y - cy) * dy;
        const double b = -(x - cx) * dy + (y - cy) * dx;
        const double row = std::floor(b / cellHeight + 0.5);
        const double shift = std::floor(row / 2) * 2 != row ? 0.5 : 0.0;  // every other row by half a cell
        const double column = std::floor(a / cellLength + 0.5 - shift);
        const double cellA = (column + shift) * cellLength, cellB = row * cellHeight;
        const double delay = kMaxDelay * std::min(1.0, std::sqrt(cellA * cellA + cellB * cellB) / farthest);
        const double growth = (t - delay) / (1.0 - kMaxDelay);
        if (growth <= 0) return frame.from(x, y);
        const double semiA = growth * fullA, semiB = growth * fullB;
        const double la = (a - cellA) / semiA, lb = (b - cellB) / semiB;
        const double inside = (1.0 - std::sqrt(la * la + lb * lb)) * std::min(semiA, semiB);
        return mixColors(frame.from(x, y), frame.to(x, y), clamp01(inside + 0.5));
    });
}

}  // namespace

std::vector<BuiltinFilterDefinition> builtinTransitionFilters() {
    const FilterVector extent{0, 0, 300, 300};
    const FilterVector center{150, 150};
    return {
        {"CIDissolveTransition", transitionAttributes("Dissolve"), {{"inputTime", 0.0}}, dissolve},
        {"CIBarsSwipeTransition",
         transitionAttributes("Bars Swipe"),
         {{"inputTime", 0.0}, {"inputAngle", 3.14159}, {"inputWidth", 30.0}, {"inputBarOffset", 10.0}},
         barsSwipe},
        {"CISwipeTransition",
         transitionAttributes("Swipe"),
         {{"inputTime", 0.0},
          {"inputAngle", 0.0},
          {"inputWidth", 300.0},
          {"inputColor", FilterVector{1, 1, 1, 1}},
          {"inputOpacity", 0.0},
          {"inputExtent", extent}},
         swipe},
        {"CIFlashTransition",
         transitionAttributes("Flash"),
         {{"inputTime", 0.0},
          {"inputCenter", center},
          {"inputExtent", extent},
          {"inputColor", FilterVector{1, 0.8, 0.6, 1}},
          {"inputMaxStriationRadius", 2.58},
          {"inputStriationStrength", 0.5},
          {"inputStriationContrast", 1.375},
          {"inputFadeThreshold", 0.85}},
         flash},
        {"CIModTransition",
         transitionAttributes("Mod"),
         {{"inputTime", 0.0},
          {"inputCenter", center},
          {"inputAngle", 2.0},
          {"inputRadius", 150.0},
          {"inputCompression", 300.0}},
         mod},
        rippleTransitionDefinition(transitionAttributes("Ripple")),
        pageCurlTransitionDefinition(transitionAttributes("Page Curl")),
    };
}

}  // namespace platform
