// The cubic time functions of the slideshow.
#include <gtest/gtest.h>

#include <cmath>

#include "shared/slideshowRender/NXMediaTimeFunction.h"

TEST(NXTimeFunction, FollowsTheCurveOfTheYValues) {
    const NXTimeFunction standard;
    // With the default points: 1.5·t·(1 − t) + t³.
    for (double t : {0.0, 0.1, 0.25, 0.5, 0.75, 1.0}) {
        EXPECT_NEAR(standard.valueWithTime(t), 1.5 * t * (1 - t) + t * t * t, 1e-12) << t;
    }
    // The x values take no part: t is the curve parameter.
    const NXTimeFunction steep({0.2, 0.8}, {0.4, 0.8});
    // Same y values as above, other x values. With y = 0.8 twice, t = 0.5 gives 2.4 · 0.25 + 0.125
    // = 0.725.
    const NXTimeFunction shifted({0.9, 0.8}, {0.1, 0.8});
    EXPECT_NEAR(steep.valueWithTime(0.5), 0.725, 1e-12);
    EXPECT_NEAR(shifted.valueWithTime(0.5), 0.725, 1e-12);
    EXPECT_NEAR(steep.valueWithTime(0.2), 3 * 0.8 * 0.2 * 0.64 + 3 * 0.8 * 0.04 * 0.8 + 0.008, 1e-12);
    // The two given points are the middle ones; the ends stay at (0, 0) and (1, 1).
    EXPECT_EQ(steep.points()[0], (NXTimePoint{0, 0}));
    EXPECT_EQ(steep.points()[3], (NXTimePoint{1, 1}));
}

TEST(NXTimeFunction, ClampsTheTimeToTheCurve) {
    const NXTimeFunction steep({0.2, 0.8}, {0.4, 0.8});
    // The null entry stands for the default curve, so both curves go through the same checks.
    for (const NXTimeFunction* function : {&steep, static_cast<const NXTimeFunction*>(nullptr)}) {
        const NXTimeFunction standard;
        const NXTimeFunction& f = function ? *function : standard;
        EXPECT_EQ(f.valueWithTime(-0.5), f.valueWithTime(0));
        EXPECT_EQ(f.valueWithTime(0), 0.0);
        EXPECT_EQ(f.valueWithTime(2), f.valueWithTime(1));
        EXPECT_EQ(f.valueWithTime(1), 1.0);
        // NaN is neither below nor above a limit, so plain comparisons could let it through; it
        // has to count as 0.
        EXPECT_EQ(f.valueWithTime(NAN), 0.0);
        EXPECT_EQ(f.valueWithTime(INFINITY), 1.0);
    }
}

TEST(NXTimeFunction, KeepsItsTypeWithoutChangingTheCurve) {
    const auto function = NXTimeFunction::timeFunctionWithType(3);
    EXPECT_EQ(function->funcType(), 3);
    function->changeTimeFuncType(7);
    EXPECT_EQ(function->funcType(), 7);
    EXPECT_EQ(function->valueWithTime(0.3), NXTimeFunction().valueWithTime(0.3));
    EXPECT_EQ(NXTimeFunction().funcType(), 0);
}

TEST(NXMediaTimeFunction, ScalesTimeAndValue) {
    NXMediaTimeFunction function;
    EXPECT_EQ(function.XYValue(), (NXTimeScale{1, 1}));
    EXPECT_EQ(function.valueWithTime(0.3), NXTimeFunction().valueWithTime(0.3));
    // The result is y · curve(t / x): with (2, 3), time 1 reads the curve at 0.5 and triples it,
    // and time 4 reads it at 2, clamped to 1.
    function.setXYValue({2, 3});
    // 3 × the curve at 0.5, which is 0.5 with the default points.
    EXPECT_NEAR(function.valueWithTime(1), 1.5, 1e-12);
    EXPECT_NEAR(function.valueWithTime(4), 3.0, 1e-12);  // past the end of the stretched curve

    const NXMediaTimeFunction steep({0.2, 0.8}, {0.4, 0.8}, {0.5, 2});
    // Here x is below 1 and shortens the curve: 0.25 / 0.5 = 0.5, where it is 0.725.
    EXPECT_NEAR(steep.valueWithTime(0.25), 2 * 0.725, 1e-12);
    const NXMediaTimeFunction unscaled({0.2, 0.8}, {0.4, 0.8});
    EXPECT_EQ(unscaled.XYValue(), (NXTimeScale{1, 1}));

    const auto typed = NXMediaTimeFunction::timeFunctionWithType(4);
    EXPECT_EQ(typed->funcType(), 4);
    EXPECT_EQ(typed->XYValue(), (NXTimeScale{1, 1}));
    // Through the base class the scaled curve is used.
    const NXTimeFunction& base = function;
    EXPECT_NEAR(base.valueWithTime(1), 1.5, 1e-12);
}
