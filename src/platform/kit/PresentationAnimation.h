// platform::PresentationAnimation: the animation behind implicit changes (a view's animator(), a
// layer changed inside an animation grouping). The model value is already set; each step hands
// the curve's value to `apply`, which moves what is drawn, and `finished` lets the drawn value go
// back to the model's, at the end or when the animation is stopped. Main thread only.
#pragma once

#include <functional>

#include "platform/kit/Animation.h"

namespace platform {

class PresentationAnimation : public Animation {
public:
    PresentationAnimation(double duration, AnimationCurve curve, std::function<void(double)> apply,
                          std::function<void()> finished)
        : Animation(duration, curve), apply_(std::move(apply)), finished_(std::move(finished)) {}

protected:
    void setCurrentProgress(double progress) override {
        Animation::setCurrentProgress(progress);
        apply_(currentValue());
    }
    void animationDidFinish(bool) override { finished_(); }

private:
    std::function<void(double)> apply_;
    std::function<void()> finished_;
};

}  // namespace platform
