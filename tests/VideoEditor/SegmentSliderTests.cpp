/*
 * Checks how NXSegmentSlider turns places on its track into a value from 0 to 100 and an optional
 * range given as two fractions, and when it sends its action. Tests of plain state call the
 * setters of a bare slider; tests of the mouse use HostedSlider, which puts one in a shown window,
 * sends Qt mouse events and records the values sent. In it a position x is the fraction (x - 14) /
 * 200, so x 114 is half way. Steps within a test build on one another: a second drag starts where
 * the first left the handles.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "ControlsTestSupport.h"
#include "VideoEditor/NXSegmentSlider.h"

using namespace platform;
using controlstest::ActionCounter;

namespace {

// A slider 228 points wide (a 200-point track from x 14 to 214) and 31 high, at (10, 10) of its
// window. Points given to the helpers are in the slider's own coordinates.
struct HostedSlider {
    std::shared_ptr<Window> window = controlstest::showWindow({260, 60});
    std::shared_ptr<NXSegmentSlider> slider = std::make_shared<NXSegmentSlider>(Rect(10, 10, 228, 31));
    std::shared_ptr<ActionCounter> target = std::make_shared<ActionCounter>();
    // The value read from the slider at the moment of the action, which tells a value set before
    // the action from one set after it.
    std::vector<float> sent;
    HostedSlider() {
        window->contentView()->addSubview(slider);
        slider->setAction(target, [this](Control* sender) {
            target->fired(sender);
            sent.push_back(static_cast<NXSegmentSlider*>(sender)->value());
        });
        kittest::pump();
    }
    static Point base(Point p) { return {p.x + 10, p.y + 10}; }
    void press(Point p, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mousePress(kittest::qtWindow(*window), Qt::LeftButton, modifiers,
                          kittest::qtPoint(*window, base(p)));
        kittest::pump();
    }
    void move(Point p, Qt::KeyboardModifiers modifiers = {}) {
        // The general mouseEvent is used since QTest::mouseMove takes no modifiers, and the held
        // Shift or Ctrl has to come with the move itself.
        QTest::mouseEvent(QTest::MouseMove, kittest::qtWindow(*window), Qt::NoButton, modifiers,
                          kittest::qtPoint(*window, base(p)));
        kittest::pump();
    }
    void release(Point p) { kittest::release(*window, base(p)); }
    Point range() const { return slider->segmentValuePosition(); }
    Point knobCentre() const {
        const Rect k = slider->progressKnob().frame();
        return {k.midX(), k.midY()};
    }
};

// The centre of a handle's frame.
Point handleCentre(const NXSegmentSlider& slider, bool left) {
    // Both handles belong to the segments cell, which is null while segments are off, so
    // setEnableSegments(true) has to come first.
    const auto& cell = left ? slider.segmentsCell()->leftOne() : slider.segmentsCell()->rightOne();
    return {cell->frame().midX(), cell->frame().midY()};
}

// As a fraction this is 2 points of the 200-point track; values run to 100, so the tests multiply
// it by 100 and allow 1.
constexpr double kPointer = 0.01;  // the pointer lands on a pixel's centre

}  // namespace

TEST(SegmentSlider, ARangeSpansTheWholeTrackAndReadsBackAsFractions) {
    NXSegmentSlider slider(Rect(0, 0, 228, 31));
    EXPECT_EQ(slider.value(), 10);
    EXPECT_EQ(slider.progressRects(), Rect(14, 10, 200, 10));
    EXPECT_EQ(slider.segmentValuePosition(), Point(0, 1));  // no range
    slider.setValue(40);
    slider.setEnableSegments(true);
    EXPECT_EQ(slider.segmentValuePosition(), Point(0, 1));

    slider.setSegmentLeftProportionValue_RightProportionValue(0.25f, 0.75f);
    EXPECT_NEAR(slider.segmentValuePosition().x, 0.25, 1e-6);
    EXPECT_NEAR(slider.segmentValuePosition().y, 0.75, 1e-6);
    slider.setSegmentLeftProportionValue(1e-7f);
    EXPECT_EQ(slider.segmentValuePosition().x, 0);  // a hair above 0 reads as 0
    // The programmatic setters hold nothing back: handles may cross or leave the track.
    slider.setSegmentLeftValue_RightValue(150, 20);
    // 150 and 20 are on the value's scale of 0 to 100, so they read back as 1.5 and 0.2: the left
    // end lies beyond both the right one and the track.
    EXPECT_NEAR(slider.segmentValuePosition().x, 1.5, 1e-6);
    EXPECT_NEAR(slider.segmentValuePosition().y, 0.2, 1e-6);

    slider.setEnableSegments(false);
    EXPECT_EQ(slider.segmentsCell(), nullptr);
    slider.setEnableSegments(true);
    EXPECT_EQ(slider.segmentValuePosition(), Point(0, 1));

    // A new width moves the track; the handles stay until placed again.
    slider.setFrame(Rect(0, 0, 428, 31));
    EXPECT_EQ(slider.progressRects(), Rect(14, 10, 400, 10));
    // The right inner edge is still at x 214, and (214 - 14) / 400 is 0.5: handles are kept in
    // points, not as fractions.
    EXPECT_NEAR(slider.segmentValuePosition().y, 0.5, 1e-6);
}

TEST(SegmentSlider, DraggingTheKnobSeeksAndActsOnceAtTheRelease) {
    HostedSlider h;
    h.press(h.knobCentre());
    EXPECT_EQ(h.slider->mouseDownType(), NXSegmentSlider::KnobDrag);
    h.move({114, 20});
    EXPECT_NEAR(h.slider->value(), 50, 100 * kPointer);
    h.move({400, 20});  // held at the track's end
    EXPECT_NEAR(h.slider->value(), 100, 100 * kPointer);
    EXPECT_TRUE(h.sent.empty());
    h.release({400, 20});
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_NEAR(h.sent[0], 100, 100 * kPointer);
    EXPECT_EQ(h.slider->mouseDownType(), NXSegmentSlider::None);
}

TEST(SegmentSlider, TrackClicksJumpThereAndStayInsideTheRange) {
    struct Case {
        double x;
        float value;
    } cases[] = {{114, 50}, {164, 75}, {4, 0}, {224, 100}};  // the last two in the margins
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        HostedSlider h;
        kittest::click(*h.window, HostedSlider::base({c.x, 15}));
        EXPECT_NEAR(h.slider->value(), c.value, 100 * kPointer);
        // One action at the click and one at the release.
        ASSERT_EQ(h.sent.size(), 2u);
        EXPECT_NEAR(h.sent[0], c.value, 100 * kPointer);
    }
}

TEST(SegmentSlider, AHandleKeepsTheLeastGapAndNeverCrossesTheOther) {
    HostedSlider h;
    h.slider->setValue(0);
    h.slider->setEnableSegments(true);
    h.slider->setSegmentRightProportionValue(0.5f);  // right inner edge at x 114
    h.press(handleCentre(*h.slider, true));
    EXPECT_EQ(h.slider->mouseDownType(), NXSegmentSlider::HandleDrag);
    // Gripped at its centre, 5 points outside its inner edge, the handle still brings that edge to
    // the mouse: (60 - 14) / 200 is 0.23.
    h.move({60, 5});
    EXPECT_NEAR(h.range().x, 0.23, kPointer);
    // The mouse is at 0.45, where the gap would be 10 points; the edge stops at 114 - 20 = 94,
    // which is 0.40. Handle and knob part here, since the knob has no such gap to keep.
    h.move({104, 5});
    EXPECT_NEAR(h.range().x, 0.40, kPointer);            // 20 points before the right handle
    EXPECT_NEAR(h.slider->value(), 45, 100 * kPointer);  // the knob follows the mouse
    h.move({130, 5});                                    // past the right handle: ignored
    EXPECT_NEAR(h.range().x, 0.40, kPointer);
    EXPECT_NEAR(h.slider->value(), 45, 100 * kPointer);
    h.release({130, 5});
    EXPECT_EQ(h.sent.size(), 1u);

    // The right handle stops 20 points after the left one and at the track's end.
    h.press(handleCentre(*h.slider, false));
    // The left edge stayed at x 94, so the least the right one may reach is 114, where it already
    // is: 0.50.
    h.move({90, 5});
    EXPECT_NEAR(h.range().y, 0.50, kPointer);
    h.move({300, 5});
    EXPECT_NEAR(h.range().y, 1.0, kPointer);
    h.release({300, 5});
    EXPECT_EQ(h.sent.size(), 2u);
}

TEST(SegmentSlider, ShiftOrCtrlDragsTheWholeRangeWhileHeld) {
    for (auto modifier : {Qt::ShiftModifier, Qt::ControlModifier}) {
        HostedSlider h;
        h.slider->setValue(50);
        h.slider->setEnableSegments(true);
        h.slider->setSegmentLeftProportionValue_RightProportionValue(0.25f, 0.75f);
        h.press({80, 5}, modifier);
        EXPECT_EQ(h.slider->mouseDownType(), NXSegmentSlider::RangeMove);
        // 20 points are a tenth of the track, so both ends gain 0.1 and the value gains 10, while
        // the range keeps its length of 0.5.
        h.move({100, 5}, modifier);
        EXPECT_NEAR(h.range().x, 0.35, kPointer);
        EXPECT_NEAR(h.range().y, 0.85, kPointer);
        EXPECT_NEAR(h.slider->value(), 60, 100 * kPointer);  // the playhead travels along
        // Another 40 points would put the right end at 1.05. The move is dropped whole, not
        // shortened to what still fits.
        h.move({140, 5}, modifier);  // the right inner edge would reach the track's end
        EXPECT_NEAR(h.range().y, 0.85, kPointer);
        h.move({90, 5});  // modifier released: the range stays
        EXPECT_NEAR(h.range().x, 0.35, kPointer);
        h.release({90, 5});
        EXPECT_EQ(h.sent.size(), 1u);
    }
}

// The range covers x 64 to 164, so a press at 40 is outside it, as is the left handle's centre at
// 59. The move of 30 points ends inside the range and still must not drag anything. The value 90,
// itself outside 25 to 75, stays too.
TEST(SegmentSlider, ClicksOutsideTheRangeMoveNothingButStillEndWithOneAction) {
    struct Case {
        const char* name;
        bool editable;
        Qt::KeyboardModifiers modifiers;
        bool onHandle;
    } cases[] = {{"shift outside", true, Qt::ShiftModifier, false},
                 {"plain outside", true, {}, false},
                 {"handle of a fixed range", false, {}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostedSlider h;
        h.slider->setValue(90);
        h.slider->setEnableSegments(true);
        h.slider->setSegmentLeftProportionValue_RightProportionValue(0.25f, 0.75f);
        h.slider->setEditable(c.editable);
        const Point at = c.onHandle ? handleCentre(*h.slider, true) : Point{40, 15};
        h.press(at, c.modifiers);
        h.move({at.x + 30, at.y}, c.modifiers);
        h.release({at.x + 30, at.y});
        EXPECT_EQ(h.slider->value(), 90);
        EXPECT_NEAR(h.range().x, 0.25, 1e-6);
        EXPECT_NEAR(h.range().y, 0.75, 1e-6);
        EXPECT_EQ(h.sent, std::vector<float>{90});
    }
}

TEST(SegmentSlider, AValueSetDuringAPressWaitsForTheRelease) {
    HostedSlider h;
    h.press(h.knobCentre());
    const Rect knobBefore = h.slider->progressKnob().frame();
    // While the mouse is down the setter neither changes the value nor moves the knob; the 70 is
    // kept back until the release.
    h.slider->setValue(70);
    EXPECT_EQ(h.slider->value(), 10);
    EXPECT_EQ(h.slider->progressKnob().frame(), knobBefore);
    h.release(h.knobCentre());
    EXPECT_EQ(h.slider->value(), 70);
    EXPECT_EQ(h.sent, std::vector<float>{70});  // replaced before the action
}

TEST(SegmentSlider, DrawsTheRangeAlwaysAndTheHandlesOnlyWhenEditable) {
    NXSegmentSlider slider(Rect(0, 0, 228, 31));
    slider.setEnableSegments(true);
    slider.setSegmentLeftProportionValue_RightProportionValue(0.25f, 0.75f);
    auto imageRects = [&] {
        std::vector<Rect> rects;
        for (const auto& r : controlstest::record(slider)->records(DrawingRecord::Kind::Image))
            rects.push_back(r.rect);
        return rects;
    };
    const auto editable = imageRects();
    // Track (three parts), range, two handles, knob, in that order.
    ASSERT_EQ(editable.size(), 7u);
    // The range starts at 14 + 0.25 * 200 = 64 and is 100 wide; the 10-point handles sit outside
    // it, one ending at 64 and the other starting at 164.
    EXPECT_EQ(editable[3], Rect(64, 10, 100, 10));
    EXPECT_EQ(editable[4], Rect(54, 0, 10, 24));
    EXPECT_EQ(editable[5], Rect(164, 0, 10, 24));
    slider.setEditable(false);
    const auto fixed = imageRects();
    ASSERT_EQ(fixed.size(), 5u);
    EXPECT_EQ(fixed[3], Rect(64, 10, 100, 10));

    slider.resetCursorRects();
    ASSERT_EQ(slider.cursorRects().size(), 3u);
    for (const auto& r : slider.cursorRects()) EXPECT_EQ(r.cursor, Cursor::openHandCursor());
    EXPECT_EQ(slider.cursorRects()[1].rect, Rect(54, 0, 10, 24));
}
