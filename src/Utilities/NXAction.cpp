/*
 * Runs a stored message now or later. The run operations first put any given objects into the
 * message's argument slots, then invoke it directly or through schedule(). Those slots are the
 * shared state: an object given for one run stays there for later runs until replaced.
 */
#include "Utilities/NXAction.h"

#include "platform/foundation/RunLoop.h"

std::shared_ptr<NXAction> NXAction::action() {
    return std::make_shared<NXAction>();
}

std::set<NXAction::Object>& NXAction::parameterContainer() {
    if (!tempParams_) tempParams_ = std::make_unique<std::set<Object>>();
    return *tempParams_;
}

// A null object leaves its slot untouched, so a lone first object keeps the old second argument.
// Only the factory passes holdArguments as true; run-time arguments do not enter the container.
void NXAction::fillSlots(const Object& first, const Object& second, bool holdArguments) {
    if (!delayMessage_) return;
    auto place = [&](const Object& object, int slot) {
        delayMessage_->setArgument(object, slot);
        if (holdArguments) parameterContainer().insert(object);
    };
    if (first) {
        place(first, kSlot1);
        if (second) place(second, kSlot2);
    } else if (second) {
        place(second, kSlot1);
    }
}

void NXAction::schedule(float seconds) {
    // The message is shared, not copied: arguments replaced before the delay ends are the ones
    // this run sends.
    if (!delayMessage_) return;
    // The scheduled run keeps the message alive, not the action.
    platform::RunLoop::current().performAfterDelay(seconds, [message = delayMessage_] { message->invoke(); });
}

void NXAction::exe() {
    if (delayMessage_) delayMessage_->invoke();
}

void NXAction::exeDelay(float seconds) {
    schedule(seconds);
}

void NXAction::exeWithObject(Object object) {
    if (object && delayMessage_) delayMessage_->setArgument(std::move(object), kSlot1);
    exe();
}

void NXAction::exeWithObject_Delay(Object object, float seconds) {
    if (object && delayMessage_) delayMessage_->setArgument(std::move(object), kSlot1);
    schedule(seconds);
}

void NXAction::exeWithObject_withObject(Object first, Object second) {
    fillSlots(first, second, false);
    exe();
}

void NXAction::exeWithObject_withObject_Delay(Object first, Object second, float seconds) {
    fillSlots(first, second, false);
    schedule(seconds);
}
