/*
 * Holds the open groupings as a stack, the last one being current. Each has its own shared Group,
 * which counts the animations it adopted; their end handlers lower the count. The completion
 * handler runs once the grouping is closed and its count is zero, so either the closing call or
 * the last animation to end may run it.
 */
#include "platform/kit/AnimationContext.h"

namespace platform {

// What a grouping waits for: its animations, and its own end.
struct AnimationContext::Group {
    int running = 0;
    bool closed = false;
    std::function<void()> completion;

    // The handler is moved out before it is called, so it runs once even if it leads back here.
    void maybeComplete() {
        if (!closed || running > 0 || !completion) return;
        auto handler = std::move(completion);
        completion = nullptr;
        handler();
    }
};

namespace {

std::vector<AnimationContext>& stack() {
    static std::vector<AnimationContext> contexts;
    return contexts;
}

AnimationContext& defaults() {
    static AnimationContext context;
    return context;
}

}  // namespace

void AnimationContext::beginGrouping() {
    AnimationContext context;
    // Only duration and curve are inherited. The group is new, so an outer handler does not wait
    // for an inner grouping's animations.
    if (!stack().empty()) {
        context.duration_ = stack().back().duration_;
        context.curve_ = stack().back().curve_;
    }
    context.group_ = std::make_shared<Group>();
    stack().push_back(std::move(context));
}

void AnimationContext::endGrouping() {
    if (stack().empty()) return;
    auto group = stack().back().group_;
    // Popped before the completion handler can run, so that handler sees the outer context as
    // current.
    stack().pop_back();
    group->closed = true;
    group->maybeComplete();
}

AnimationContext& AnimationContext::currentContext() {
    return stack().empty() ? defaults() : stack().back();
}

bool AnimationContext::isGrouping() {
    return !stack().empty();
}

void AnimationContext::runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                         std::function<void()> completionHandler) {
    beginGrouping();
    stack().back().setCompletionHandler(std::move(completionHandler));
    if (changes) changes(stack().back());
    endGrouping();
}

void AnimationContext::setCompletionHandler(std::function<void()> handler) {
    if (group_) group_->completion = std::move(handler);
}

// Must come before the animation starts: one that has already ended would not lower the count.
// Replaces its didEnd and didStop.
void AnimationContext::adopt(const std::shared_ptr<Animation>& animation) {
    if (!group_ || !animation) return;
    auto group = group_;
    ++group->running;
    auto done = [group](Animation&) {
        --group->running;
        group->maybeComplete();
    };
    animation->didEnd = done;
    animation->didStop = done;
}

}  // namespace platform
