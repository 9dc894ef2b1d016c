// platform::Animation: a timed change, stepped a fixed number of times a second on the main run
// loop's clock, so that a test's virtual clock drives it. Subclasses say what each step does in
// setCurrentProgress. A blocking animation returns from startAnimation only when it has ended;
// meanwhile timers run and user input waits. Main thread only; hold animations by shared_ptr.
#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/RunLoop.h"

namespace platform {

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };
enum class AnimationBlockingMode { Blocking, Nonblocking };

// The curve's value for a time fraction from 0 to 1; 0 and 1 map to themselves.
double animationCurveValue(AnimationCurve curve, double t);

class Animation : public std::enable_shared_from_this<Animation> {
public:
    explicit Animation(double duration = 0.5, AnimationCurve curve = AnimationCurve::EaseInOut);
    virtual ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    double frameRate() const { return frameRate_; }
    void setFrameRate(double framesPerSecond);
    AnimationCurve animationCurve() const { return curve_; }
    void setAnimationCurve(AnimationCurve curve) { curve_ = curve; }
    AnimationBlockingMode animationBlockingMode() const { return blockingMode_; }
    void setAnimationBlockingMode(AnimationBlockingMode mode) { blockingMode_ = mode; }

    // Starts from progress 0; starting one that runs does nothing.
    void startAnimation();
    // Ends where it is now, without the last step.
    void stopAnimation();
    bool isAnimating() const { return animating_; }
    // The time fraction reached so far, 0 to 1.
    double currentProgress() const { return progress_; }
    // The curve's value at the current progress.
    double currentValue() const { return animationCurveValue(curve_, progress_); }

    // Every operation is optional; they are called on the main thread.
    std::function<bool(Animation&)> shouldStart;
    std::function<void(Animation&)> didEnd;   // after the last step (progress 1)
    std::function<void(Animation&)> didStop;  // after stopAnimation

    // Called for every animation that starts, before its first step; for tests that record what
    // the program animates. Returns the observer it replaces.
    static std::function<void(const Animation&)> setStartObserver(
        std::function<void(const Animation&)> observer);

protected:
    // One step; progress is the time fraction (the curve is not applied). The last step is 1.
    virtual void setCurrentProgress(double progress);
    // Before the first step and after the last (or after a stop).
    virtual void animationWillStart() {}
    virtual void animationDidFinish(bool completed) { (void)completed; }

private:
    void step();
    void finish(bool completed);

    double duration_;
    double frameRate_ = 20.0;
    AnimationCurve curve_;
    AnimationBlockingMode blockingMode_ = AnimationBlockingMode::Nonblocking;
    bool animating_ = false;
    double progress_ = 0;
    double startTime_ = 0;
    TimerId timer_ = 0;
    std::shared_ptr<Animation> selfHold_;
};

}  // namespace platform
