#include "controls/WindowFlipView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/kit/Animation.h"

using platform::Rect;
using platform::Transform3D;

namespace controls {

namespace {

class FlipAnimation : public platform::Animation {
public:
    FlipAnimation(WindowFlipView* view, double duration)
        : Animation(duration, platform::AnimationCurve::EaseInOut), view_(view) {
        setFrameRate(60);
    }
    void detach() { view_ = nullptr; }

protected:
    void setCurrentProgress(double progress) override {
        Animation::setCurrentProgress(progress);
        if (view_)
            view_->showProgress(platform::animationCurveValue(platform::AnimationCurve::EaseInOut, progress));
    }

private:
    WindowFlipView* view_;
};

}  // namespace

WindowFlipView::WindowFlipView(const Rect& frame) : LayerView(frame) {
    card_ = platform::Layer::layer();
    card_->setName("card");
    layer()->addSublayer(card_);
    showProgress(0);
}

WindowFlipView::~WindowFlipView() {
    stopRendering();
}

void WindowFlipView::startRendering(double duration) {
    stopRendering();
    showProgress(0);
    auto animation = std::make_shared<FlipAnimation>(this, duration);
    animation_ = animation;
    animation->startAnimation();
}

void WindowFlipView::stopRendering() {
    if (!animation_) return;
    auto animation = std::static_pointer_cast<FlipAnimation>(animation_);
    animation->detach();
    animation->stopAnimation();
    animation_.reset();
}

bool WindowFlipView::isRendering() const {
    return animation_ && animation_->isAnimating();
}

void WindowFlipView::showProgress(double progress) {
    progress_ = std::clamp(progress, 0.0, 1.0);
    const Rect b = bounds();
    // The eye stands well back from the picture so the near edge grows without distorting much.
    const double eye = std::max({b.width(), b.height(), 1.0}) * 2.2;
    layer()->setSublayerTransform(Transform3D::perspective(eye));
    const bool secondHalf = progress_ > 0.5;
    const platform::Image& picture = secondHalf ? imageTo_ : imageFrom_;
    // Turned by half a turn over the run; past the middle the second picture shows its face.
    const double angle = factor_ * std::numbers::pi * (secondHalf ? progress_ - 1.0 : progress_);
    // Sink a little away from the eye at the middle of the turn, as a card lifted and turned.
    const double sink = -std::sin(progress_ * std::numbers::pi) * eye * 0.12;
    const platform::Size size = picture.isValid() ? picture.size() : platform::ZeroSize;
    card_->setBounds(Rect(platform::ZeroPoint, size));
    card_->setPosition({b.midX(), b.midY()});
    card_->setContents(picture);
    card_->setHidden(!picture.isValid());
    card_->setTransform(Transform3D::rotation(angle, 0, 1, 0).concat(Transform3D::translation(0, 0, sink)));
}

}  // namespace controls
