/*
 * Blends the two pictures evenly at the frame's time, giving an opaque result.
 */
#include "shared/slideshowRender/NXFadeFilter.h"

NXTransitionFilter::Kernel NXFadeFilter::kernel(const Frame& frame) const {
    const double t = frame.time;
    return
        [&frame, t](double x, double y) { return mix(frame.sourcePixel(x, y), frame.targetPixel(x, y), t); };
}
