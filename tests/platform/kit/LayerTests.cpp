#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/BitmapContext.h"
#include "platform/kit/Layer.h"
#include "platform/kit/LayerView.h"

using namespace platform;

namespace {

void expectNear(Point a, Point b, double tolerance = 1e-6) {
    EXPECT_NEAR(a.x, b.x, tolerance) << toString(a) << " vs " << toString(b);
    EXPECT_NEAR(a.y, b.y, tolerance) << toString(a) << " vs " << toString(b);
}

TEST(KitLayers, TransformsComposeInOrderAndProjectWithPerspective) {
    const auto quarter = Transform3D::rotation(std::numbers::pi / 2, 0, 0, 1);
    expectNear(*quarter.projectPoint({1, 0}), {0, 1});
    // Scale first, then move: (1, 1) -> (2, 2) -> (12, 2).
    const auto t = Transform3D::scale(2, 2, 1).concat(Transform3D::translation(10, 0, 0));
    expectNear(*t.projectPoint({1, 1}), {12, 2});
    // Lifted 100 toward an eye 420 away, a point appears 420 / 320 times farther from the axis.
    const auto lifted = Transform3D::translation(0, 0, 100).concat(Transform3D::perspective(420));
    expectNear(*lifted.projectPoint({32, 0}), {32 * 420.0 / 320.0, 0});
    // Behind the eye nothing is projected.
    EXPECT_FALSE(
        Transform3D::translation(0, 0, 500).concat(Transform3D::perspective(420)).projectPoint({0, 0}));
    EXPECT_TRUE(Transform3D::rotation(1, 0, 0, 0).isIdentity());
}

// A row of covers: a perspective container with a front item lifted toward the eye and a
// side item turned about the vertical axis.
struct Covers {
    std::shared_ptr<LayerView> view = std::make_shared<LayerView>(Rect(0, 0, 300, 100));
    std::shared_ptr<Layer> container = Layer::layer();
    std::shared_ptr<Layer> front = Layer::layer();
    std::shared_ptr<Layer> side = Layer::layer();
    Covers() {
        container->setFrame(Rect(0, 0, 300, 100));
        container->setSublayerTransform(Transform3D::perspective(420));
        view->layer()->addSublayer(container);
        for (auto& item : {front, side}) {
            item->setBounds(Rect(0, 0, 60, 40));
            container->addSublayer(item);
        }
        front->setPosition({150, 50});
        front->setZPosition(100);
        side->setPosition({100, 50});
        side->setTransform(Transform3D::rotation(0.79, 0, -1, 0));
    }
};

TEST(KitLayers, GeometryThroughPerspectiveAndHitTestingByDepth) {
    Covers c;
    const double grow = 420.0 / 320.0;
    const Rect front = c.front->convertRectToRoot(c.front->bounds());
    EXPECT_NEAR(front.width(), 60 * grow, 1e-6);
    EXPECT_NEAR(front.midX(), 150, 1e-6);
    EXPECT_NEAR(front.midY(), 50, 1e-6);
    EXPECT_EQ(c.front->frame(), Rect(120, 30, 60, 40));  // in the container, before its perspective

    // The side cover is foreshortened: one vertical edge nearer the eye (longer) than the other.
    const auto quad = *c.side->quadInRoot(c.side->bounds());
    const double leftEdge = quad[3].y - quad[0].y, rightEdge = quad[2].y - quad[1].y;
    EXPECT_GT(std::abs(leftEdge - rightEdge), 2);
    EXPECT_LT(c.side->convertRectToRoot(c.side->bounds()).width(), 60);

    // Where both cover the point, the one nearer the eye wins; a point maps back to the plane.
    EXPECT_EQ(c.view->layer()->hitTest({125, 50}), c.front.get());
    EXPECT_EQ(c.view->layer()->hitTest({90, 50}), c.side.get());
    EXPECT_EQ(c.view->layer()->hitTest({290, 95}), c.container.get());
    c.front->setHidden(true);
    EXPECT_EQ(c.view->layer()->hitTest({150, 50}), c.container.get());
    c.front->setHidden(false);
    const auto back = c.front->convertPointFromRoot({150 + 15 * grow, 50});
    ASSERT_TRUE(back.has_value());
    expectNear(*back, {45, 20});
}

TEST(KitLayers, DrawsPicturesUprightAndInDepthOrder) {
    Covers c;
    // Green on top, red below.
    const Image picture = Image::drawn({60, 40}, [](GraphicsContext& g) {
        g.fillRect(Rect(0, 20, 60, 20), Color::greenColor());
        g.fillRect(Rect(0, 0, 60, 20), Color::redColor());
    });
    c.front->setContents(picture);
    c.side->setBackgroundColor(Color::blueColor());
    const Image drawn = renderLayerTree(*c.view->layer(), {300, 100}, 1.0, false);
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(drawn.colorAtPoint({150, 65}).isClose(Color::greenColor(), 0.05));
    EXPECT_TRUE(drawn.colorAtPoint({150, 35}).isClose(Color::redColor(), 0.05));
    EXPECT_TRUE(drawn.colorAtPoint({95, 50}).isClose(Color::blueColor(), 0.05));
    // The front cover overlaps the side one and hides it there.
    EXPECT_TRUE(drawn.colorAtPoint({115, 40}).isClose(Color::redColor(), 0.05));
    EXPECT_EQ(drawn.colorAtPoint({5, 5}).alpha, 0);
    // The same tree under a flipped root keeps the picture upright.
    const Image flipped = renderLayerTree(*c.view->layer(), {300, 100}, 1.0, true);
    EXPECT_TRUE(flipped.colorAtPoint({150, 65}).isClose(Color::greenColor(), 0.05));
}

}  // namespace
