/*
 * Splits the picture at a vertical edge that travels from left to right with time.
 */
#include "shared/slideshowRender/NXMoveFilter.h"

void NXMoveFilter::setDefaults() {
    NXTransitionFilter::setDefaults();
    setValue("inputL2R", 1.0);
}

NXTransitionFilter::Kernel NXMoveFilter::kernel(const Frame& frame) const {
    const double width = frame.source.width();
    const double t = frame.time;
    const double edge = width * t;
    if (numberForKey("inputL2R", 1) > 0) {
        return [&frame, width, t, edge](double x, double y) {
            // At width 100 and t = 0.25 the edge is 25, and x = 10 reads the target at 85.
            return edge > x ? frame.T(x + width * (1 - t), y) : frame.sourcePixel(x, y);
        };
    }
    return [&frame, edge](double x, double y) {
        return edge > x ? frame.targetPixel(x, y) : frame.S(x - edge, y);
    };
}
