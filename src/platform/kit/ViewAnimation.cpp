/*
 * Steps the frames and alphas of a list of views as the base Animation advances. The start hook
 * resolves the entries into running_, one slot per entry at the same index; each progress step
 * then reads those slots and writes the views' model values. The finish hook hides the faded-out
 * views, but only after a completed run.
 */
#include "platform/kit/ViewAnimation.h"

#include "platform/kit/View.h"

namespace platform {

ViewAnimation::ViewAnimation(std::vector<ViewAnimationEntry> entries)
    : Animation(0.5, AnimationCurve::EaseInOut), entries_(std::move(entries)) {}

Rect ViewAnimation::interpolate(const Rect& from, const Rect& to, double t) {
    // t is not clamped here; from 10 to 30 at 0.25 gives 15.
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return Rect(mix(from.origin.x, to.origin.x), mix(from.origin.y, to.origin.y),
                mix(from.size.width, to.size.width), mix(from.size.height, to.size.height));
}

void ViewAnimation::animationWillStart() {
    running_.clear();
    for (const auto& entry : entries_) {
        Running r;
        if (entry.target) {
            r.from = entry.startFrame.value_or(entry.target->frame());
            r.to = entry.endFrame.value_or(entry.target->frame());
            r.moves = entry.startFrame || entry.endFrame;
            if (r.moves) entry.target->setFrame(r.from);
            if (entry.effect == ViewAnimationEffect::FadeIn && entry.target->isHidden()) {
                // Alpha drops to 0 before the view is unhidden, or it could show at its old alpha
                // first.
                entry.target->setAlphaValue(0);
                entry.target->setHidden(false);
            }
        }
        // An entry without a target still gets a slot, which keeps the indexes of both lists
        // matched.
        running_.push_back(r);
    }
}

void ViewAnimation::setCurrentProgress(double progress) {
    Animation::setCurrentProgress(progress);
    const double value = currentValue();
    for (size_t i = 0; i < entries_.size() && i < running_.size(); ++i) {
        const auto& entry = entries_[i];
        if (!entry.target) continue;
        if (running_[i].moves) entry.target->setFrame(interpolate(running_[i].from, running_[i].to, value));
        if (entry.effect == ViewAnimationEffect::FadeIn) entry.target->setAlphaValue(value);
        if (entry.effect == ViewAnimationEffect::FadeOut) entry.target->setAlphaValue(1.0 - value);
    }
}

void ViewAnimation::animationDidFinish(bool completed) {
    if (!completed) return;
    for (const auto& entry : entries_) {
        if (entry.target && entry.effect == ViewAnimationEffect::FadeOut) {
            // Hidden first, so that the reset to full alpha does not show.
            entry.target->setHidden(true);
            entry.target->setAlphaValue(1.0);
        }
    }
}

}  // namespace platform
