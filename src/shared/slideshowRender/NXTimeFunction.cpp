/*
 * Evaluates a cubic Bézier curve in y alone, with both middle points replaceable and the ends
 * fixed.
 */
#include "shared/slideshowRender/NXTimeFunction.h"

#include <algorithm>

NXTimeFunction::NXTimeFunction(NXTimePoint first, NXTimePoint second) {
    points_[1] = first;
    points_[2] = second;
}

std::shared_ptr<NXTimeFunction> NXTimeFunction::timeFunctionWithType(std::int32_t type) {
    auto function = std::make_shared<NXTimeFunction>();
    function->changeTimeFuncType(type);
    return function;
}

void NXTimeFunction::changeTimeFuncType(std::int32_t type) {
    if (funcType_ != type) funcType_ = type;
}

double NXTimeFunction::valueWithTime(double t) const {
    // NaN counts as the start, like any time before it.
    t = t > 0 ? std::min(t, 1.0) : 0.0;
    const double s = 1 - t;
    // The weights sum to 1. The default points do not give a straight line: t = 0.25 yields about
    // 0.297, while 0.5 yields 0.5.
    return points_[0].y * s * s * s + 3 * points_[1].y * t * s * s + 3 * points_[2].y * t * t * s +
           points_[3].y * t * t * t;
}
