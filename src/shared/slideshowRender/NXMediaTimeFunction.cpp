/*
 * Rescales the base curve's input and output.
 */
#include "shared/slideshowRender/NXMediaTimeFunction.h"

std::shared_ptr<NXMediaTimeFunction> NXMediaTimeFunction::timeFunctionWithType(std::int32_t type) {
    auto function = std::make_shared<NXMediaTimeFunction>();
    function->changeTimeFuncType(type);
    return function;
}

double NXMediaTimeFunction::valueWithTime(double t) const {
    // The base clamps after the division: with XYValue (2, 3), t = 1 gives 3 · valueWithTime(0.5).
    return NXTimeFunction::valueWithTime(t / XYValue_.x) * XYValue_.y;
}
