// The setters of a layer's animatable values, and the presentation that follows them.
#include <algorithm>

#include "platform/kit/AnimationContext.h"
#include "platform/kit/Layer.h"
#include "platform/kit/PresentationAnimation.h"

namespace platform {

namespace {

double blend(double a, double b, double t) {
    return a + (b - a) * t;
}

Point blend(Point a, Point b, double t) {
    return {blend(a.x, b.x, t), blend(a.y, b.y, t)};
}

Rect blend(const Rect& a, const Rect& b, double t) {
    return Rect(blend(a.origin, b.origin, t),
                Size(blend(a.width(), b.width(), t), blend(a.height(), b.height(), t)));
}

// Entry by entry: a turn to a side and back to the front passes through a narrowed picture, which
// is how the turn looks from in front anyway.
Transform3D blend(const Transform3D& a, const Transform3D& b, double t) {
    Transform3D r;
    double* out = &r.m11;
    const double* from = &a.m11;
    const double* to = &b.m11;
    for (int i = 0; i < 16; ++i) out[i] = blend(from[i], to[i], t);
    return r;
}

}  // namespace

bool Layer::animatesChanges() {
    return AnimationContext::isGrouping() && AnimationContext::currentContext().duration() > 0;
}

bool Layer::isAnimating() const {
    return std::any_of(animations_.begin(), animations_.end(),
                       [](const auto& animation) { return animation && animation->isAnimating(); });
}

void Layer::stopAnimation(AnimatedProperty property) {
    if (!animations_[property]) return;
    auto old = std::move(animations_[property]);
    old->stopAnimation();
}

void Layer::removeAllAnimations() {
    for (int p = 0; p < PropertyCount; ++p) stopAnimation(static_cast<AnimatedProperty>(p));
}

template <class T>
void Layer::changeAnimated(AnimatedProperty property, T& model, std::optional<T>& shown, const T& value) {
    // The same value again leaves a running animation toward it alone.
    if (model == value) return;
    const T from = shown.value_or(model);
    stopAnimation(property);
    model = value;
    if (animatesChanges() && !(from == value)) {
        AnimationContext& context = AnimationContext::currentContext();
        shown = from;
        std::optional<T>* presented = &shown;
        auto animation = std::make_shared<PresentationAnimation>(
            context.duration(), context.curve(),
            [this, presented, from, value](double t) {
                *presented = blend(from, value, t);
                changed();
            },
            [this, presented] {
                presented->reset();
                changed();
            });
        animations_[property] = animation;
        context.adopt(animation);
        animation->startAnimation();
    }
    changed();
}

void Layer::setBounds(const Rect& bounds) {
    // Only a new size asks for layout; a new origin scrolls the sublayers.
    if (bounds_.size != bounds.size) needsLayout_ = true;
    changeAnimated(BoundsProperty, bounds_, shownBounds_, bounds);
}

void Layer::setPosition(Point position) {
    changeAnimated(PositionProperty, position_, shownPosition_, position);
}

void Layer::setZPosition(double z) {
    changeAnimated(ZPositionProperty, zPosition_, shownZPosition_, z);
}

void Layer::setTransform(const Transform3D& transform) {
    changeAnimated(TransformProperty, transform_, shownTransform_, transform);
}

void Layer::setFrame(const Rect& frame) {
    setBounds(Rect(bounds_.origin, frame.size));
    setPosition(
        {frame.minX() + anchorPoint_.x * frame.width(), frame.minY() + anchorPoint_.y * frame.height()});
}

}  // namespace platform
