// The crop: its switch and preset go into the node at once; the rectangle lives in the crop
// selector (preview points, y up) and is read and written here in source pixels.
#include <algorithm>
#include <cmath>

#include "Utilities/AreaSelect/DNAreaSelectView.h"
#include "Utilities/AreaSelect/DNWatermarkView.h"
#include "VideoEditor/DNVideoEditorController.h"
#include "VideoEditor/DNVideoEditorGeometry.h"
#include "VideoEditor/NXEditMovieView.h"
#include "model/DNProfileProtocol.h"
#include "model/NXBasicMediaNode.h"
#include "model/DNVideoEditProtocol.h"
#include "platform/kit/LocalizedStrings.h"

namespace {
// The preset that leaves the rectangle free, and the one that removes black borders (applied
// anew every time it is chosen).
constexpr int kFreePreset = 0;
constexpr int kBlackBorderPreset = 1;
// How far a rectangle's proportions may stray from a preset's ratio by rounding to even pixels.
constexpr double kRatioTolerance = 0.01;
}  // namespace

bool DNVideoEditorController::editorEnableCrop() const { return edit() && edit()->isEnableCrop(); }

void DNVideoEditorController::setEditorEnableCrop(bool enable) {
    if (!edit()) return;
    edit()->setEnableCrop(enable);
    selectionView->setHidden(!enable || selectedTabIdentifier() != DNVideoEditorTabCrop);
    setTabImageState(DNVideoEditorTabCrop, enable);
    effectView->setEnableCropEffect(enable);
    updateWatermarkFrame();
    effectView->setNeedsDisplay(true);
    if (enable && selectionView->selectedAspect() == kBlackBorderPreset) selectionView->setSelectedAspect(kBlackBorderPreset);
    if (!enable) edit()->setCropLetterboxAuto(false);
}

int DNVideoEditorController::indexOfCropMode() const { return edit() ? int(edit()->indexOfCropAspect()) : 0; }

void DNVideoEditorController::setIndexOfCropMode(int mode) {
    if (!edit() || mode < 0) return;
    // The black-border preset finds the bars anew; any other makes the crop no removal of bars.
    edit()->setCropLetterboxAuto(false);
    edit()->setIndexOfCropAspect(std::uint32_t(mode));
    selectionView->setSelectedAspect(mode);
}

// Rounded to even pixels, a crop could reach past the picture (722 columns of a 721-column one):
// each value is held to what the picture has.
platform::Size DNVideoEditorController::cropPictureSize() const {
    const DNSize pixels = edit() ? edit()->resolutionOfSelectedVideoTrack() : DNSize{};
    return {pixels.width > 0 ? pixels.width : HUGE_VAL, pixels.height > 0 ? pixels.height : HUGE_VAL};
}

float DNVideoEditorController::videoCropOriginLeft() const {
    const double left =
        DNVideoEditorEvenPixels(selectionView->selectionArea().origin.x, horizontalPixelsPerPoint());
    return float(std::min(left, cropPictureSize().width));
}

float DNVideoEditorController::videoCropWidth() const {
    const double width =
        DNVideoEditorEvenPixels(selectionView->selectionArea().size.width, horizontalPixelsPerPoint());
    return float(std::min(width, cropPictureSize().width - videoCropOriginLeft()));
}

float DNVideoEditorController::videoCropHeight() const {
    const double height = DNVideoEditorEvenPixels(selectionView->selectionArea().size.height, videoScale_);
    return float(std::min(height, cropPictureSize().height - videoCropOriginTop()));
}

float DNVideoEditorController::videoCropOriginTop() const {
    const platform::Rect area = selectionView->selectionArea();
    const double top = DNVideoEditorEvenPixels(
        selectionView->frame().height() - (area.origin.y + area.size.height), videoScale_);
    return float(std::min(top, cropPictureSize().height));
}

float DNVideoEditorController::videoCropOriginBottom() const {
    return float(selectionView->selectionArea().origin.y * videoScale_);
}

float DNVideoEditorController::videoMaxCropWidth() const {
    return DNVideoEditorEvenPixels(selectionView->frame().width() - selectionView->selectionArea().origin.x,
                                   horizontalPixelsPerPoint());
}

float DNVideoEditorController::videoMaxCropLeft() const {
    return DNVideoEditorEvenPixels(selectionView->frame().width() - selectionView->selectionArea().size.width,
                                   horizontalPixelsPerPoint());
}

float DNVideoEditorController::videoMaxCropTop() const {
    return DNVideoEditorEvenPixels(selectionView->frame().height() - selectionView->selectionArea().size.height, videoScale_);
}

float DNVideoEditorController::videoMaxCropHeight() const {
    return DNVideoEditorEvenPixels(
        DNVideoEditorMaxHeightPoints(selectionView->selectionArea(), selectionView->frame().height()), videoScale_);
}

float DNVideoEditorController::videoMinCropWidth() const {
    return float(std::round(selectionView->lowerLimitSize().width / 2) * 2);
}

float DNVideoEditorController::videoMinCropHeight() const {
    return float(std::round(selectionView->lowerLimitSize().height / 2) * 2);
}

