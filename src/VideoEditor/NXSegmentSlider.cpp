/*
 * Keeps the slider's value and trim range and converts between values and x positions on the
 * track. computeTrack derives the track from the bounds, and the conversions read it, so it has to
 * run before them. The value is stored as a number, while the range lives only in the frames of
 * its two handles: the setters move those frames, and segmentValuePosition reads fractions back
 * from them. Changes to the value end in updateCurrent, which places the knob and asks for a
 * redraw.
 */
#include "VideoEditor/NXSegmentSlider.h"

#include <algorithm>

#include "controls/BundleImage.h"
#include "platform/kit/Window.h"

using platform::Point;
using platform::Rect;

namespace {
// A range start this close to 0 reads back as exactly 0.
constexpr float kLeftFractionEpsilon = 1e-6f;
// The knob sits this far below the slider's top edge.
constexpr double kKnobDrop = 21;
}  // namespace

NXSegmentSlider::NXSegmentSlider(const Rect& frame) : Control(frame) {
    makeInit();
}

void NXSegmentSlider::makeInit() {
    auto load = [](platform::Image& image, const char* name) {
        // Pictures already loaded are kept, so calling makeInit again only resets the values, the
        // track and the knob.
        if (!image.isValid()) image = controls::bundleImageNamed(name);
    };
    load(backgroundLeft, "editVideoSliderBackgroundLeft.png");
    load(backgroundMid, "editVideoSliderBackgroundMid.png");
    load(backgroundRight, "editVideoSliderBackgroundRight.png");
    load(segmentBackground, "editVideoSegment.png");
    // Has to precede updateCurrent below, which places the knob from the track's width.
    computeTrack();
    maxValue_ = 100;
    minValue_ = 0;
    currentValue_ = 10;
    minSegDistanceValue_ = 20;
    editable_ = true;
    progressKnob_ = std::make_shared<NXImageCell>(controls::bundleImageNamed("editVideoSliderDragMain.png"),
                                                  NXImageCell::kKnobTag);
    updateCurrent();
}

void NXSegmentSlider::computeTrack() {
    const Rect b = bounds();
    // A slider 428 wide gets a track 400 wide, from x 14 to 414.
    NXSSFlag.progressRects_ =
        Rect(kTrackInset, b.origin.y + 10, b.size.width - 2 * kTrackInset, kTrackHeight);
    NXSSFlag.startOffset_ = static_cast<float>(kTrackInset);
}

void NXSegmentSlider::setFrame(const Rect& frame) {
    // The base class goes first because computeTrack reads the bounds that follow from the new
    // frame.
    Control::setFrame(frame);
    computeTrack();
}

// --- value

void NXSegmentSlider::setValue(float value) {
    // During a press the user's drag owns the value. Only the latest parked value survives, and
    // onMouseUp applies it.
    if (NXSSFlag.mouseDown) {
        NXSSFlag.markRemaindValue = value;
        NXSSFlag.isRemaind = true;
        return;
    }
    currentValue_ = value;
    updateCurrent();
}

void NXSegmentSlider::setPercentValue(float fraction) {
    setValue((maxValue_ - minValue_) * fraction);
}

float NXSegmentSlider::valueToSliderPositionX() const {
    const float range = maxValue_ - minValue_;
    // An empty value range puts the knob at the start instead of dividing by zero, and the clamp
    // keeps it on the track even when the stored value lies outside the limits.
    float f = range != 0 ? (currentValue_ - minValue_) / range : 0;
    f = std::clamp(f, 0.0f, 1.0f);
    const double track = NXSSFlag.progressRects_.size.width;
    // This is the knob's left edge, not its centre. On a track 400 wide it runs from 11 at
    // fraction 0 to 406 at fraction 1, with 208.5 halfway.
    return static_cast<float>(kTrackInset + (track - 5) * f - 8 + 5);
}

void NXSegmentSlider::updateCurrent() {
    if (progressKnob_) {
        progressKnob_->setPosition(Point{valueToSliderPositionX(), bounds().size.height - kKnobDrop});
    }
    setNeedsDisplay(true);
}

// Linear and unclamped, so callers limit x themselves; onMouseDragged also relies on this to
// convert distances. With values 0 to 100 on a track 400 wide, x 114 gives 25.
float NXSegmentSlider::valueAtTrackX(double x) const {
    const double track = NXSSFlag.progressRects_.size.width;
    if (track <= 0) return 0;
    return static_cast<float>((maxValue_ - minValue_) * (x - kTrackInset) / track);
}

float NXSegmentSlider::positionToSegementValue(double x) const {
    return valueAtTrackX(x);
}

