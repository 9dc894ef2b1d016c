/*
 * Checks the slider, the scroller and two image-stretching views, largely by drawing them into a
 * recorder and reading back the shapes. The slider's mouse behaviour is tested in a host window
 * with simulated presses, moves and releases. During a drag the slider reports the pointer's
 * value, and the release stores it and sends the action. Where the mouse sets a value the checks
 * allow 0.3, because half a point on a 200-point slider is worth 0.25.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "controls/DNMidStretchImageView.h"
#include "controls/DNStretchImageView.h"
#include "controls/NXScroller.h"
#include "controls/NXSlider.h"
#include "platform/kit/ScrollView.h"

using namespace platform;
using controlstest::ActionCounter;

namespace {

// The knob is the one filled circle drawn after the clip ends.
Rect knobOf(NXSlider& slider) {
    // Drawing order finds the knob: it must stay the last thing filled, or the checks of its place
    // would read another shape.
    auto drawn = controlstest::record(slider);
    const auto fills = drawn->records(DrawingRecord::Kind::Fill);
    return fills.back().rect;
}

// Puts the slider at x = 0 in the window, so a window x is also a slider x, and y = 50 is its
// middle.
struct Hosted {
    std::shared_ptr<Window> window = controlstest::showWindow({300, 100});
    std::shared_ptr<NXSlider> slider = std::make_shared<NXSlider>(Rect(0, 40, 200, 20));
    std::shared_ptr<ActionCounter> target = std::make_shared<ActionCounter>();
    Hosted() {
        window->contentView()->addSubview(slider);
        slider->setTarget(target, &ActionCounter::fired);
        kittest::pump();
    }
};

TEST(Slider, StartsAtFiftyOfAHundredWithTheKnobInTheMiddle) {
    NXSlider slider(Rect(0, 0, 200, 20));
    EXPECT_EQ(slider.doubleValue(), 50);
    EXPECT_EQ(slider.minValue(), 0);
    EXPECT_EQ(slider.maxValue(), 100);
    EXPECT_TRUE(slider.isTrackingContinus());
    EXPECT_EQ(knobOf(slider).midX(), 100);
    slider.sizeToFit();
    EXPECT_EQ(slider.frame(), Rect(0, 0, 100, 15));
}

TEST(Slider, TheKnobStaysHalfAKnobFromEachEnd) {
    struct Case {
        double value, max;
        double knobX;
    };
    // h = 20, w = 200: the knob's rectangle starts at p - 9, p within [10, 190].
    for (const Case c : {Case{150, 100, 181}, Case{-5, 100, 1}, Case{25, 100, 41}, Case{7, 0, 1}}) {
        NXSlider slider(Rect(0, 0, 200, 20));
        slider.setMaxValue(c.max);
        slider.setValue(c.value);
        EXPECT_EQ(slider.doubleValue(), c.value);  // stored as given
        // 150 gives p = 300, held at 190, so x = 181; 25 gives p = 50, so x = 41. A maximum of 0
        // cannot be divided by and puts the knob at the left end.
        EXPECT_EQ(knobOf(slider).minX(), c.knobX);
    }
}

TEST(Slider, AContinuousDragActsOnEveryTenthEventAndAtTheRelease) {
    for (bool continuous : {true, false}) {
        SCOPED_TRACE(continuous);
        Hosted h;
        h.slider->setContinus(continuous);
        kittest::press(*h.window, {20, 50});
        EXPECT_TRUE(h.slider->isTrackingMouse());
        // The press alone starts tracking but leaves the value at 50; the pointer counts from the
        // first move on.
        EXPECT_EQ(h.slider->doubleValue(), 50);
        std::vector<int> counts;
        for (int i = 1; i <= 25; ++i) {
            // The moves run from x = 24 to x = 120. In a continuous drag the 10th and 20th send
            // the action and the last five do not.
            controlstest::moveHeld(*h.window, {20.0 + 4 * i, 50});
            counts.push_back(h.target->count);
        }
        EXPECT_NEAR(h.slider->doubleValue(), 60, 0.3);  // x = 120 of 200 (the pointer is at a pixel's centre)
        kittest::release(*h.window, {150, 50});
        EXPECT_FALSE(h.slider->isTrackingMouse());
        EXPECT_NEAR(h.slider->doubleValue(), 75, 0.3);
        if (continuous) {
            EXPECT_EQ(counts[8], 0);
            EXPECT_EQ(counts[9], 1);
            EXPECT_EQ(counts[19], 2);
            EXPECT_EQ(h.target->count, 3);
        } else {
            EXPECT_EQ(counts.back(), 0);
            EXPECT_EQ(h.target->count, 1);
        }
        EXPECT_EQ(h.target->lastSender, h.slider.get());
    }
}

TEST(Slider, AValueSetDuringADragIsLostAtTheRelease) {
    Hosted h;
    kittest::press(*h.window, {20, 50});
    controlstest::moveHeld(*h.window, {40, 50});
    // While the mouse is held, doubleValue reports the pointer, x = 40 of 200 or 20, and the
    // release then writes that over the 90.
    h.slider->setValue(90);
    EXPECT_NEAR(h.slider->doubleValue(), 20, 0.3);
    kittest::release(*h.window, {40, 50});
    EXPECT_NEAR(h.slider->doubleValue(), 20, 0.3);
    // A simple click sets the value at the point and acts once.
    h.target->count = 0;
    kittest::click(*h.window, {100, 50});
    EXPECT_NEAR(h.slider->doubleValue(), 50, 0.3);
    EXPECT_EQ(h.target->count, 1);
}

TEST(Slider, DisabledItIgnoresTheMouseButLooksTheSame) {
    Hosted h;
    const auto before = controlstest::record(*h.slider)->transcript();
    h.slider->setEnabled(false);
    EXPECT_EQ(controlstest::record(*h.slider)->transcript(), before);
    controlstest::drag(*h.window, {20, 50}, {{150, 50}});
    EXPECT_EQ(h.slider->doubleValue(), 50);
    EXPECT_EQ(h.target->count, 0);

    NXSlider loose(Rect(0, 0, 100, 15));
    loose.displayIfNeeded();
    // Clearing the flag first means that a redraw asked for by setEnabled would show in the last
    // check.
    loose.setNeedsDisplay(false);
    loose.setEnabled(false);
    EXPECT_FALSE(loose.isEnabled());
    EXPECT_FALSE(loose.needsDisplay());
}

TEST(Slider, AnEmptyRangeOrWidthLeavesTheValueAlone) {
    Hosted h;
    h.slider->setMaxValue(0);  // a video of no length
    h.slider->setValue(0);
    controlstest::drag(*h.window, {20, 50}, {{120, 50}});
    EXPECT_EQ(h.slider->doubleValue(), 0);
    // One move is fewer than ten, so this single action is the release's. It is sent even though
    // there is no range to choose from.
    EXPECT_EQ(h.target->count, 1);
    EXPECT_EQ(knobOf(*h.slider).minX(), 1);

    h.slider->setMaxValue(100);
    h.slider->setValue(30);
    h.slider->setFrameSize({0, 20});
    // The events go straight to the slider because a view of no width has no point to click. With
    // no width to divide by, the value must stay at 30.
    h.slider->mouseDown(Event::mouseEvent(EventType::LeftMouseDown, {0, 50}, 0, 0, h.window.get(), 1));
    h.slider->mouseUp(Event::mouseEvent(EventType::LeftMouseUp, {0, 50}, 0, 0, h.window.get(), 1));
    EXPECT_EQ(h.slider->doubleValue(), 30);
}

TEST(Scroller, ShowsItsKnobOnlyWhenThereIsSomethingToScroll) {
    auto window = controlstest::showWindow({200, 200});
    auto scrollView = std::make_shared<ScrollView>(Rect(0, 0, 200, 200));
    auto scroller = std::make_shared<NXScroller>(Rect(0, 0, 15, 200));
    scrollView->setVerticalScroller(scroller);
    auto document = std::make_shared<View>(Rect(0, 0, 185, 150));
    scrollView->setDocumentView(document);
    window->contentView()->addSubview(scrollView);
    kittest::pump();

    auto drawn = controlstest::record(*scroller);
    // A document of 150 in a view of 200 has nothing to scroll; the proportion turns negative and
    // just the track is filled.
    EXPECT_LT(scroller->knobProportion(), 0);
    ASSERT_EQ(drawn->records(DrawingRecord::Kind::Fill).size(), 1u);
    EXPECT_TRUE(drawn->records()[0].color.isClose(NXScroller::trackColor()));

    document->setFrameSize({185, 800});
    kittest::pump();
    EXPECT_GT(scroller->knobProportion(), 0);
    drawn = controlstest::record(*scroller);
    const auto fills = drawn->records(DrawingRecord::Kind::Fill);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_TRUE(fills[1].color.isClose(NXScroller::knobColor()));
    EXPECT_FALSE(fills[1].isRectangle);  // rounded
}

TEST(StretchImageViews, TileAcrossAndKeepTheEndsUnscaled) {
    const Image tile =
        Image::drawn({100, 20}, [](GraphicsContext& c) { c.fillRect(Rect(0, 0, 100, 20), Color::gray()); });
    DNStretchImageView tiled(Rect(0, 0, 250, 30));
    EXPECT_TRUE(controlstest::record(tiled)->records().empty());
    tiled.setImage(tile);
    std::vector<Rect> placed;
    for (const auto& r : controlstest::record(tiled)->records(DrawingRecord::Kind::Image))
        placed.push_back(r.rect);
    // Tiles keep their own 100 by 20. The third starts at 200 and runs 50 past the view's edge
    // rather than being squeezed.
    EXPECT_EQ(placed, (std::vector<Rect>{{0, 0, 100, 20}, {100, 0, 100, 20}, {200, 0, 100, 20}}));

    const Image bar =
        Image::drawn({200, 20}, [](GraphicsContext& c) { c.fillRect(Rect(0, 0, 200, 20), Color::gray()); });
    for (double width : {130.0, 300.0, 900.0}) {
        DNMidStretchImageView three(Rect(0, 0, width, 40));
        three.setImage(bar);
        const auto images = controlstest::record(three)->records(DrawingRecord::Kind::Image);
        ASSERT_EQ(images.size(), 3u);
        EXPECT_EQ(images[0].rect, Rect(0, 0, 60, 40));
        EXPECT_EQ(images[0].sourceRect, Rect(0, 0, 60, 20));
        // The end pieces keep their 60-point widths and the middle 80 of the source takes the
        // rest: 10 points at a width of 130, 780 at 900. Heights do stretch, from 20 to 40.
        EXPECT_EQ(images[1].rect, Rect(60, 0, width - 120, 40));
        EXPECT_EQ(images[1].sourceRect, Rect(60, 0, 80, 20));
        EXPECT_EQ(images[2].rect, Rect(width - 60, 0, 60, 40));
        EXPECT_EQ(images[2].sourceRect, Rect(140, 0, 60, 20));
    }
}

}  // namespace
