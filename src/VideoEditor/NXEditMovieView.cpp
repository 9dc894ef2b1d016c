/*
 * Keeps the preview's edit values in vars_ and brings filters, observers and the redraw into line
 * when one changes. Setters, step buttons, reset and access by name all find a colour value
 * through one table. The colour filters exist only while the colour effect is on and are filled
 * from vars_, which outlives them. Crop, turn and mirror changes end in updateGeometryFilter(),
 * which rebuilds one transform from the stored values. The source's shape is kept apart from these
 * edits, and the current frame is exchanged under a lock.
 */
#include "VideoEditor/NXEditMovieView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "platform/foundation/ASCIICase.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Control.h"

using namespace platform;

namespace {

// Each colour value: its observable name and that of its -100 to 100 form, where it is stored,
// the filter input that applies it, its neutral value, and the step of its small buttons.
struct ColorValueInfo {
    std::string_view key;
    std::string_view transformedKey;
    // A pointer to the member, so that one loop can read and write all the values.
    float NXVarsAdjust::*field;
    const char* filterInput;
    // Equal to the defaults in NXVarsAdjust, so a reset gives the same colours as a new view.
    float neutral;
    char stepTag;  // the step buttons' tag, in lower case
    // One unit on the transformed scale: for contrast 0.01875 / 3.75 * 200 = 1, for hue 0.0314 /
    // 3.14 * 100 = 1.
    float step;
};
// In the order of NXEditMovieView::ColorValue.
constexpr std::array<ColorValueInfo, 5> kColorValues = {{
    {"brightness", "transformedBrightness", &NXVarsAdjust::vBrightness, "inputBrightness", 0, 'b', 0.01f},
    {"contrast", "transformedContrast", &NXVarsAdjust::vContrast, "inputContrast", 1, 'c', 0.01875f},
    {"saturation", "transformedSaturation", &NXVarsAdjust::vSaturation, "inputSaturation", 1, 's', 0.01f},
    {"gamma", "transformedGamma", &NXVarsAdjust::vGamma, "inputPower", 0.75f, 'g', 0.0145f},
    {"hue", "transformedHue", &NXVarsAdjust::vHueAngle, "inputAngle", 0, 'h', 0.0314f},
}};

}  // namespace

NXEditMovieView::NXEditMovieView(const Rect& frame)
    : View(frame), geometryFilter(ImageFilterRegistry::filterWithName("CIAffineTransform")) {
    // Bound controls follow a reset, and the transformed forms follow their values.
    for (const ColorValueInfo& info : kColorValues) {
        setKeyPathsForValuesAffectingKey(std::string(info.key), {"reset"});
        setKeyPathsForValuesAffectingKey(std::string(info.transformedKey), {std::string(info.key)});
    }
}

// --- colour values

ImageFilter* NXEditMovieView::filterOfColorValue(ColorValue which) const {
    // Brightness, contrast and saturation are three inputs of one filter. The result is null while
    // the colour effect is off.
    switch (which) {
        case ColorValue::Gamma:
            return gammaFilter.get();
        case ColorValue::Hue:
            return hueFilter.get();
        default:
            return colorControlFilter.get();
    }
}

void NXEditMovieView::storeColorValue(ColorValue which, float value) {
    // The enumerator is the table index, so the enum and kColorValues must be changed together.
    const ColorValueInfo& info = kColorValues[static_cast<std::size_t>(which)];
    // Stored whether or not a filter exists, so a value set while the effect is off applies once
    // it is switched on.
    vars_.*info.field = value;
    if (ImageFilter* filter = filterOfColorValue(which)) filter->setValue(info.filterInput, double{value});
}

void NXEditMovieView::setColorValue(ColorValue which, float value) {
    const std::string key(kColorValues[static_cast<std::size_t>(which)].key);
    // The store has to lie between the two announcements, so that observers can see the old value
    // before it and the new one after it.
    willChangeValueForKey(key);
    storeColorValue(which, value);
    didChangeValueForKey(key);
    setNeedsDisplay();
}

void NXEditMovieView::setBrightness(float value) {
    setColorValue(ColorValue::Brightness, value);
}
void NXEditMovieView::setContrast(float value) {
    setColorValue(ColorValue::Contrast, value);
}
void NXEditMovieView::setSaturation(float value) {
    setColorValue(ColorValue::Saturation, value);
}
void NXEditMovieView::setGamma(float value) {
    setColorValue(ColorValue::Gamma, value);
}
void NXEditMovieView::setHue(float value) {
    setColorValue(ColorValue::Hue, value);
}

