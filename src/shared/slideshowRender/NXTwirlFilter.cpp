/*
 * Cross-fades the two pictures while turning the sample position about the centre, by less the
 * farther out it lies.
 */
#include "shared/slideshowRender/NXTwirlFilter.h"

#include <algorithm>
#include <cmath>

NXTransitionFilter::Kernel NXTwirlFilter::kernel(const Frame& frame) const {
    const double t = std::min(frame.time, 1.0);
    const double centreX = frame.target.width() / 2.0;
    const double centreY = frame.target.height() / 2.0;
    const double radius = frame.target.height() - 20.0;
    // The angle rises from 0 to 3.5 at half time and falls back, so both ends are untwisted.
    const double angle = 7 * (t < 0.5 ? t : 1 - t);
    return [&frame, t, centreX, centreY, radius, angle](double x, double y) {
        const double vx = x - centreX;
        const double vy = y - centreY;
        const double distance = std::hypot(vx, vy);
        if (distance >= radius) return mix(frame.sourcePixel(x, y), frame.targetPixel(x, y), t);
        // At half time the centre turns by 12.25 radians and the rim by 0, which joins the
        // untwisted part without a seam. The test above also keeps a radius of 0 from dividing.
        const double turn = std::pow((radius - distance) / radius, 2) * angle * angle;
        const double qx = centreX + vx * std::cos(turn) - vy * std::sin(turn);
        const double qy = centreY + vx * std::sin(turn) + vy * std::cos(turn);
        return mix(frame.S(qx, qy), frame.T(qx, qy), t);
    };
}
