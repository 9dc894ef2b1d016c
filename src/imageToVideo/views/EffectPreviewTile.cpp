/*
 * Draws a looping transition from the clock and joins it to a check box that reports to the panel.
 * The repeating timer only marks the preview for redrawing; drawRect derives the frame from the
 * time since the start, so a late tick skips frames instead of slowing the loop. The filter and
 * both pictures must be set before startPreview. Tiles have to come from make, because the
 * constructor alone leaves both child views null and the other methods use them unchecked.
 */
#include "imageToVideo/views/EffectPreviewTile.h"

#include <cmath>
#include <numbers>

#include "imageToVideo/views/DNEffectPreview.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PixelImage.h"

using platform::FilterImage;
using platform::Rect;
using platform::RunLoop;

namespace {

constexpr double kFrameInterval = 1.0 / 30;
constexpr double kCheckBoxSize = 20;
constexpr double kPreviewHeight = 75;

}  // namespace

EffectPreview::~EffectPreview() {
    stopPreview();
}

void EffectPreview::startPreview() {
    if (!transition_ || !sourceImage_ || !targetImage_) return;
    // Cancels a running timer first; otherwise its id would be overwritten and it could no longer
    // be cancelled.
    stopPreview();
    base_ = RunLoop::clock().now();
    // The timer holds the view weakly, so a running preview can still be destroyed, and its
    // destructor then cancels the timer.
    std::weak_ptr<View> weak = weak_from_this();
    timer_ = RunLoop::main().scheduleRepeatingTimer(kFrameInterval, [weak] {
        if (const auto view = weak.lock()) static_cast<EffectPreview&>(*view).timerFire();
    });
    setNeedsDisplay();
}

void EffectPreview::stopPreview() {
    if (!timer_) return;
    RunLoop::main().cancel(timer_);
    timer_ = 0;
}

FilterImage EffectPreview::imageAtTime(double t) const {
    if (!sourceImage_ || !targetImage_ || !transition_) return nullptr;
    // One direction takes 1 / 0.4 = 2.5 seconds. At t = 1.25 the pictures are swapped and the time
    // passed is (1 - cos(pi / 4)) / 2, about 0.15.
    const bool forwards = std::fmod(t, 2.0) < 1.0;
    transition_->setValue("inputImage", forwards ? sourceImage_ : targetImage_);
    transition_->setValue("inputTargetImage", forwards ? targetImage_ : sourceImage_);
    transition_->setValue("inputTime", (1 - std::cos(std::numbers::pi * std::fmod(t, 1.0))) / 2);
    return transition_->outputImage();
}

void EffectPreview::drawRect(platform::GraphicsContext& context, const Rect&) {
    const FilterImage picture = imageAtTime((RunLoop::clock().now() - base_) * kTimeScale);
    if (!picture) return;
    context.drawImage(picture->toImage(), Rect(0, 0, picture->width(), picture->height()));
}

std::shared_ptr<EffectPreviewWrapper> EffectPreviewWrapper::make(const Rect& frame) {
    auto tile = std::make_shared<EffectPreviewWrapper>(frame);
    const double width = frame.size.width;
    tile->effectView_ = std::make_shared<EffectPreview>(Rect(0, kCheckBoxSize, kWidth, kPreviewHeight));
    tile->addSubview(tile->effectView_);
    tile->checkButton_ = std::make_shared<platform::Button>(
        Rect((width - kCheckBoxSize) / 2, 0, kCheckBoxSize, kCheckBoxSize));
    tile->checkButton_->setButtonType(platform::ButtonType::Switch);
    tile->checkButton_->setTitle("");
    tile->checkButton_->setTarget(tile, &EffectPreviewWrapper::onCheckButtonStateChanged);
    tile->addSubview(tile->checkButton_);
    return tile;
}

void EffectPreviewWrapper::setPreviewFilter(std::shared_ptr<platform::ImageFilter> filter) {
    effectView_->setTransition(std::move(filter));
}

void EffectPreviewWrapper::setDemoSourceImage(FilterImage source, FilterImage target) {
    effectView_->setSourceImage(std::move(source));
    effectView_->setTargetImage(std::move(target));
}

void EffectPreviewWrapper::onCheckButtonStateChanged(platform::Control*) {
    if (const auto panel = host_.lock()) panel->onEffectsSelectChanged(*this);
}
