// NXAction: a completion callback that one component hands to another. It stores a message (a
// receiver, a member function and up to two object arguments) that the other side sends later,
// once or several times, now or after a delay, optionally replacing the arguments at run time.
//
// The action and its message own the receiver and every argument (shared pointers), so a run
// that comes late, after a delay or after the maker has gone, never reaches a freed object.
// An action has no lock: it runs on the thread that calls a run operation; the delayed forms need
// a running run loop on that thread.
#pragma once

#include <memory>
#include <set>

#include "platform/foundation/Invocation.h"
#include "platform/foundation/Object.h"

class NXAction : public platform::Object, public std::enable_shared_from_this<NXAction> {
public:
    using Object = platform::ObjectPtr;

    NXAction() = default;

    // An action without a message: running it does nothing.
    static std::shared_ptr<NXAction> action();

    // Each factory throws std::invalid_argument when the receiver is null.
    template <class Target, class... Args>
    static std::shared_ptr<NXAction> actionWithTarget(std::shared_ptr<Target> target,
                                                      void (Target::*selector)(Args...)) {
        auto made = std::make_shared<NXAction>();
        made->setDelayMessage(platform::Invocation::make(std::move(target), selector));
        return made;
    }
    template <class Target, class... Args>
    static std::shared_ptr<NXAction> actionWithTarget(std::shared_ptr<Target> target,
                                                      void (Target::*selector)(Args...), Object object) {
        auto made = actionWithTarget(std::move(target), selector);
        if (object) {
            made->delayMessage_->setArgument(object, kSlot1);
            made->parameterContainer().insert(std::move(object));
        }
        return made;
    }
    template <class Target, class... Args>
    static std::shared_ptr<NXAction> actionWithTarget(std::shared_ptr<Target> target,
                                                      void (Target::*selector)(Args...), Object first,
                                                      Object second) {
        auto made = actionWithTarget(std::move(target), selector);
        made->fillSlots(first, second, true);
        return made;
    }

    // The set of argument objects given when the action was made, held for its life.
    std::set<Object>& parameterContainer();

    // The same action, one more reference.
    std::shared_ptr<NXAction> copy() { return shared_from_this(); }

    void exe();
    void exeDelay(float seconds);
    // A non-null object replaces the first argument; a null one keeps what the slot holds.
    void exeWithObject(Object object);
    void exeWithObject_Delay(Object object, float seconds);
    // With only the second object given, it moves up to the first argument.
    void exeWithObject_withObject(Object first, Object second);
    void exeWithObject_withObject_Delay(Object first, Object second, float seconds);

    std::shared_ptr<platform::Invocation> delayMessage() const { return delayMessage_; }
    void setDelayMessage(std::shared_ptr<platform::Invocation> message) {
        delayMessage_ = std::move(message);
    }

private:
    static constexpr int kSlot1 = platform::Invocation::kFirstArgumentSlot;
    static constexpr int kSlot2 = platform::Invocation::kFirstArgumentSlot + 1;

    void fillSlots(const Object& first, const Object& second, bool holdArguments);
    void schedule(float seconds);

    std::shared_ptr<platform::Invocation> delayMessage_;
    std::unique_ptr<std::set<Object>> tempParams_;
};
