#include "shared/slideshowRender/NXPushFilter.h"

void NXPushFilter::setDefaults() {
    NXTransitionFilter::setDefaults();
    setValue("inputL2R", 1.0);
}

NXTransitionFilter::Kernel NXPushFilter::kernel(const Frame& frame) const {
    const double width = frame.source.width();
    const double t = frame.time;
    const double sign = numberForKey("inputL2R", 1) > 0 ? -1.0 : 1.0;
    // The two pictures never overlap, and outside its extent each samples transparent black.
    return [&frame, width, t, sign](double x, double y) {
        return add(frame.S(x + sign * width * t, y), frame.T(x - sign * width * (1 - t), y));
    };
}