int NXEditMovieView::transformedBrightness() const {
    return static_cast<int>(vars_.vBrightness * 100);
}
int NXEditMovieView::transformedContrast() const {
    // Maps 0.25 to 4 onto -100 to 100. The middle is 2.125, so the neutral contrast 1 shows as -60
    // and not as 0.
    return static_cast<int>(((vars_.vContrast - 0.25) / 3.75 - 0.5) * 200);
}
int NXEditMovieView::transformedSaturation() const {
    // Saturation 0.25 gives -75, and the neutral 1 gives 0.
    return static_cast<int>((vars_.vSaturation - 1) * 100);
}
int NXEditMovieView::transformedGamma() const {
    // Maps 0.1 to 3 onto the scale; the neutral 0.75 gives -55.17, cut to -55.
    return static_cast<int>(((vars_.vGamma - 0.1) / 2.9 - 0.5) * 200);
}
int NXEditMovieView::transformedHue() const {
    // The scale ends at 3.14 radians: an angle of 1 gives 31.8, cut to 31.
    return static_cast<int>(vars_.vHueAngle / 3.14 * 100);
}

void NXEditMovieView::applyColorValuesToFilters() {
    // Writes each value back to its own field for the sake of the second half of
    // storeColorValue(), which hands it to the newly made filter.
    for (std::size_t i = 0; i < kColorValues.size(); ++i)
        storeColorValue(static_cast<ColorValue>(i), vars_.*kColorValues[i].field);
}

void NXEditMovieView::resetColorAdjust() {
    // One announcement covers all five values, because the constructor made their names depend on
    // "reset". That is why the loop uses storeColorValue(), which announces nothing itself.
    willChangeValueForKey("reset");
    for (std::size_t i = 0; i < kColorValues.size(); ++i)
        storeColorValue(static_cast<ColorValue>(i), kColorValues[i].neutral);
    didChangeValueForKey("reset");
    setNeedsDisplay();
}

// --- which edits apply

void NXEditMovieView::setEnableColorEffect(bool enable) {
    // Without this, enabling twice would replace working filters with new ones.
    if (enable == enableColorEffect_) return;
    if (enable) {
        colorControlFilter = ImageFilterRegistry::filterWithName("CIColorControls");
        gammaFilter = ImageFilterRegistry::filterWithName("CIGammaAdjust");
        hueFilter = ImageFilterRegistry::filterWithName("CIHueAdjust");
        // Must follow the creation of all three filters, since storeColorValue() skips a filter
        // that is null.
        applyColorValuesToFilters();
    } else {
        // Only the filters go; the values stay in vars_ for the next time.
        colorControlFilter.reset();
        gammaFilter.reset();
        hueFilter.reset();
    }
    enableColorEffect_ = enable;
    setNeedsDisplay();
}

void NXEditMovieView::setEnableEditEffect(bool enable) {
    if (enable == enableEditEffect_) return;
    setEnableColorEffect(enable);
    setEnableCropEffect(enable);
    enableEditEffect_ = enable;
}

// --- crop and geometry

void NXEditMovieView::setCropRect(const Rect& rect) {
    vars_.vCropRect = rect;
    // This flag chooses which of the two rectangles counts, so the latest setter wins and the
    // other rectangle is left as it was.
    vars_.cropByFractions = false;
    vars_.needCrop = 100;
    // The mirror is placed by the crop's size, so a new crop needs a new transform.
    updateGeometryFilter();
}

void NXEditMovieView::setCropRectPercent(const Rect& fractions) {
    vars_.vCropRect_percent = fractions;
    vars_.cropByFractions = true;
    vars_.needCrop = 100;
    updateGeometryFilter();
}

Rect NXEditMovieView::cropRectOfPicture(const Size& upright) const {
    if (!vars_.cropByFractions) return vars_.vCropRect;
    // Fractions have no size in pixels until a frame has come.
    if (upright.width <= 0 || upright.height <= 0) return Rect();
    const Rect& f = vars_.vCropRect_percent;
    // Fractions (0.25, 0, 0.5, 1) of a 1920x1080 picture give x 480, y 0 and a size of 960x1080. A
    // frame of another size gets its own rectangle.
    return Rect(f.origin.x * upright.width, f.origin.y * upright.height, f.size.width * upright.width,
                f.size.height * upright.height);
}

