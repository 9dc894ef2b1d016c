// NXTimeFunction: maps a time fraction 0 to 1 to a value along a cubic curve given by four control
// points; only their y values shape the curve, the time is the curve parameter itself. The type
// code is kept for its user and does not change the curve. A plain value; not shared across threads.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

struct NXTimePoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const NXTimePoint&, const NXTimePoint&) = default;
};

class NXTimeFunction {
public:
    // Control points (0, 0), (0.5, 0.5), (0.5, 0.5), (1, 1) and type 0.
    NXTimeFunction() = default;
    // The two points become the middle ones; the curve still runs from (0, 0) to (1, 1).
    NXTimeFunction(NXTimePoint first, NXTimePoint second);
    virtual ~NXTimeFunction() = default;

    // A default function with the type code.
    static std::shared_ptr<NXTimeFunction> timeFunctionWithType(std::int32_t type);

    std::int32_t funcType() const { return funcType_; }
    void changeTimeFuncType(std::int32_t type);
    const std::array<NXTimePoint, 4>& points() const { return points_; }

    // The curve at t, t clamped to 0..1.
    virtual double valueWithTime(double t) const;

private:
    std::array<NXTimePoint, 4> points_{{{0, 0}, {0.5, 0.5}, {0.5, 0.5}, {1, 1}}};
    std::int32_t funcType_ = 0;
};
