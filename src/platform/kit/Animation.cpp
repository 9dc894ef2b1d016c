#include "platform/kit/Animation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

std::function<void(const Animation&)>& startObserver() {
    static std::function<void(const Animation&)> observer;
    return observer;
}

// Steps that land this close to the end count as the end, whatever the clock's rounding.
constexpr double EndTolerance = 1e-6;

}  // namespace

double animationCurveValue(AnimationCurve curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
        case AnimationCurve::Linear:
            return t;
        case AnimationCurve::EaseIn:
            return 1.0 - std::cos(t * std::numbers::pi / 2);
        case AnimationCurve::EaseOut:
            return std::sin(t * std::numbers::pi / 2);
        case AnimationCurve::EaseInOut:
            return (1.0 - std::cos(t * std::numbers::pi)) / 2;
    }
    return t;
}

Animation::Animation(double duration, AnimationCurve curve) : duration_(duration), curve_(curve) {}

Animation::~Animation() {
    if (timer_) RunLoop::main().cancel(timer_);
}

void Animation::setFrameRate(double framesPerSecond) {
    if (framesPerSecond > 0 && std::isfinite(framesPerSecond)) frameRate_ = framesPerSecond;
}

std::function<void(const Animation&)> Animation::setStartObserver(
    std::function<void(const Animation&)> observer) {
    auto previous = std::move(startObserver());
    startObserver() = std::move(observer);
    return previous;
}

void Animation::startAnimation() {
    if (animating_) return;
    if (shouldStart && !shouldStart(*this)) return;
    // A running animation keeps itself alive, so callers may drop it once started.
    selfHold_ = weak_from_this().lock();
    animating_ = true;
    progress_ = 0;
    startTime_ = RunLoop::clock().now();
    if (startObserver()) startObserver()(*this);
    animationWillStart();
    if (!(duration_ > 0)) {
        progress_ = 1;
        setCurrentProgress(1);
        finish(true);
        return;
    }
    // The destructor cancels the timer, so the raw pointer never outlives the animation.
    timer_ = RunLoop::main().scheduleRepeatingTimer(1.0 / frameRate_, [this] { step(); });
    if (blockingMode_ != AnimationBlockingMode::Blocking) return;
    auto keep = selfHold_;
    const bool virtualTime = dynamic_cast<const VirtualClock*>(&RunLoop::clock()) != nullptr;
    QEventLoop loop;
    while (animating_) {
        if (virtualTime) {
            RunLoop::main().runFor(1.0 / frameRate_);
            continue;
        }
        // Work queued with perform() runs meanwhile, as under a virtual clock: a nested loop alone
        // leaves what was queued before the running handler began until something new is queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        loop.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
}

void Animation::step() {
    if (!animating_) return;
    const double elapsed = RunLoop::clock().now() - startTime_;
    double progress = std::clamp(elapsed / duration_, 0.0, 1.0);
    if (progress > 1.0 - EndTolerance) progress = 1.0;
    progress_ = progress;
    auto keep = selfHold_;
    setCurrentProgress(progress);
    if (progress >= 1.0) finish(true);
}

void Animation::stopAnimation() {
    if (!animating_) return;
    finish(false);
}

void Animation::finish(bool completed) {
    auto keep = std::move(selfHold_);
    animating_ = false;
    if (timer_) {
        RunLoop::main().cancel(timer_);
        timer_ = 0;
    }
    animationDidFinish(completed);
    if (completed && didEnd) didEnd(*this);
    if (!completed && didStop) didStop(*this);
}

void Animation::setCurrentProgress(double progress) {
    progress_ = progress;
}

}  // namespace platform