void NXEditMovieView::rotateLeft90() {
    // Adding 270 and taking the remainder goes back by 90 without a negative angle: 0 becomes 270,
    // then 180, 90 and 0.
    vars_.vRorateDegree = (vars_.vRorateDegree + 270) % 360;
    updateGeometryFilter();
}

void NXEditMovieView::flipHorizontal() {
    vars_.vFlip = vars_.vFlip ? 0 : 1;
    updateGeometryFilter();
}

void NXEditMovieView::setRotateDegress(int degrees, bool flip) {
    // Stored as the opposite angle, which rotationDegress() undoes: 90 is kept as 270 and read as
    // 90. 0 is kept as 360, which the remainder in rotateLeft90() brings back into range.
    vars_.vRorateDegree = 360 - degrees;
    vars_.vFlip = flip ? 1 : 0;
    updateGeometryFilter();
}

void NXEditMovieView::resetGeometry() {
    vars_.vRorateDegree = 0;
    vars_.vFlip = 0;
    vars_.needCrop = 0;
    vars_.vCropRect = Rect();
    vars_.vCropRect_percent = Rect();
    vars_.cropByFractions = false;
    updateGeometryFilter();
}

// Turns, then mirrors the turned picture left to right: across its height when the turn stands
// it on its side, else across its width.
void NXEditMovieView::updateGeometryFilter() {
    // Built anew from the stored angle each time, so repeated turns do not pile up on an older
    // transform.
    AffineTransform transform = AffineTransform::rotation(vars_.vRorateDegree);
    if (vars_.vFlip) {
        const Size cropped = cropRect().size;
        // 90 and 270 leave a remainder of 90 and take the height; 0, 180 and 360 take the width.
        if (vars_.vRorateDegree % 180 != 0)
            transform = transform.translate(0, cropped.height).scale(1, -1);
        else
            transform = transform.translate(cropped.width, 0).scale(-1, 1);
    }
    // Kept beside the filter's copy because the pipeline computes the result's extent from it; the
    // two must be set together.
    geometryTransform_ = transform;
    geometryFilter->setValue("inputTransform", FilterVector{transform.m11, transform.m12, transform.m21,
                                                            transform.m22, transform.tx, transform.ty});
    setNeedsDisplay();
}

// --- the source's shape

void NXEditMovieView::setSourceShape(int rotation, double sampleAspect) {
    // An angle outside the three quarter turns, such as 45 or -90, is stored as 0.
    sourceRotation_ = rotation == 90 || rotation == 180 || rotation == 270 ? rotation : 0;
    sourceSampleAspect_ = std::isfinite(sampleAspect) && sampleAspect > 0 ? sampleAspect : 1;
    drawnFrame_ = nullptr;  // the upright picture changes with the shape
    setNeedsDisplay();
}

// The stretch is made first, along the coded frame's rows, where the sample aspect belongs, to a
// whole number of pixels (files state the aspect rounded); the turn is clockwise, and this
// transform's angles count the other way.
AffineTransform NXEditMovieView::sourceShapeTransform(const Size& frame) const {
    // A width of 1440 at an aspect of 1.3333 is 1919.95, rounded to 1920, and the stretch is then
    // taken from that whole width. The lower limit of 1 keeps a column for a very small aspect.
    const double stretchedWidth = std::max(1.0, std::round(frame.width * sourceSampleAspect_));
    const double stretch = frame.width > 0 ? stretchedWidth / frame.width : 1;
    return AffineTransform::scaling(stretch, 1).append(AffineTransform::rotation(-sourceRotation_));
}

Size NXEditMovieView::uprightFrameSize() const {
    const FilterImage frame = currentVideoFrame();
    if (!frame || frame->isEmpty()) return Size();
    // Uses the same transform as uprightImageFromImage() but renders nothing: 1920x1080 with a
    // turn of 90 gives 1080x1920.
    return sourceShapeTransform(frame->extent().size).transformRect(frame->extent()).size;
}

// --- preset effects

