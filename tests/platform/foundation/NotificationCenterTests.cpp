/*
 * Exercises a notification center from matching and delivery order up to changes made while a post
 * is under way. The first tests run on one thread and record calls in a counter or a vector, which
 * shows who was called and in what order. The last two post from other threads and check the rule
 * that callers lean on: once removeObserver returns, the callback is no longer running, so what it
 * refers to may be freed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/foundation/NotificationCenter.h"

using platform::Notification;
using platform::NotificationCenter;
using platform::ObserverToken;

namespace {

// Just the addresses of these two matter, as sender identities; their values are not read.
int senderA = 0;
int senderB = 0;

TEST(NotificationCenter, DeliversByNameAndSenderInRegistrationOrder) {
    struct Case {
        const char* observedName;
        const void* observedSender;
        const char* postedName;
        const void* postedSender;
        bool delivered;
    };
    // An empty observed name matches any name and a null observed sender any sender. The reverse
    // does not hold: an observer bound to senderA is not called for a post whose sender is null.
    const Case cases[] = {
        {"Done", nullptr, "Done", &senderA, true},   {"Done", nullptr, "Other", &senderA, false},
        {"Done", &senderA, "Done", &senderA, true},  {"Done", &senderA, "Done", &senderB, false},
        {"Done", &senderA, "Done", nullptr, false},  {"", nullptr, "Anything", &senderB, true},
        {"", &senderB, "Anything", &senderA, false},
    };
    for (const auto& c : cases) {
        // A new center for each row keeps observers of earlier rows out of the count.
        NotificationCenter center;
        int calls = 0;
        center.addObserver(c.observedName, c.observedSender, [&](const Notification&) { ++calls; });
        center.post(c.postedName, c.postedSender);
        EXPECT_EQ(calls, c.delivered ? 1 : 0) << c.observedName << " / " << c.postedName;
    }

    NotificationCenter center;
    std::vector<int> order;
    for (int i = 0; i < 4; ++i)
        center.addObserver("N", nullptr, [&order, i](const Notification&) { order.push_back(i); });
    center.post("N", &senderA, std::string("payload"), {{"count", 3}});
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));

    Notification seen;
    center.addObserver("N", nullptr, [&](const Notification& n) { seen = n; });
    center.post("N", &senderA, std::string("payload"), {{"count", 3}});
    EXPECT_EQ(seen.sender, &senderA);
    // any_cast throws unless the exact stored type is named, which is why the payload is posted as
    // std::string and not as a bare literal.
    EXPECT_EQ(std::any_cast<std::string>(seen.object), "payload");
    EXPECT_EQ(std::any_cast<int>(seen.userInfo.at("count")), 3);
}

TEST(NotificationCenter, ChangesDuringAPostApplyAsExpected) {
    NotificationCenter center;
    std::vector<std::string> calls;
    // Declared ahead of the callbacks, which capture them by reference. The tokens are filled in
    // when addObserver returns, before the first post reads them. The value 0 means "not
    // registered yet", so !added adds the extra observer just once.
    ObserverToken second = 0, self = 0, added = 0;
    // The first observer removes a later one and adds a new one; the new one waits for the next post.
    center.addObserver("N", nullptr, [&](const Notification&) {
        calls.push_back("first");
        center.removeObserver(second);
        if (!added)
            added = center.addObserver("N", nullptr, [&](const Notification&) { calls.push_back("added"); });
    });
    second = center.addObserver("N", nullptr, [&](const Notification&) { calls.push_back("second"); });
    self = center.addObserver("N", nullptr, [&](const Notification&) {
        calls.push_back("self");
        center.removeObserver(self);
    });
    // "first" removes "second" before its turn comes, and "self" then removes itself from within
    // its own call. That removal must not wait for the running call to end, or the post would
    // never return.
    center.post("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self"}));
    calls.clear();
    center.post("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));

    // Removing an unknown or already removed token is harmless.
    center.removeObserver(0);
    center.removeObserver(second);
    center.removeObserver(987654);
}

TEST(NotificationCenter, ObserverMayPostFromItsCallback) {
    NotificationCenter center;
    std::vector<std::string> calls;
    center.addObserver("Outer", nullptr, [&](const Notification&) {
        calls.push_back("outer");
        // A center that held a plain mutex while calling observers would hang on this inner post.
        center.post("Inner");
    });
    center.addObserver("Inner", nullptr, [&](const Notification&) { calls.push_back("inner"); });
    center.post("Outer");
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner"}));
}

TEST(NotificationCenter, RemovalWaitsForACallRunningOnAnotherThread) {
    NotificationCenter center;
    std::atomic<bool> entered{false}, finished{false};
    const ObserverToken token = center.addObserver("N", nullptr, [&](const Notification&) {
        entered = true;
        // Keeps the callback busy long enough that a removal which did not wait would normally
        // return while finished is still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    });
    std::thread poster([&] { center.post("N"); });
    while (!entered) std::this_thread::yield();
    center.removeObserver(token);
    // Has to come before the join, after which finished would be true in any case.
    EXPECT_TRUE(finished);
    poster.join();
}

TEST(NotificationCenter, ConcurrentPostsAndRegistrationsAreSafe) {
    NotificationCenter center;
    std::atomic<int> delivered{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t)
        posters.emplace_back([&] {
            while (!stop) center.post("N");
        });
    for (int i = 0; i < 300; ++i) {
        // Each observer owns the counter it touches, so a call after removal would be a use after free.
        auto counter = std::make_unique<std::atomic<int>>(0);
        const ObserverToken token =
            center.addObserver("N", nullptr, [&delivered, c = counter.get()](const Notification&) {
                ++*c;
                ++delivered;
            });
        std::this_thread::yield();
        if (i == 0) {
            // On a loaded machine the posters may not have run yet: the first observer waits for a
            // post, so that posting and removal surely overlap.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // If the ten seconds run out the loop simply goes on, and the check of delivered at
            // the end decides.
            while (counter->load() == 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        }
        center.removeObserver(token);
        // Freed only after removeObserver has returned. In the other order a poster could still
        // increment the counter through its raw pointer.
        counter.reset();
    }
    // The posters loop until they see this, so it must be set before they are joined.
    stop = true;
    for (auto& t : posters) t.join();
    EXPECT_GT(delivered.load(), 0);
}

}  // namespace
