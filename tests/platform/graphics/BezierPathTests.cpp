#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/BezierPath.h"

using platform::BezierPath;
using platform::Point;
using platform::Rect;
using platform::WindingRule;

namespace {

void expectRectNear(const Rect& actual, const Rect& expected, double tolerance = 0.01) {
    EXPECT_NEAR(actual.minX(), expected.minX(), tolerance) << platform::toString(actual);
    EXPECT_NEAR(actual.minY(), expected.minY(), tolerance) << platform::toString(actual);
    EXPECT_NEAR(actual.maxX(), expected.maxX(), tolerance) << platform::toString(actual);
    EXPECT_NEAR(actual.maxY(), expected.maxY(), tolerance) << platform::toString(actual);
}

TEST(BezierPath, WindingRuleDecidesWhetherANestedShapeIsAHole) {
    BezierPath ring = BezierPath::rect({0, 0, 100, 100});
    ring.appendRect({25, 25, 50, 50});  // same direction as the outer rectangle
    EXPECT_TRUE(ring.containsPoint({50, 50}));
    ring.setWindingRule(WindingRule::EvenOdd);
    EXPECT_FALSE(ring.containsPoint({50, 50}));
    EXPECT_TRUE(ring.containsPoint({10, 10}));
    EXPECT_FALSE(ring.containsPoint({150, 50}));
}

TEST(BezierPath, ShapesHaveTheExpectedOutline) {
    // Radii larger than half the rectangle are clamped, so the shape never folds over itself.
    const BezierPath pill = BezierPath::roundedRect({0, 0, 40, 10}, 8, 20);
    expectRectNear(pill.bounds(), {0, 0, 40, 10});
    EXPECT_FALSE(pill.containsPoint({0.5, 0.5}));  // the corner is cut away
    EXPECT_TRUE(pill.containsPoint({20, 5}));
    EXPECT_TRUE(pill.containsPoint({1, 5}));  // y radius clamped to 5: the side is reached

    const BezierPath oval = BezierPath::oval({10, 10, 20, 10});
    expectRectNear(oval.bounds(), {10, 10, 20, 10});
    EXPECT_FALSE(oval.containsPoint({11, 11}));

    // A counter-clockwise quarter arc from 0 to 90 degrees around (0, 0).
    BezierPath arc;
    arc.appendArc({0, 0}, 10, 0, 90);
    expectRectNear(arc.bounds(), {0, 0, 10, 10});
    EXPECT_NEAR(arc.currentPoint().x, 0, 1e-9);
    EXPECT_NEAR(arc.currentPoint().y, 10, 1e-9);
    // Clockwise from 0 to 90 goes the long way round: three quarters of the circle.
    BezierPath longWay;
    longWay.appendArc({0, 0}, 10, 0, 90, true);
    expectRectNear(longWay.bounds(), {-10, -10, 20, 20});

    // The rounded corner between two lines meets both lines at the radius' tangent points.
    BezierPath corner;
    corner.moveTo({0, 0});
    corner.appendArcFromPoint({10, 0}, {10, 10}, 4);
    EXPECT_EQ(corner.elements()[1].type, platform::PathElement::Type::LineTo);
    EXPECT_NEAR(corner.elements()[1].points[0].x, 6, 1e-9);
    EXPECT_NEAR(corner.currentPoint().x, 10, 1e-9);
    EXPECT_NEAR(corner.currentPoint().y, 4, 1e-9);
}

TEST(BezierPath, RecognisesRectanglesAndKeepsStrokeSettings) {
    Rect r;
    EXPECT_TRUE(BezierPath::rect({1, 2, 3, 4}).isRect(&r));
    EXPECT_EQ(r, (Rect{1, 2, 3, 4}));
    EXPECT_FALSE(BezierPath::oval({1, 2, 3, 4}).isRect());
    BezierPath skewed;
    skewed.moveTo({0, 0});
    skewed.lineTo({10, 0});
    skewed.lineTo({12, 10});
    skewed.lineTo({0, 10});
    skewed.closePath();
    EXPECT_FALSE(skewed.isRect());
    BezierPath twoRects = BezierPath::rect({0, 0, 1, 1});
    twoRects.appendRect({5, 5, 1, 1});
    EXPECT_FALSE(twoRects.isRect());

    BezierPath dashed = BezierPath::rect({0, 0, 10, 10});
    dashed.setLineDash({4, 2}, 1);
    EXPECT_EQ(dashed.lineDash(), (std::vector<double>{4, 2}));
    EXPECT_EQ(dashed.lineDashPhase(), 1);
    // Patterns that could not draw anything sensible become a solid line.
    dashed.setLineDash({0, 0});
    EXPECT_TRUE(dashed.lineDash().empty());
    dashed.setLineDash({3, -1});
    EXPECT_TRUE(dashed.lineDash().empty());

    EXPECT_EQ(BezierPath::rect({0, 0, 2, 1}).description(), "M 0 0 L 2 0 L 2 1 L 0 1 Z");
}

}  // namespace
