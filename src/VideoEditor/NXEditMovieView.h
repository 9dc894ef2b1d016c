// NXEditMovieView: a preview of the video editor. It shows the latest frame of the editor's player
// fitted into its bounds on black, either as it comes or through the edit pipeline: crop, colour
// adjustment (colour controls, gamma, hue), then rotation and mirroring. Frames arrive as the
// decoder gives them; the view first turns them by the source's display matrix and stretches them
// by its sample aspect, so that the preview, the crop rectangle and the user's turn refer to the
// upright picture with square pixels, as conversions and thumbnails do. The editor sets the edit
// values on it; its colour values are observable for bound sliders, also on a -100 to 100 scale.
//
// Threads: frames may arrive on the player's receiver thread (setCurrentVideoFrame, displayImage);
// everything else, drawing included, runs on the main thread. Frames are immutable and handed over
// under the view's lock, so drawing never reads a frame that is being replaced.
#pragma once

#include <memory>
#include <mutex>

#include "platform/foundation/KeyValueObserving.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageFilter.h"
#include "platform/kit/View.h"

namespace platform {
class Control;
}

// The edit values of one preview.
struct NXVarsAdjust {
    float vBrightness = 0;
    float vContrast = 1;
    float vGamma = 0.75f;
    float vHueAngle = 0;  // radians
    float vSaturation = 1;
    platform::Rect vCropRect;          // pixels of the upright picture
    platform::Rect vCropRect_percent;  // fractions of it, in place of vCropRect when cropByFractions
    bool cropByFractions = false;
    int needCrop = 0;                  // 100 once a crop rectangle is set
    int vRorateDegree = 0;             // the angle the geometry transform turns by
    int vFlip = 0;                     // 1: mirrored left to right
    int internalEffectIndex = 0;
};

class NXEditMovieView : public platform::View, public platform::ObservableObject {
public:
    // NXEditMovieView.cpp: the edit values, the frame, the editor's actions and observing
    explicit NXEditMovieView(const platform::Rect& frame);

    // --- colour values, stored always and applied while the colour effect is on
    float brightness() const { return vars_.vBrightness; }
    void setBrightness(float value);
    float contrast() const { return vars_.vContrast; }
    void setContrast(float value);
    float saturation() const { return vars_.vSaturation; }
    void setSaturation(float value);
    float gamma() const { return vars_.vGamma; }
    void setGamma(float value);
    float hue() const { return vars_.vHueAngle; }
    void setHue(float value);
    // The values on a -100 to 100 scale over their slider ranges, truncated toward zero.
    int transformedBrightness() const;
    int transformedContrast() const;
    int transformedSaturation() const;
    int transformedGamma() const;
    int transformedHue() const;
    // Brightness 0, contrast 1, gamma 0.75, hue 0, saturation 1; announced as a change of "reset".
    void resetColorAdjust();

    // --- which edits apply
    bool isEnableColorEffect() const { return enableColorEffect_; }
    void setEnableColorEffect(bool enable);
    bool isEnableCropEffect() const { return enableCropEffect_; }
    void setEnableCropEffect(bool enable) { enableCropEffect_ = enable; }
    bool isEnableEditEffect() const { return enableColorEffect_ && enableCropEffect_; }
    void setEnableEditEffect(bool enable);

    // --- the source's shape, as the media model records it (DNTVideo): the clockwise turn in
    // degrees (0, 90, 180 or 270) that its display matrix gives the coded frame, and the width of
    // its pixels over their height. Other turns count as none, a sample aspect that is not positive
    // as square.
    void setSourceShape(int rotation, double sampleAspect);
    int sourceRotation() const { return sourceRotation_; }
    double sourceSampleAspect() const { return sourceSampleAspect_; }
    // The frame upright with square pixels; the frame itself when the source needs neither.
    platform::FilterImage uprightImageFromImage(const platform::FilterImage& image) const;
    // The size of the current frame once upright; zero without a frame.
    platform::Size uprightFrameSize() const;

    // --- crop and geometry, in pixels of the upright picture
    // The crop in pixels of the current frame; zero while a crop in fractions has no frame.
    platform::Rect cropRect() const { return cropRectOfPicture(uprightFrameSize()); }
    void setCropRect(const platform::Rect& rect);
    // Fractions 0 to 1 of the upright picture, applied to every frame as it comes: the editor sets
    // the entry's crop when it opens, before its player has given a frame.
    void setCropRectPercent(const platform::Rect& fractions);
    void rotateLeft90();
    void flipHorizontal();
    void setRotateDegress(int degrees, bool flip);
    int rotationDegress() const { return 360 - vars_.vRorateDegree; }
    bool isFlippedHorizontal() const { return vars_.vFlip != 0; }
    // No rotation, no mirroring, no crop.
    void resetGeometry();
    // What the geometry filter turns a frame by.
    platform::AffineTransform geometryTransform() const { return geometryTransform_; }

