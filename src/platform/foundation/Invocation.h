// platform::Invocation: a stored message, a receiver, one of its member functions and up to two
// object arguments, that can be sent later, once or many times. The invocation owns its receiver
// and its arguments, so a message sent late never reaches a freed object.
// An invocation has no lock: fill and send it from one thread at a time.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/foundation/Object.h"

namespace platform {

class Invocation : public std::enable_shared_from_this<Invocation> {
public:
    // Slots are numbered as the receiver and the member function take positions 0 and 1.
    static constexpr int kFirstArgumentSlot = 2;
    static constexpr int kLastArgumentSlot = 3;

    // The member function takes no argument or one or two shared pointers to Object subclasses.
    template <class Target, class... Args>
    static std::shared_ptr<Invocation> make(std::shared_ptr<Target> target,
                                            void (Target::*selector)(Args...)) {
        static_assert(sizeof...(Args) <= 2, "a stored message takes at most two object arguments");
        if (!target) throw std::invalid_argument("a stored message needs a receiver");
        if (!selector) throw std::invalid_argument("a stored message needs a member function");
        auto invocation = std::shared_ptr<Invocation>(new Invocation());
        invocation->target_ = target;
        invocation->arity_ = static_cast<int>(sizeof...(Args));
        invocation->send_ = [target, selector](const std::array<ObjectPtr, 2>& arguments) {
            callWith<Target, Args...>(*target, selector, arguments, std::index_sequence_for<Args...>{});
        };
        return invocation;
    }

    int numberOfArguments() const { return arity_; }

    // Stores an object in slot 2 or 3; other slots are ignored.
    void setArgument(ObjectPtr object, int slot) {
        if (slot < kFirstArgumentSlot || slot > kLastArgumentSlot) return;
        arguments_[static_cast<std::size_t>(slot - kFirstArgumentSlot)] = std::move(object);
    }
    ObjectPtr argument(int slot) const {
        if (slot < kFirstArgumentSlot || slot > kLastArgumentSlot) return nullptr;
        return arguments_[static_cast<std::size_t>(slot - kFirstArgumentSlot)];
    }
    std::shared_ptr<void> target() const { return target_; }

    // Sends the message on the calling thread with the arguments the slots hold now.
    void invoke() const { send_(arguments_); }

private:
    Invocation() = default;

    template <class Argument>
    static Argument cast(const ObjectPtr& object) {
        using Pointee = typename Argument::element_type;
        static_assert(std::is_base_of_v<Object, Pointee>,
                      "message arguments are platform::Object subclasses");
        if (!object) return nullptr;
        auto cast = std::dynamic_pointer_cast<Pointee>(object);
        if (!cast) throw std::invalid_argument("a stored message was given an argument of the wrong class");
        return cast;
    }

    template <class Target, class... Args, std::size_t... I>
    static void callWith(Target& target, void (Target::*selector)(Args...),
                         const std::array<ObjectPtr, 2>& arguments, std::index_sequence<I...>) {
        (target.*selector)(cast<std::decay_t<Args>>(arguments[I])...);
    }

    std::shared_ptr<void> target_;
    int arity_ = 0;
    std::array<ObjectPtr, 2> arguments_;
    std::function<void(const std::array<ObjectPtr, 2>&)> send_;
};

}  // namespace platform
