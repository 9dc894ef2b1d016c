#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"

using platform::AffineTransform;
using platform::Point;
using platform::Rect;

namespace {

TEST(Rect, ContainsLowerEdgesButNotUpperEdges) {
    const Rect r(10, 20, 30, 40);  // x 10..40, y 20..60
    struct Case {
        Point p;
        bool inside;
    } cases[] = {
        {{10, 20}, true},                             // lower-left corner
        {{39.999, 59.999}, true}, {{40, 30}, false},  // right edge
        {{20, 60}, false},                            // top edge
        {{40, 60}, false},                            // upper-right corner
        {{9.999, 30}, false},     {{20, 19.999}, false}, {{25, 40}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(r.containsPoint(c.p), c.inside) << platform::toString(c.p);

    // Two rectangles sharing an edge never both claim a point on it.
    const Rect above(10, 60, 30, 10);
    EXPECT_FALSE(r.containsPoint({20, 60}));
    EXPECT_TRUE(above.containsPoint({20, 60}));
    // A negative extent counts as empty until it is standardized; empty covers nothing.
    EXPECT_FALSE(Rect(40, 60, -30, -40).containsPoint({10, 20}));
    EXPECT_TRUE(Rect(40, 60, -30, -40).standardized().containsPoint({10, 20}));
    EXPECT_FALSE(Rect(40, 60, -30, -40).standardized().containsPoint({40, 60}));
    EXPECT_FALSE(Rect(0, 0, 0, 10).containsPoint({0, 5}));
    EXPECT_FALSE(Rect(0, 0, NAN, 10).containsPoint({0, 5}));
}

TEST(Rect, FlipConvertsBetweenLowerLeftAndTopLeftSpaces) {
    // A space 100 high: a rectangle 10 high whose bottom sits at y 0 (lower-left) is at the
    // bottom of the y-down space, so its top there is at 90.
    struct Case {
        Rect lowerLeft;
        Rect topLeft;
    } cases[] = {
        {{0, 0, 20, 10}, {0, 90, 20, 10}},
        {{5, 90, 20, 10}, {5, 0, 20, 10}},
        {{0, 40, 50, 20}, {0, 40, 50, 20}},  // centred: the same either way
        {{3, 120, 4, 5}, {3, -25, 4, 5}},    // outside the space still converts
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::flipRect(c.lowerLeft, 100), c.topLeft) << platform::toString(c.lowerLeft);
        EXPECT_EQ(platform::flipRect(c.topLeft, 100), c.lowerLeft) << "converting back";
    }
    EXPECT_EQ(platform::flipPoint({7, 0}, 100), (Point{7, 100}));
    EXPECT_EQ(platform::flipPoint(platform::flipPoint({7, 33}, 100), 100), (Point{7, 33}));
    // A rectangle given with negative extents converts as its standardized form.
    EXPECT_EQ(platform::flipRect(Rect(20, 10, -20, -10), 100), (Rect{0, 90, 20, 10}));
}

TEST(Rect, ArithmeticHelpers) {
    const Rect r(10, 10, 20, 10);
    EXPECT_EQ(r.inset(2, 3), (Rect{12, 13, 16, 4}));
    EXPECT_EQ(r.inset(-1, -1), (Rect{9, 9, 22, 12}));
    EXPECT_TRUE(r.inset(11, 0).isEmpty());  // over-inset gives nothing, not a negative rectangle
    EXPECT_EQ(r.offset(5, -5), (Rect{15, 5, 20, 10}));
    EXPECT_EQ(r.unionWith({0, 0, 5, 5}), (Rect{0, 0, 30, 20}));
    EXPECT_EQ(r.unionWith({}), r);  // empty operands are ignored
    EXPECT_EQ(Rect().unionWith(r), r);
    EXPECT_EQ(r.intersection({20, 15, 100, 100}), (Rect{20, 15, 10, 5}));
    EXPECT_TRUE(r.intersection({30, 10, 5, 5}).isEmpty());  // touching edges do not overlap
    EXPECT_FALSE(r.intersects({30, 10, 5, 5}));
    EXPECT_EQ(Rect(0.5, 1.2, 10.2, 3.3).integral(), (Rect{0, 1, 11, 4}));
    EXPECT_EQ(Rect(-0.5, -0.5, 1, 1).integral(), (Rect{-1, -1, 2, 2}));
    EXPECT_TRUE(r.containsRect({10, 10, 20, 10}));
    EXPECT_FALSE(r.containsRect({10, 10, 20.5, 10}));
    EXPECT_EQ(platform::toString(Rect(1, 2.5, 3, 4)), "{{1, 2.5}, {3, 4}}");
}

TEST(AffineTransform, StepsApplyBeforeTheExistingMap) {
    // Scale first, then move: (1, 1) -> (2, 2) -> (12, 2).
    const AffineTransform t = AffineTransform().translate(10, 0).scale(2, 2);
    EXPECT_EQ(t.transformPoint({1, 1}), (Point{12, 2}));
    EXPECT_EQ(AffineTransform().scale(2, 2).translate(10, 0).transformPoint({1, 1}), (Point{22, 2}));
    EXPECT_EQ(t.append(AffineTransform::translation(0, 5)).transformPoint({1, 1}), (Point{12, 7}));

    // A quarter turn is exact, so rectangles stay rectangles.
    const AffineTransform quarter = AffineTransform::rotation(90);
    EXPECT_EQ(quarter.transformPoint({1, 0}), (Point{0, 1}));
    EXPECT_EQ(quarter.transformRect({0, 0, 10, 5}), (Rect{-5, 0, 5, 10}));

    const AffineTransform inverse = t.inverted();
    const Point back = inverse.transformPoint(t.transformPoint({3.5, -7}));
    EXPECT_NEAR(back.x, 3.5, 1e-12);
    EXPECT_NEAR(back.y, -7, 1e-12);
    // A singular map has no inverse and is given back unchanged rather than filled with NaN.
    const AffineTransform flat = AffineTransform::scaling(0, 1);
    EXPECT_FALSE(flat.isInvertible());
    EXPECT_EQ(flat.inverted(), flat);
}

}  // namespace
