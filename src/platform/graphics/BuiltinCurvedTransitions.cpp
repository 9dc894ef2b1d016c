// The transitions that bend the picture: ripple and page curl.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/BuiltinFilters.h"

namespace platform {

namespace {

constexpr double kPi = std::numbers::pi;

float shadingBrightness(const PixelImage& shading, double position) {
    return luminance(sampleInside(shading, position * shading.width(), shading.height() / 2.0));
}

// A ring `width` wide expands from the centre until it has passed the farthest corner of the extent
// and the picture. Inside the ring the target shows; in the ring the mix of both pictures is
// displaced outwards by up to `scale`, lit by the shading picture when there is one.
FilterImage ripple(const ImageFilter& filter) {
    const TransitionFrame frame(filter);
    const FilterVector centerVector = filter.vectorForKey("inputCenter");
    const double cx = centerVector.at(0), cy = centerVector.at(1);
    const Rect area = rectFromVector(filter.vectorForKey("inputExtent")).unionWith(frame.extent());
    const FilterImage shading = filter.imageForKey("inputShadingImage");
    const bool lit = shading && !shading->isEmpty();
    const double width = std::max(1.0, filter.numberForKey("inputWidth", 100));
    const double scale = filter.numberForKey("inputScale", 50);
    const double front = frame.time() * (farthestCornerDistance(area, cx, cy) + width);
    return frame.render([&](double x, double y) {
        const double r = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        if (r >= front) return frame.from(x, y);
        if (r < front - width) return frame.to(x, y);
        const double inRing = (front - r) / width;  // 0 at the leading edge, 1 at the trailing one
        const double wave = std::sin(kPi * inRing);
        const double stretch = r > 0 ? (r + scale * wave) / r : 1.0;
        const double sx = cx + (x - cx) * stretch, sy = cy + (y - cy) * stretch;
        const PixelColor mixed = mixColors(sampleInside(frame.source(), sx, sy),
                                           sampleInside(frame.target(), sx, sy), static_cast<float>(inRing));
        if (!lit) return mixed;
        const double light = 1.0 + (shadingBrightness(*shading, inRing) - 0.5) * wave;
        return scaledBrightness(mixed, static_cast<float>(light));
    });
}

// The source page rolls up from the side the angle points away from: a fold line perpendicular to
// the angle travels across the extent and the picture; the paper behind it winds around a cylinder
// of `radius` and lies back, upside down, over the page still flat. Where the paper has gone the
// target shows, shadowed near the cylinder.
FilterImage pageCurl(const ImageFilter& filter) {
    const TransitionFrame frame(filter);
    const FilterImage backsideInput = filter.imageForKey("inputBacksideImage");
    const PixelImage& backside = backsideInput && !backsideInput->isEmpty() ? *backsideInput : frame.source();
    const FilterImage shading = filter.imageForKey("inputShadingImage");
    const bool shaded = shading && !shading->isEmpty();
    const double angle = filter.numberForKey("inputAngle", 0);
    const double radius = std::max(1.0, filter.numberForKey("inputRadius", 100));
    const double dx = std::cos(angle), dy = std::sin(angle);
    const Rect area = rectFromVector(filter.vectorForKey("inputExtent")).unionWith(frame.extent());
    const auto [low, high] = projectedRange(area, dx, dy);
    // At time 1 the cylinder and its shadow have left the picture.
    const double fold = low + frame.time() * (high - low + 2 * radius + 1);
    const Rect page = frame.extent();
    constexpr float kBacksideDimming = 0.7f;

    // The paper point at distance `s` along the direction, on the line through (x, y).
    struct PaperPoint {
        double x, y;
        bool onPage;
    };
    const auto paperPoint = [&](double x, double y, double u, double s) {
        const double px = x + (s - u) * dx, py = y + (s - u) * dy;
        return PaperPoint{px, py,
                          px >= page.minX() && px < page.maxX() && py >= page.minY() && py < page.maxY()};
    };
    // Darkest where the cylinder's surface turns away from the viewer.
    const auto cylinderShade = [&](double turn) {
        double shade = 1.0 - 0.5 * std::sin(turn);
        if (shaded) shade *= 0.5 + shadingBrightness(*shading, turn / kPi);
        return static_cast<float>(shade);
    };
    const auto back = [&](const PaperPoint& p, float shade) {
        return scaledBrightness(backside.sample(p.x, p.y), kBacksideDimming * shade);
    };

    return frame.render([&](double x, double y) {
        const double u = x * dx + y * dy;
        if (u >= fold) {
            // The flat page, unless the paper that came round the cylinder lies over it.
            const PaperPoint over = paperPoint(x, y, u, 2 * fold - kPi * radius - u);
            return over.onPage ? back(over, 1.0f) : frame.from(x, y);
        }
        if (u >= fold - radius) {
            const double lowerTurn = std::asin(std::min(1.0, (fold - u) / radius));
            const double upperTurn = kPi - lowerTurn;
            const PaperPoint upper = paperPoint(x, y, u, fold - radius * upperTurn);
            if (upper.onPage) return back(upper, cylinderShade(upperTurn));
            const PaperPoint lower = paperPoint(x, y, u, fold - radius * lowerTurn);
            if (lower.onPage)
                return scaledBrightness(frame.source().sample(lower.x, lower.y), cylinderShade(lowerTurn));
        }
        const double shadow = 0.4 * std::clamp(1.0 - (fold - radius - u) / radius, 0.0, 1.0);
        return scaledBrightness(frame.to(x, y), static_cast<float>(1.0 - shadow));
    });
}

}  // namespace

BuiltinFilterDefinition rippleTransitionDefinition(ImageFilterRegistry::Attributes attributes) {
    return {"CIRippleTransition",
            std::move(attributes),
            {{"inputTime", 0.0},
             {"inputCenter", FilterVector{150, 150}},
             {"inputExtent", FilterVector{0, 0, 300, 300}},
             {"inputWidth", 100.0},
             {"inputScale", 50.0}},
            ripple};
}

BuiltinFilterDefinition pageCurlTransitionDefinition(ImageFilterRegistry::Attributes attributes) {
    return {"CIPageCurlTransition",
            std::move(attributes),
            {{"inputTime", 0.0},
             {"inputExtent", FilterVector{0, 0, 300, 300}},
             {"inputAngle", 0.0},
             {"inputRadius", 100.0}},
            pageCurl};
}

}  // namespace platform