// The inverse of valueAtTrackX, apart from the left handle's offset. Value 25 on a track 400 wide
// gives 114 for the right handle and 104 for the left. The offset must equal the left picture's
// width, or innerLeft() would no longer return the value's position.
double NXSegmentSlider::valueToSegmentPosition(bool left, float value) const {
    const float range = maxValue_ - minValue_;
    const double p = (range != 0 ? value / range : 0) * NXSSFlag.progressRects_.size.width + kTrackInset;
    return left ? p - kLeftHandleOffset : p;
}

// --- appearance

void NXSegmentSlider::setEditable(bool editable) {
    if (editable == editable_) return;
    editable_ = editable;
    setNeedsDisplay(true);
}

void NXSegmentSlider::setEnableSegments(bool enable) {
    if (enable) {
        // Enabling again discards the present range, so the new one starts at full width.
        removeLimitSegment();
        addNewLimitSegmentAtCurrentValue();
    } else {
        removeLimitSegment();
    }
    enableSegments_ = enable;
    updateCursorTrackRect();
    setNeedsDisplay(true);
}

void NXSegmentSlider::updateCursorTrackRect() {
    // The window then has resetCursorRects run again; a slider outside a window has nothing to
    // refresh.
    if (window()) window()->invalidateCursorRectsForView(this);
}

// --- range

void NXSegmentSlider::setSegmentLeftValue(float value) {
    if (segmentsCell_) segmentsCell_->leftOne()->setXPosition(valueToSegmentPosition(true, value));
    setNeedsDisplay(true);
}

void NXSegmentSlider::setSegmentRightValue(float value) {
    if (segmentsCell_) segmentsCell_->rightOne()->setXPosition(valueToSegmentPosition(false, value));
    setNeedsDisplay(true);
}

void NXSegmentSlider::setSegmentLeftValue_RightValue(float left, float right) {
    setSegmentLeftValue(left);
    setSegmentRightValue(right);
}

void NXSegmentSlider::setSegmentLeftProportionValue(float fraction) {
    setSegmentLeftValue((maxValue_ - minValue_) * fraction);
}

void NXSegmentSlider::setSegmentRightProportionValue(float fraction) {
    setSegmentRightValue((maxValue_ - minValue_) * fraction);
}

void NXSegmentSlider::setSegmentLeftProportionValue_RightProportionValue(float left, float right) {
    setSegmentLeftProportionValue(left);
    setSegmentRightProportionValue(right);
}

Point NXSegmentSlider::segmentValuePosition() const {
    const double track = NXSSFlag.progressRects_.size.width;
    // Also covers a track without width, which would otherwise be divided by.
    if (!segmentsCell_ || track <= 0) return {0, 1};
    float start = static_cast<float>((segmentsCell_->innerLeft() - kTrackInset) / track);
    // Positions that went through float values may miss the track's start by a rounding error;
    // this also turns a negative start into 0. The end is returned as computed.
    if (start <= kLeftFractionEpsilon) start = 0;
    const float end = static_cast<float>((segmentsCell_->rightOne()->frame().origin.x - kTrackInset) / track);
    return {start, end};
}

void NXSegmentSlider::addNewLimitSegmentAtCurrentValue() {
    addNewLimitSegmentAtValue(currentValue_);
}

void NXSegmentSlider::addNewLimitSegmentAtValue(float value) {
    // Only the playhead takes this value; the range does not depend on it.
    currentValue_ = value;
    addNewLimitSegmentInPosition(valueToSliderPositionX());
}

void NXSegmentSlider::addNewLimitSegmentInPosition(double) {
    // A new range always spans the whole track, wherever it was asked for.
    auto left = std::make_shared<NXImageCell>(controls::bundleImageNamed("editVideoSliderdragLeft.png"),
                                              NXImageCell::kLeftHandleTag);
    auto right = std::make_shared<NXImageCell>(controls::bundleImageNamed("editVideoSliderdragRight.png"),
                                               NXImageCell::kRightHandleTag);
    // setPosition moves the left handle back by its picture's width, so both inner edges sit on
    // the track's ends and the range reads back as 0 to 1.
    left->setPosition({kTrackInset, 0});
    right->setPosition({kTrackInset + NXSSFlag.progressRects_.size.width, 0});
    segmentsCell_ = std::make_unique<NXLimitSegment>(std::move(left), std::move(right));
    updateCurrent();
}

void NXSegmentSlider::removeLimitSegment() {
    // A handle being dragged stays alive through segmentSide_, and onMouseDragged checks for the
    // missing range before using it.
    segmentsCell_.reset();
}
