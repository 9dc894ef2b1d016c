/*
 * Writes the new value to the view at once, then runs a PresentationAnimation that overrides only
 * what is drawn and clears that override at its end. Frame and alpha each have their own
 * animation, so one can be replaced while the other goes on. The animations hold a plain pointer
 * to the view, which is why destruction stops both.
 */
#include "platform/kit/ViewAnimator.h"

#include "platform/kit/AnimationContext.h"
#include "platform/kit/PresentationAnimation.h"
#include "platform/kit/View.h"
#include "platform/kit/ViewAnimation.h"
#include "platform/kit/Window.h"

namespace platform {

ViewAnimator::ViewAnimator(View& view) : view_(view) {}

ViewAnimator::~ViewAnimator() {
    // The animations point at the view; they must not outlive it running.
    stopFrameAnimation();
    stopAlphaAnimation();
}

bool ViewAnimator::isShown() const {
    return view_.window() && view_.window()->isVisible() && !view_.isHiddenOrHasHiddenAncestor();
}

bool ViewAnimator::isAnimating() const {
    return (frameAnimation_ && frameAnimation_->isAnimating()) ||
           (alphaAnimation_ && alphaAnimation_->isAnimating());
}

void ViewAnimator::stopFrameAnimation() {
    if (!frameAnimation_) return;
    // The member is emptied before the stop, so a nested call finds nothing to do; the local keeps
    // the animation alive until stopAnimation() returns.
    auto old = std::move(frameAnimation_);
    old->stopAnimation();
}

void ViewAnimator::stopAlphaAnimation() {
    if (!alphaAnimation_) return;
    auto old = std::move(alphaAnimation_);
    old->stopAnimation();
}

void ViewAnimator::setFrame(const Rect& frame) {
    // Read before the old animation is stopped, so a new move starts where the view is seen:
    // halfway from x 0 to 100, a move to 200 runs from 50.
    const Rect shownFrom = view_.presentationFrame();
    stopFrameAnimation();
    view_.setFrame(frame);
    AnimationContext& context = AnimationContext::currentContext();
    if (!isShown() || !(context.duration() > 0) || shownFrom == frame) return;
    View* view = &view_;
    const Rect to = frame;
    view->setPresentationFrame(shownFrom);
    auto animation = std::make_shared<PresentationAnimation>(
        context.duration(), context.curve(),
        [view, shownFrom, to](double t) {
            view->setPresentationFrame(ViewAnimation::interpolate(shownFrom, to, t));
        },
        [view] { view->setPresentationFrame(std::nullopt); });
    frameAnimation_ = animation;
    context.adopt(animation);
    animation->startAnimation();
}

void ViewAnimator::setFrameOrigin(Point origin) {
    // Takes the model size, not the shown one, so an origin and a size set in turn both hold.
    setFrame(Rect(origin, view_.frame().size));
}

void ViewAnimator::setFrameSize(Size size) {
    setFrame(Rect(view_.frame().origin, size));
}

void ViewAnimator::setAlphaValue(double alpha) {
    const double shownFrom = view_.presentationAlpha_.value_or(view_.alphaValue());
    stopAlphaAnimation();
    view_.setAlphaValue(alpha);
    AnimationContext& context = AnimationContext::currentContext();
    // Read back from the view, since an override of setAlphaValue may store something other than
    // alpha.
    const double to = view_.alphaValue();
    if (!isShown() || !(context.duration() > 0) || shownFrom == to) return;
    View* view = &view_;
    view->setPresentationAlpha(shownFrom);
    auto animation = std::make_shared<PresentationAnimation>(
        context.duration(), context.curve(),
        [view, shownFrom, to](double t) { view->setPresentationAlpha(shownFrom + (to - shownFrom) * t); },
        [view] { view->setPresentationAlpha(std::nullopt); });
    alphaAnimation_ = animation;
    context.adopt(animation);
    animation->startAnimation();
}

}  // namespace platform
