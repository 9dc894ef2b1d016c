// platform::AnimationContext: the settings that changes made through a view's animator(), and
// changes to layers made inside a grouping, use:
// the duration (0.25 s unless a grouping sets another) and a completion handler that runs once
// every animation started inside the grouping has ended. Groupings nest. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/kit/Animation.h"

namespace platform {

class AnimationContext {
public:
    static void beginGrouping();
    static void endGrouping();
    // The innermost open grouping, or the default settings outside any.
    static AnimationContext& currentContext();
    // Whether a grouping is open; layers animate their changes only inside one.
    static bool isGrouping();
    // Opens a grouping, runs `changes` in it and closes it.
    static void runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                  std::function<void()> completionHandler = {});

    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    AnimationCurve curve() const { return curve_; }
    void setCurve(AnimationCurve curve) { curve_ = curve; }
    void setCompletionHandler(std::function<void()> handler);

    // For the animator: an animation that belongs to the current grouping.
    void adopt(const std::shared_ptr<Animation>& animation);

    struct Group;

private:
    double duration_ = 0.25;
    AnimationCurve curve_ = AnimationCurve::EaseInOut;
    std::shared_ptr<Group> group_;
};

}  // namespace platform