void NXEditMovieView::setInternalEffectIndex(int index) {
    // Choosing the preset already set leaves alone any values changed by hand since.
    if (index == vars_.internalEffectIndex) return;
    vars_.internalEffectIndex = index;
    switch (index) {
        case 0:
            setSaturation(0);
            break;
        case 1:
            // A preset writes only the values named in its case; brightness, contrast and gamma
            // keep what the user set.
            setHue(1.0f);
            setSaturation(0.25f);
            break;
        default:
            resetColorAdjust();
            break;
    }
}

// --- the frame

FilterImage NXEditMovieView::currentVideoFrame() const {
    // Held only while the handle is copied, so a long drawing does not block the receiver thread.
    std::lock_guard lock(frameLock_);
    return currentVideoFrame_;
}

void NXEditMovieView::setCurrentVideoFrame(FilterImage frame) {
    // Asks for no redraw; displayImage() does that separately.
    std::lock_guard lock(frameLock_);
    currentVideoFrame_ = std::move(frame);
}

void NXEditMovieView::displayImage() {
    if (RunLoop::isMainThread()) {
        setNeedsDisplay();
        return;
    }
    // The view may be gone by the time the main loop runs the block. A weak pointer neither keeps
    // it alive nor leaves a dangling one: once it has expired, nothing happens.
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().perform([weak] {
        if (auto view = weak.lock()) view->setNeedsDisplay();
    });
}

// --- actions

void NXEditMovieView::enableEffect(Control* sender) {
    // Any state other than OnState switches the edits off.
    if (sender) setEnableEditEffect(sender->state() == OnState);
}

void NXEditMovieView::brightnessAdjust(Control* sender) {
    if (sender) setBrightness(static_cast<float>(sender->doubleValue()));
}
void NXEditMovieView::contrastAdjust(Control* sender) {
    if (sender) setContrast(static_cast<float>(sender->doubleValue()));
}
void NXEditMovieView::saturationAdjust(Control* sender) {
    if (sender) setSaturation(static_cast<float>(sender->doubleValue()));
}
void NXEditMovieView::gammaAdjust(Control* sender) {
    if (sender) setGamma(static_cast<float>(sender->doubleValue()));
}
void NXEditMovieView::hueAdjust(Control* sender) {
    if (sender) setHue(static_cast<float>(sender->doubleValue()));
}

void NXEditMovieView::resetColorAdjustAction(Control*) {
    resetColorAdjust();
}

void NXEditMovieView::tinyAddValue(Control* sender) {
    if (sender) stepValueForTag(sender->tag(), 1);
}

void NXEditMovieView::tinyReduceValue(Control* sender) {
    if (sender) stepValueForTag(sender->tag(), -1);
}

void NXEditMovieView::stepValueForTag(int tag, float direction) {
    // Checked before the cast to char, which could otherwise turn a larger tag into a letter: 354
    // would commonly become 98, the code of 'b'.
    if (tag < 0 || tag > 127) return;  // no character code
    // A tag of 66 is 'B', lowered to 'b', so brightness moves by 0.01 in the given direction. The
    // loop ends without effect when no letter matches.
    for (std::size_t i = 0; i < kColorValues.size(); ++i)
        if (platform::lowercaseASCII(static_cast<char>(tag)) == kColorValues[i].stepTag)
            return setColorValue(static_cast<ColorValue>(i),
                                 vars_.*kColorValues[i].field + direction * kColorValues[i].step);
}

// --- observing

Value NXEditMovieView::valueForKey(const std::string& key) const {
    // Listed in the order of kColorValues, since the loop below uses one index for both.
    const std::array<int, 5> transformed = {transformedBrightness(), transformedContrast(),
                                            transformedSaturation(), transformedGamma(), transformedHue()};
    for (std::size_t i = 0; i < kColorValues.size(); ++i) {
        if (key == kColorValues[i].key) return Value(vars_.*kColorValues[i].field);
        if (key == kColorValues[i].transformedKey) return Value(transformed[i]);
    }
    // Names outside the table are left to the base class.
    return ObservableObject::valueForKey(key);
}

void NXEditMovieView::setValueForKey(const Value& value, const std::string& key) {
    // Goes through setColorValue(), so a value written by a bound control also reaches its filter,
    // the other observers and the redraw. The transformed names are not matched here and go to the
    // base class.
    for (std::size_t i = 0; i < kColorValues.size(); ++i)
        if (key == kColorValues[i].key)
            return setColorValue(static_cast<ColorValue>(i), static_cast<float>(value.toReal()));
    ObservableObject::setValueForKey(value, key);
}
