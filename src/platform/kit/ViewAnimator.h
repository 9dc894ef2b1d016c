// platform::ViewAnimator: a view's animator() proxy. Its setters change the view's model value at
// once, so code that reads frame() right afterwards sees the new frame; only what is drawn moves
// there over the current AnimationContext's duration. A view that is not on screen (no visible
// window, or hidden) is simply set. Main thread only.
#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/kit/Forward.h"

namespace platform {

class ViewAnimator {
public:
    explicit ViewAnimator(View& view);
    ~ViewAnimator();

    void setFrame(const Rect& frame);
    void setFrameOrigin(Point origin);
    void setFrameSize(Size size);
    void setAlphaValue(double alpha);
    // Whether a presentation animation of the view is running.
    bool isAnimating() const;

private:
    friend class View;
    bool isShown() const;
    // A frame or alpha set directly ends the animation toward the old one.
    void stopFrameAnimation();
    void stopAlphaAnimation();

    View& view_;
    std::shared_ptr<Animation> frameAnimation_;
    std::shared_ptr<Animation> alphaAnimation_;
};

}  // namespace platform
