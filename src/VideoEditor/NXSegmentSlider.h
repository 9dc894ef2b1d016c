// NXSegmentSlider: the slider under the editor's preview picture. A knob (the playhead) on a
// track shows the playback position; with trimming on, a highlighted range between two handles
// marks the trim start and end. The user drags the knob to seek, clicks the track to jump, drags
// a handle to move one end of the range, or holds Shift or Ctrl and drags inside the range to
// move all of it. Every press ends with one action at the release. Values set by others while
// the mouse is down wait for the release. Values count from 0: the range read back is two
// fractions of the track. Main thread only.
#pragma once

#include <memory>

#include "VideoEditor/NXImageCell.h"
#include "VideoEditor/NXLimitSegment.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Control.h"

class NXSegmentSlider : public platform::Control {
public:
    // The track's inset from each side and its height.
    static constexpr double kTrackInset = 14;
    static constexpr double kTrackHeight = 10;
    // The left handle is placed this far left of its value's position: its picture's width.
    static constexpr double kLeftHandleOffset = 10;

    enum MouseDownType { None = 0, TrackClick = 1, KnobDrag = 2, HandleDrag = 3, RangeMove = 4 };

    // NXSegmentSlider.cpp: the value, the range and the geometry
    explicit NXSegmentSlider(const platform::Rect& frame = {});

    void makeInit();
    void setFrame(const platform::Rect& frame) override;

    // --- value
    void setValue(float value);
    void setFloatValue(float value) { setValue(value); }
    void setDoubleValue(double value) override { setValue(static_cast<float>(value)); }
    void setIntValue(int value) override { setValue(static_cast<float>(value)); }
    void setIntegerValue(long value) { setValue(static_cast<float>(value)); }
    float value() const { return currentValue_; }
    double doubleValue() const override { return currentValue_; }
    void setPercentValue(float fraction);
    // Places the knob from the value and redraws.
    void updateCurrent();

    float maxValue() const { return maxValue_; }
    void setMaxValue(float value) { maxValue_ = value; }
    float minValue() const { return minValue_; }
    void setMinValue(float value) { minValue_ = value; }
    float minSegDistanceValue() const { return minSegDistanceValue_; }
    void setMinSegDistanceValue(float points) { minSegDistanceValue_ = points; }

    bool editable() const { return editable_; }
    void setEditable(bool editable);
    bool enableSegments() const { return enableSegments_; }
    // On: a new range over the whole track; off: no range.
    void setEnableSegments(bool enable);

    // --- range (no clamping, no least gap, no action)
    void setSegmentLeftValue(float value);
    void setSegmentRightValue(float value);
    void setSegmentLeftValue_RightValue(float left, float right);
    void setSegmentLeftProportionValue(float fraction);
    void setSegmentRightProportionValue(float fraction);
    void setSegmentLeftProportionValue_RightProportionValue(float left, float right);
    // The range as fractions of the track (x start, y end); (0, 1) without a range.
    platform::Point segmentValuePosition() const;
    void updateCursorTrackRect();
    void addNewLimitSegmentAtCurrentValue();
    void addNewLimitSegmentAtValue(float value);
    void addNewLimitSegmentInPosition(double x);
    void removeLimitSegment();

    // --- geometry
    const platform::Rect& progressRects() const { return NXSSFlag.progressRects_; }
    float valueToSliderPositionX() const;
    // A handle's x for a value: the right handle's, or the left one's (kLeftHandleOffset less).
    double valueToSegmentPosition(bool left, float value) const;
    float positionToSegementValue(double x) const;
    const NXImageCell& progressKnob() const { return *progressKnob_; }
    const NXLimitSegment* segmentsCell() const { return segmentsCell_.get(); }
    int mouseDownType() const { return NXSSFlag.mouseDownType; }

    // NXSegmentSlider+Mouse.cpp: clicks and drags on the knob, the handles and the range
    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void resetCursorRects() override;

    // NXSegmentSlider+Drawing.cpp: the track, the range and the knob
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    // NXSegmentSlider.cpp
    void computeTrack();
    // The value at x along the track, measured from 0; 0 on a track without width.
    float valueAtTrackX(double x) const;

    // NXSegmentSlider+Mouse.cpp
    void onMouseDragged(platform::Point p, std::uint32_t modifierFlags);
    void onMouseUp();
    // The new inner-edge x of a dragged handle, keeping the least gap and the track's ends.
    double checkPositionValueForOne(double x, bool isLeft) const;

    std::shared_ptr<NXImageCell> progressKnob_;
    platform::Image backgroundLeft, backgroundMid, backgroundRight;
    platform::Image segmentBackground;
    float maxValue_ = 100;
    float minValue_ = 0;
    float currentValue_ = 10;
    float minSegDistanceValue_ = 20;
    bool enableSegments_ = false;
    bool editable_ = true;
    std::unique_ptr<NXLimitSegment> segmentsCell_;
    std::shared_ptr<NXImageCell> segmentSide_;
    struct {
        int mouseDownType = None;
        bool mouseDown = false;
        bool mouseDrag = false;
        bool isRemaind = false;
        bool cursorPushed = false;
        platform::Rect progressRects_;
        float startOffset_ = 0;
        float markMoveStartX = 0;
        float markRemaindValue = 0;
    } NXSSFlag;
};
