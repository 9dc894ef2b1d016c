// Layers changed inside an animation grouping: the model value at once, the drawn value over the
// grouping's duration on the virtual clock; the scrolling layer; Caps Lock in key events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cmath>

#include "KitTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/AnimationContext.h"
#include "platform/kit/KeyCodes.h"
#include "platform/kit/Layer.h"
#include "platform/kit/LayerView.h"
#include "platform/kit/ScrollLayer.h"

using namespace platform;

namespace {

// Runs `changes` in a grouping of `seconds` with a linear curve, so halfway is half the way.
void animate(double seconds, const std::function<void()>& changes, std::function<void()> completion = {}) {
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(seconds);
            context.setCurve(AnimationCurve::Linear);
            changes();
        },
        std::move(completion));
}

bool isRed(const Image& picture, Point p) {
    return picture.colorAtPoint(p).isClose(Color::redColor(), 0.05);
}

TEST(KitLayerAnimation, ModelValuesAtOnceAndPresentedValuesOverTheDuration) {
    VirtualClock clock;
    auto root = Layer::layer();
    auto layer = Layer::layer();
    root->addSublayer(layer);
    layer->setFrame(Rect(0, 0, 40, 20));
    const Transform3D turned = Transform3D::rotation(0.8, 0, 1, 0);
    int completions = 0;
    animate(
        1.0,
        [&] {
            layer->setFrame(Rect(100, 10, 80, 20));
            layer->setTransform(turned);
            layer->setZPosition(-5);
        },
        [&] { ++completions; });

    // Whatever reads the model right afterwards sees where the layer is going.
    EXPECT_EQ(layer->position(), Point(140, 20));
    EXPECT_EQ(layer->bounds(), Rect(0, 0, 80, 20));
    EXPECT_EQ(layer->transform(), turned);
    EXPECT_EQ(layer->zPosition(), -5);
    EXPECT_TRUE(layer->isAnimating());
    EXPECT_EQ(layer->presentedPosition(), Point(20, 10));

    clock.advance(0.51);
    EXPECT_NEAR(layer->presentedPosition().x, 80, 1e-9);  // halfway from 20 to 140
    EXPECT_NEAR(layer->presentedPosition().y, 15, 1e-9);
    EXPECT_NEAR(layer->presentedBounds().width(), 60, 1e-9);
    EXPECT_NEAR(layer->presentedZPosition(), -2.5, 1e-9);
    EXPECT_NEAR(layer->presentedTransform().m13, turned.m13 / 2, 1e-9);
    EXPECT_EQ(completions, 0);

    clock.advance(0.5);
    EXPECT_FALSE(layer->isAnimating());
    EXPECT_EQ(layer->presentedPosition(), layer->position());
    EXPECT_EQ(layer->presentedTransform(), turned);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(KitLayerAnimation, ChangesOutsideAGroupingOrWithoutDurationAreImmediate) {
    VirtualClock clock;
    auto layer = Layer::layer();
    layer->setPosition({5, 5});
    EXPECT_EQ(layer->presentedPosition(), Point(5, 5));
    animate(0, [&] { layer->setPosition({50, 50}); });
    EXPECT_FALSE(layer->isAnimating());
    EXPECT_EQ(layer->presentedPosition(), Point(50, 50));
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(KitLayerAnimation, ANewTargetStartsFromWhereTheLayerIsShown) {
    VirtualClock clock;
    auto layer = Layer::layer();
    animate(1.0, [&] { layer->setZPosition(100); });
    clock.advance(0.51);
    // The same target again leaves the running animation alone.
    animate(1.0, [&] { layer->setZPosition(100); });
    EXPECT_NEAR(layer->presentedZPosition(), 50, 1e-9);
    clock.advance(0.25);
    EXPECT_NEAR(layer->presentedZPosition(), 75, 1e-9);
    // Turned back mid-way: from 75 down to 0 over a new second.
    animate(1.0, [&] { layer->setZPosition(0); });
    EXPECT_NEAR(layer->presentedZPosition(), 75, 1e-9);
    clock.advance(0.51);
    EXPECT_NEAR(layer->presentedZPosition(), 37.5, 1e-9);
    // Set outside any grouping it jumps there.
    layer->setZPosition(-1);
    EXPECT_FALSE(layer->isAnimating());
    EXPECT_EQ(layer->presentedZPosition(), -1);
}

TEST(KitLayerAnimation, ALayerGoneMidAnimationLeavesNoStepBehind) {
    VirtualClock clock;
    auto layer = Layer::layer();
    animate(1.0, [&] { layer->setPosition({100, 0}); });
    layer.reset();
    clock.advance(2);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

// A red square in a scroll layer 100 x 50 at (10, 10) of a 200 x 100 view.
struct ScrolledSquare {
    std::shared_ptr<LayerView> view = std::make_shared<LayerView>(Rect(0, 0, 200, 100));
    std::shared_ptr<ScrollLayer> scroll = ScrollLayer::layer(ScrollLayerMode::Horizontally);
    std::shared_ptr<Layer> square = Layer::layer();
    ScrolledSquare() {
        scroll->setFrame(Rect(10, 10, 100, 50));
        square->setFrame(Rect(150, 0, 40, 40));
        square->setBackgroundColor(Color::redColor());
        scroll->addSublayer(square);
        view->layer()->addSublayer(scroll);
    }
    Image picture() { return view->renderLayers(); }
};

TEST(KitScrollLayer, ShiftsItsSublayersAlongItsAxisAndClipsThemToItsBounds) {
    ScrolledSquare s;
    EXPECT_FALSE(isRed(s.picture(), {170, 30}));  // outside the scroll layer: clipped
    s.scroll->scrollToPoint({120, 35});
    EXPECT_EQ(s.scroll->scrollOffset(), Point(120, 0));  // only sideways
    EXPECT_EQ(s.square->convertRectToRoot(s.square->bounds()), Rect(40, 10, 40, 40));
    const Image shown = s.picture();
    EXPECT_TRUE(isRed(shown, {60, 30}));
    EXPECT_FALSE(isRed(shown, {170, 30}));
    // Half of the square hangs over the right edge.
    s.scroll->scrollToPoint({70, 0});
    const Image cut = s.picture();
    EXPECT_TRUE(isRed(cut, {105, 30}));
    EXPECT_FALSE(isRed(cut, {115, 30}));
}

TEST(KitScrollLayer, AnimatedScrollIsDrawnWherePresented) {
    VirtualClock clock;
    ScrolledSquare s;
    animate(1.0, [&] { s.scroll->scrollToPoint({140, 0}); });
    EXPECT_EQ(s.scroll->scrollOffset(), Point(140, 0));
    EXPECT_EQ(s.scroll->presentedScrollOffset(), Point(0, 0));
    clock.advance(0.51);
    // Offset 70: the square's left edge at 10 + 150 - 70 = 90.
    EXPECT_NEAR(s.scroll->presentedScrollOffset().x, 70, 1e-9);
    const Image midway = s.picture();
    EXPECT_TRUE(isRed(midway, {95, 30}));
    EXPECT_FALSE(isRed(midway, {85, 30}));
    clock.advance(0.5);
    const Image done = s.picture();
    EXPECT_TRUE(isRed(done, {25, 30}));
    EXPECT_FALSE(isRed(done, {95, 30}));
}

TEST(KitEvents, CapsLockInAKeyEventCountsAsAlphaShift) {
    const auto window = kittest::showWindow(Rect(100, 100, 200, 100));
    auto view = std::make_shared<kittest::RecordingView>(Rect(0, 0, 200, 100));
    window->contentView()->addSubview(view);
    window->makeFirstResponder(view.get());
    kittest::pump();
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    // The keyboard state's Lock bit, as X and Wayland hand it over.
    for (quint32 native : {0x0u, 0x2u}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, 0, 0, native);
        QApplication::sendEvent(target, &press);
    }
    kittest::pump();
    ASSERT_EQ(view->events.size(), 2u);
    EXPECT_EQ(view->events[0].keyCode, KeyCode::RightArrow);
    EXPECT_EQ(view->events[0].modifierFlags & AlphaShiftKeyMask, 0u);
    EXPECT_NE(view->events[1].modifierFlags & AlphaShiftKeyMask, 0u);
    window->close();
}

}  // namespace
