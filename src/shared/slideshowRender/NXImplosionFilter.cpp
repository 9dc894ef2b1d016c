/*
 * Reads the source ever farther out from the centre, so that it seems to shrink inwards.
 */
#include "shared/slideshowRender/NXImplosionFilter.h"

#include <cmath>

NXTransitionFilter::Kernel NXImplosionFilter::kernel(const Frame& frame) const {
    const double t = frame.time;
    if (t > 0.99) return [&frame](double x, double y) { return frame.targetPixel(x, y); };
    const double centreX = frame.source.width() / 2.0;
    const double centreY = frame.source.height() / 2.0;
    const double step = -200 * t;
    return [&frame, centreX, centreY, step](double x, double y) {
        const double vx = centreX - x;
        const double vy = centreY - y;
        const double length = std::hypot(vx, vy);
        // At the centre itself the direction is undefined (and the logarithm infinite): no move.
        if (length == 0) return frame.sourcePixel(x, y);
        // The sample moves 200 · t · ln(length) pixels outwards: at t = 0.5, a pixel 100 from the
        // centre reads about 460 pixels beyond itself.
        const double scale = step * std::log(length) / length;
        const platform::PixelColor drawn = frame.S(x + scale * vx, y + scale * vy);
        // A source pixel that is itself transparent black lets the target through too.
        return isClear(drawn) ? frame.targetPixel(x, y) : drawn;
    };
}
