/*
 * Runs actions made from a receiver and one of its methods, and checks what reaches that method
 * from the arguments given at creation and at each run. Argument slots outlive a run: an object
 * passed to one run replaces the slot's content and serves later runs, while a null leaves it
 * alone. A null receiver and an object of the wrong type are expected to throw
 * std::invalid_argument. The delayed case needs the current run loop to turn, since its message
 * fires while runUntil drives the loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utilities/NXAction.h"
#include "platform/foundation/RunLoop.h"

namespace {

struct Item : platform::Object {
    explicit Item(std::string n) : name(std::move(n)) {}
    std::string name;
};
struct OtherObject : platform::Object {};

struct Receiver {
    std::vector<std::string> received;
    int plainCalls = 0;

    void plain() { ++plainCalls; }
    // A null argument is recorded as a nil marker, so an empty slot shows up in the list instead
    // of crashing the test.
    void take(std::shared_ptr<Item> item) { received.push_back(item ? item->name : "<nil>"); }
    void takeTwo(std::shared_ptr<Item> a, std::shared_ptr<Item> b) {
        received.push_back((a ? a->name : "<nil>") + "," + (b ? b->name : "<nil>"));
    }
};

std::shared_ptr<Item> item(const char* name) {
    return std::make_shared<Item>(name);
}

}  // namespace

TEST(NXAction, ArgumentGivenAtCreationIsReplacedByRunsAndKeptForLaterRuns) {
    auto receiver = std::make_shared<Receiver>();
    auto action = NXAction::actionWithTarget(receiver, &Receiver::take, item("made"));
    action->exe();
    action->exeWithObject(item("new"));
    action->exe();
    action->exeWithObject(nullptr);  // a null object keeps what the slot holds
    EXPECT_EQ(receiver->received, (std::vector<std::string>{"made", "new", "new", "new"}));
    EXPECT_EQ(action->parameterContainer().size(), 1u);
}

TEST(NXAction, TwoObjectFormsFillSlotsByTheMoveUpRule) {
    struct Case {
        const char* first;
        const char* second;
        const char* expected;
    };
    const Case cases[] = {
        {"a", "b", "a,b"},
        {nullptr, "b", "b,<nil>"},  // only the second given: it moves up
        {nullptr, nullptr, "<nil>,<nil>"},
        {"a", nullptr, "a,<nil>"},
    };
    for (const Case& c : cases) {
        auto receiver = std::make_shared<Receiver>();
        auto toItem = [](const char* n) { return n ? item(n) : nullptr; };
        auto made =
            NXAction::actionWithTarget(receiver, &Receiver::takeTwo, toItem(c.first), toItem(c.second));
        made->exe();
        // The same pair goes in once at creation and once at the run, so the receiver must end up
        // with two equal entries: a null and b put b in slot 1 and leave slot 2 empty both ways.
        auto run = NXAction::actionWithTarget(receiver, &Receiver::takeTwo);
        run->exeWithObject_withObject(toItem(c.first), toItem(c.second));
        EXPECT_EQ(receiver->received, (std::vector<std::string>{c.expected, c.expected}))
            << (c.first ? c.first : "nil") << " / " << (c.second ? c.second : "nil");
    }

    // Slot 2 keeps its earlier object when the run gives only one.
    auto receiver = std::make_shared<Receiver>();
    auto action = NXAction::actionWithTarget(receiver, &Receiver::takeTwo, item("a"), item("b"));
    // The lone c moves up to slot 1 and replaces a, and b stays in slot 2, hence "c,b".
    action->exeWithObject_withObject(nullptr, item("c"));
    EXPECT_EQ(receiver->received.back(), "c,b");
}

TEST(NXAction, CopyIsTheSameActionAndOutlivesNothing) {
    auto receiver = std::make_shared<Receiver>();
    auto action = NXAction::actionWithTarget(receiver, &Receiver::plain);
    {
        auto copy = action->copy();
        EXPECT_EQ(copy.get(), action.get());
    }
    action->exe();
    EXPECT_EQ(receiver->plainCalls, 1);
}

TEST(NXAction, FailuresAndEmptyActions) {
    std::shared_ptr<Receiver> none;
    EXPECT_THROW(NXAction::actionWithTarget(none, &Receiver::plain), std::invalid_argument);
    EXPECT_NO_THROW(NXAction::action()->exe());
    EXPECT_NO_THROW(NXAction::action()->exeWithObject_withObject(item("a"), item("b")));

    auto receiver = std::make_shared<Receiver>();
    auto action = NXAction::actionWithTarget(receiver, &Receiver::take);
    // The object's type is checked when the run supplies it, and the method is not entered: the
    // list stays empty.
    EXPECT_THROW(action->exeWithObject(std::make_shared<OtherObject>()), std::invalid_argument);
    EXPECT_TRUE(receiver->received.empty());
}

TEST(NXAction, DelayedRunKeepsReceiverAndArgumentAliveAfterTheCallerLetsGo) {
    struct Recorder {
        std::shared_ptr<std::vector<std::string>> out;
        void take(std::shared_ptr<Item> item) { out->push_back(item->name); }
    };
    auto out = std::make_shared<std::vector<std::string>>();
    std::weak_ptr<Recorder> watch;
    {
        auto recorder = std::make_shared<Recorder>(Recorder{out});
        watch = recorder;
        auto action = NXAction::actionWithTarget(recorder, &Recorder::take);
        // The action and the local recorder both go out of scope right after this block, so only
        // the scheduled message can keep the receiver and the argument for the 0.05 seconds.
        action->exeWithObject_Delay(item("late"), 0.05f);
        EXPECT_TRUE(out->empty());  // not yet: it waits for the run loop
    }
    EXPECT_FALSE(watch.expired());  // the scheduled message owns its receiver
    // The wait ends as soon as the list is filled; the 5 seconds only bound a failing run.
    ASSERT_TRUE(platform::RunLoop::current().runUntil([&] { return !out->empty(); }, 5.0));
    EXPECT_EQ(*out, (std::vector<std::string>{"late"}));
    // Once it has fired, the message is dropped and with it the receiver.
    EXPECT_TRUE(platform::RunLoop::current().runUntil([&] { return watch.expired(); }, 5.0));
}
