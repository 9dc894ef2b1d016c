// NXMediaTimeFunction: an NXTimeFunction stretched in time and value: the value at t is the curve's
// value at t / XYValue.x, times XYValue.y. XYValue is (1, 1) unless given.
#pragma once

#include "shared/slideshowRender/NXTimeFunction.h"

struct NXTimeScale {
    double x = 1;  // the time scale
    double y = 1;  // the value scale
    friend bool operator==(const NXTimeScale&, const NXTimeScale&) = default;
};

class NXMediaTimeFunction : public NXTimeFunction {
public:
    NXMediaTimeFunction() = default;
    NXMediaTimeFunction(NXTimePoint first, NXTimePoint second) : NXTimeFunction(first, second) {}
    NXMediaTimeFunction(NXTimePoint first, NXTimePoint second, NXTimeScale xy)
        : NXTimeFunction(first, second), XYValue_(xy) {}

    // A default media time function with the type code.
    static std::shared_ptr<NXMediaTimeFunction> timeFunctionWithType(std::int32_t type);

    NXTimeScale XYValue() const { return XYValue_; }
    void setXYValue(NXTimeScale xy) { XYValue_ = xy; }

    double valueWithTime(double t) const override;

private:
    NXTimeScale XYValue_;
};
