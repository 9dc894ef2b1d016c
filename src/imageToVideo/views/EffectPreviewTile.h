// The tiles of the transition chooser: EffectPreview plays one transition in a loop between two
// demo photos, forwards and then backwards, and EffectPreviewWrapper puts it over the check box
// that allows the transition. Main thread only; a running preview redraws 30 times a second on
// the main run loop's clock.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageFilter.h"
#include "platform/kit/Button.h"
#include "platform/kit/View.h"

class DNEffectPreview;

class EffectPreview : public platform::View {
public:
    // The still frames go forwards while the time is in [0, 1) and backwards in [1, 2), eased.
    static constexpr double kTimeScale = 0.4;

    explicit EffectPreview(const platform::Rect& frame = {}) : platform::View(frame) {}
    ~EffectPreview() override;

    void setTransition(std::shared_ptr<platform::ImageFilter> filter) { transition_ = std::move(filter); }
    const std::shared_ptr<platform::ImageFilter>& transition() const { return transition_; }
    void setSourceImage(platform::FilterImage image) { sourceImage_ = std::move(image); }
    const platform::FilterImage& sourceImage() const { return sourceImage_; }
    void setTargetImage(platform::FilterImage image) { targetImage_ = std::move(image); }
    const platform::FilterImage& targetImage() const { return targetImage_; }

    // Starts (again) from the first frame; nothing without a transition and both pictures.
    void startPreview();
    void stopPreview();
    bool isPreviewing() const { return timer_ != 0; }
    void timerFire() { setNeedsDisplay(); }
    // The frame at time t (seconds since the start × kTimeScale); null without both pictures.
    platform::FilterImage imageAtTime(double t) const;

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    std::shared_ptr<platform::ImageFilter> transition_;
    platform::FilterImage sourceImage_;
    platform::FilterImage targetImage_;
    // The clock's time at the last start.
    double base_ = 0;
    platform::TimerId timer_ = 0;
};

class EffectPreviewWrapper : public platform::View {
public:
    static constexpr double kWidth = 98;
    static constexpr double kHeight = 95;

    // A tile with its preview and its check box.
    static std::shared_ptr<EffectPreviewWrapper> make(const platform::Rect& frame);
    explicit EffectPreviewWrapper(const platform::Rect& frame) : platform::View(frame) {}

    void setPreviewFilter(std::shared_ptr<platform::ImageFilter> filter);
    void setDemoSourceImage(platform::FilterImage source, platform::FilterImage target);
    void startPreview() { effectView_->startPreview(); }
    void stopPreview() { effectView_->stopPreview(); }
    int state() const { return checkButton_->state(); }
    void setState(int state) { checkButton_->setState(state); }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::weak_ptr<DNEffectPreview>& host() const { return host_; }
    void setHost(std::weak_ptr<DNEffectPreview> host) { host_ = std::move(host); }
    int filterIndex() const { return filterIndex_; }
    void setFilterIndex(int index) { filterIndex_ = index; }
    // Tells the host that the check box changed.
    void onCheckButtonStateChanged(platform::Control* sender);

    const std::shared_ptr<EffectPreview>& effectView() const { return effectView_; }
    const std::shared_ptr<platform::Button>& checkButton() const { return checkButton_; }

private:
    std::string name_;
    std::weak_ptr<DNEffectPreview> host_;
    int filterIndex_ = 0;
    std::shared_ptr<EffectPreview> effectView_;
    std::shared_ptr<platform::Button> checkButton_;
};
