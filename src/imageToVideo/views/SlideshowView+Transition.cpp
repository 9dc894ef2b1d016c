// The animated change of the shown photo view: pictures of the view before and after the change,
// and the registry's frames between them laid over the photo while the animation runs.
#include <utility>

#include "imageToVideo/views/SlideshowView.h"
#include "platform/graphics/PixelImage.h"
#include "platform/kit/Animation.h"
#include "platform/kit/ViewAnimation.h"

using platform::FilterImage;
using platform::Image;
using platform::ImageView;

namespace {

// Calls its step function with the time fraction at every step.
class FrameAnimation : public platform::Animation {
public:
    FrameAnimation(double duration, std::function<void(double)> step)
        : platform::Animation(duration, platform::AnimationCurve::Linear), step_(std::move(step)) {}

protected:
    void setCurrentProgress(double progress) override {
        platform::Animation::setCurrentProgress(progress);
        step_(progress);
    }

private:
    std::function<void(double)> step_;
};

FilterImage pictureOf(platform::View& view) {
    return std::make_shared<const platform::PixelImage>(platform::PixelImage::fromImage(view.imageOfView()));
}

}  // namespace

bool SlideshowView::isTransitioning() const {
    return transitionAnimation_ && transitionAnimation_->isAnimating();
}

void SlideshowView::finishTransition() {
    if (transitionAnimation_) {
        auto animation = std::move(transitionAnimation_);
        animation->stopAnimation();
    }
    if (transitionOverlay_) {
        transitionOverlay_->removeFromSuperview();
        transitionOverlay_.reset();
    }
}

void SlideshowView::changeSubviewsAnimated(const std::shared_ptr<ImageView>& incoming) {
    finishTransition();
    const FilterImage before = pictureOf(*this);
    if (currentImageView_ && incoming)
        replaceSubview(currentImageView_.get(), incoming);
    else if (incoming)
        addSubview(incoming);
    else if (currentImageView_)
        currentImageView_->removeFromSuperview();
    const FilterImage after = pictureOf(*this);

    // The overlay starts as the old picture, so nothing jumps before the first step.
    transitionOverlay_ = std::make_shared<ImageView>(bounds());
    transitionOverlay_->setImageScaling(platform::ImageScaling::AxesIndependently);
    transitionOverlay_->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewHeightSizable);
    transitionOverlay_->setImage(before->toImage());
    addSubview(transitionOverlay_);

    std::shared_ptr<platform::Animation> animation;
    if (subviewsTransition_.filter) {
        const std::int32_t code = subviewsTransition_.code;
        std::weak_ptr<ImageView> overlay = transitionOverlay_;
        animation = std::make_shared<FrameAnimation>(
            subviewsTransition_.duration, [overlay, before, after, code](double progress) {
                const auto shown = overlay.lock();
                if (!shown) return;
                const FilterImage frame = NXEffectManager::instance()->effectImageWithFromImage(
                    before, after, code, static_cast<float>(progress));
                shown->setImage(frame ? frame->toImage() : Image());
            });
    } else {
        // The default change: the old picture fades away over the new one.
        animation = std::make_shared<platform::ViewAnimation>(std::vector<platform::ViewAnimationEntry>{
            {transitionOverlay_, std::nullopt, std::nullopt, platform::ViewAnimationEffect::FadeOut}});
        animation->setDuration(0.25);
    }
    std::weak_ptr<platform::View> self = weak_from_this();
    animation->didEnd = [self](platform::Animation&) {
        if (const auto view = std::static_pointer_cast<SlideshowView>(self.lock())) view->finishTransition();
    };
    transitionAnimation_ = animation;
    animation->startAnimation();
}