    // --- preset effects: 0 grey, 1 a tinted, faded picture, any other the neutral colours
    int internalEffectIndex() const { return vars_.internalEffectIndex; }
    void setInternalEffectIndex(int index);

    // --- the frame; these two may be called from any thread
    platform::FilterImage currentVideoFrame() const;
    void setCurrentVideoFrame(platform::FilterImage frame);
    // Asks for a redraw on the main thread.
    void displayImage();

    bool movieStop() const { return movieStop_; }
    void setMovieStop(bool stop) { movieStop_ = stop; }
    int fillMode() const { return fillMode_; }
    void setFillMode(int mode) { fillMode_ = mode; }
    const NXVarsAdjust& varsAdjust() const { return vars_; }

    // --- actions of the editor's controls
    void enableEffect(platform::Control* sender);
    void brightnessAdjust(platform::Control* sender);
    void contrastAdjust(platform::Control* sender);
    void saturationAdjust(platform::Control* sender);
    void gammaAdjust(platform::Control* sender);
    void hueAdjust(platform::Control* sender);
    void resetColorAdjustAction(platform::Control* sender);
    // Step one value up or down by the sender's tag, a character: B brightness, C contrast,
    // G gamma, H hue, S saturation (either case); other tags do nothing.
    void tinyAddValue(platform::Control* sender);
    void tinyReduceValue(platform::Control* sender);

    // --- observing: the colour values and their transformed forms by name
    platform::Value valueForKey(const std::string& key) const override;
    void setValueForKey(const platform::Value& value, const std::string& key) override;

    // NXEditMovieView+Pipeline.cpp: the edit pipeline and drawing
    // The current frame's area free of black borders, in pixels of the upright picture with y up;
    // a zero rectangle without a frame. `frameSize`, when given, receives that picture's size.
    platform::Rect cropedImageBlackRegionRect(platform::Size* frameSize = nullptr) const;
    // The whole edit pipeline as drawing runs it, from the frame as decoded; null for no image.
    platform::FilterImage resultOfImageFilterFromImage(const platform::FilterImage& image) const;
    // The colour chain alone; the image unchanged while the colour effect is off.
    platform::FilterImage resultOfImageColorFilterFromImage(const platform::FilterImage& image) const;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    bool isOpaque() const override { return true; }

private:
    // NXEditMovieView.cpp: the colour filters and the geometry filter
    enum class ColorValue { Brightness, Contrast, Saturation, Gamma, Hue };
    platform::ImageFilter* filterOfColorValue(ColorValue which) const;
    // Stores the value and puts it on its filter while the colour effect is on.
    void storeColorValue(ColorValue which, float value);
    // The same, announced to observers and redrawn.
    void setColorValue(ColorValue which, float value);
    void stepValueForTag(int tag, float direction);
    void applyColorValuesToFilters();
    void updateGeometryFilter();
    platform::AffineTransform sourceShapeTransform(const platform::Size& frame) const;
    // The crop in pixels of an upright picture of the size given.
    platform::Rect cropRectOfPicture(const platform::Size& upright) const;

    // NXEditMovieView+Pipeline.cpp: the current frame upright, as drawing takes it; made once a
    // frame (main thread), so that a crop drag redraws without copying the frame.
    const platform::Image& uprightFrameImage(const platform::FilterImage& frame) const;

    mutable std::mutex frameLock_;
    mutable platform::FilterImage drawnFrame_;  // main thread
    mutable platform::Image drawnFrameImage_;   // drawnFrame_ upright, main thread
    platform::FilterImage currentVideoFrame_;  // guarded by frameLock_
    bool enableEditEffect_ = false;
    bool enableColorEffect_ = false;
    bool enableCropEffect_ = false;
    bool movieStop_ = false;
    int fillMode_ = 0;
    NXVarsAdjust vars_;
    std::shared_ptr<platform::ImageFilter> gammaFilter;
    std::shared_ptr<platform::ImageFilter> hueFilter;
    std::shared_ptr<platform::ImageFilter> colorControlFilter;
    std::shared_ptr<platform::ImageFilter> geometryFilter;
    platform::AffineTransform geometryTransform_;
    int sourceRotation_ = 0;
    double sourceSampleAspect_ = 1;
};