void DNVideoEditorController::setCropSelectionMember(int member, float pixels) {
    const double across = horizontalPixelsPerPoint();
    if (videoScale_ <= 0 || across <= 0 || !std::isfinite(pixels)) return;
    const bool isAcross = member == DNVideoEditorRectLeft || member == DNVideoEditorRectWidth;
    const double points = std::max(0.0, double(pixels) / (isAcross ? across : videoScale_));
    const platform::Rect before = selectionView->selectionArea();
    const platform::Rect area = DNVideoEditorRectWithMember(before, DNVideoEditorRectMember(member), points,
                                                            selectionView->frame().height());
    selectionView->setSelectionArea(area);
    // A typed rectangle that no longer has the chosen preset's ratio (or that replaced the one a
    // preset without a ratio chose) is the user's own: the chooser says so and the lock goes.
    const platform::Size ratio = selectionView->aspect();
    const bool keepsRatio =
        ratio.width > 0 && ratio.height > 0 && area.height() > 0 &&
        std::abs(area.width() / area.height() * ratio.height / ratio.width - 1) <= kRatioTolerance;
    if (area != before && selectionView->selectedAspect() != kFreePreset && !keepsRatio)
        setIndexOfCropMode(kFreePreset);
    cropSelectionChanged();
}

void DNVideoEditorController::setVideoCropOriginLeft(float pixels) { setCropSelectionMember(DNVideoEditorRectLeft, pixels); }
void DNVideoEditorController::setVideoCropOriginTop(float pixels) { setCropSelectionMember(DNVideoEditorRectTop, pixels); }
void DNVideoEditorController::setVideoCropWidth(float pixels) { setCropSelectionMember(DNVideoEditorRectWidth, pixels); }
void DNVideoEditorController::setVideoCropHeight(float pixels) { setCropSelectionMember(DNVideoEditorRectHeight, pixels); }

void DNVideoEditorController::cropSelectionChanged() {
    effectView->setCropRectPercent(selectionView->selectionAreaPercentage());
    updateWatermarkFrame();
    effectView->setNeedsDisplay(true);
    selectionView->setNeedsDisplay(true);
    if (!refreshing_) refreshControls();
}

bool DNVideoEditorController::canExpand() const { return edit() && edit()->autoExpandToProfileRes(); }

void DNVideoEditorController::setCanExpand(bool expand) {
    if (edit()) edit()->setAutoExpandToProfileRes(expand);
}

std::string DNVideoEditorController::videoResolutionStringValue() const {
    const auto* owner = dynamic_cast<const DNProfileProtocol*>(mediaNode_.get());
    const auto profile = owner ? owner->curProfileOfSelectTrack() : nullptr;
    if (!profile || !profile->videoResolution()) return {};
    const auto value = profile->videoResolution()->currentValue();
    return value ? platform::localizedString(*value) : std::string();
}

// By the factor the frames were made with: a picture smaller than the preview gets its final scale
// only once its first frame came.
float DNVideoEditorController::videoWidth() const {
    return float(renderControl_->videoWidth()) * renderControl_->scaleVideoSizeFactor();
}

float DNVideoEditorController::videoHeight() const {
    return float(renderControl_->videoHeight()) * renderControl_->scaleVideoSizeFactor();
}

void DNVideoEditorController::resetVideoCrop(platform::Control*) {
    // The picture the player shows; before its first picture, the source's size as shown.
    const platform::Size played(videoWidth(), videoHeight());
    const platform::Size picture = played.width > 0 && played.height > 0 ? played : shownSourceSize();
    const platform::Rect fit = DNVideoEditorAspectFit(picture, originalView->bounds().size);
    selectionView->setFrame(fit);
    selectionView->setSelectionArea(platform::Rect(0, 0, fit.width(), fit.height()));
    effectView->resetGeometry();
    setIndexOfCropMode(0);
    cropSelectionChanged();
}

void DNVideoEditorController::onAreaSelectDidChanged(DNAreaSelector* selector) {
    if (selector == selectionView.get())
        cropSelectionChanged();
    else if (selector == watermark.get() && !refreshing_)
        refreshControls();
}

bool DNVideoEditorController::canCropBlackRegion() { return originalView->currentVideoFrame() != nullptr; }

std::optional<platform::Rect> DNVideoEditorController::rectByCoppingBlackRegion() {
    DNVideoEditProtocol* target = edit();
    if (!target) return std::nullopt;
    if (!target->isCropLetterboxAuto() && target->isEnableCrop()) {
        platform::Size frame;
        const platform::Rect found = originalView->cropedImageBlackRegionRect(&frame);
        if (found.isEmpty() || !(frame.width > 0 && frame.height > 0)) return std::nullopt;
        // The preview's frame is the picture scaled down to whole pixels, in proportions a little
        // off the picture's: what is free of bars goes over as parts of that frame, so that a
        // picture without bars stays whole.
        const DNSize pixels = target->resolutionOfSelectedVideoTrack();
        const platform::Rect part = DNVideoEditorBarFreePart(found, frame, {pixels.width, pixels.height});
        target->setCropRect(DNRect{float(part.origin.x * pixels.width), float(part.origin.y * pixels.height),
                                   float(part.size.width * pixels.width),
                                   float(part.size.height * pixels.height)});
        target->setCropLetterboxAuto(true);
        const platform::Size points = selectionView->frame().size;
        return platform::Rect(part.origin.x * points.width, part.origin.y * points.height,
                              part.size.width * points.width, part.size.height * points.height);
    }
    return selectionOfNodeCrop();
}
