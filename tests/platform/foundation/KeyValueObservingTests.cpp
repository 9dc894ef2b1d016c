/*
 * Checks change notices between objects and the bindings built on them. A setter brackets its
 * change with willChangeValueForKey and didChangeValueForKey; observers of the key are then told,
 * followed by those of keys declared to depend on it. A Binding listens to one key, passes its
 * value through a transformer to the target, and sends edits from the target back through the
 * reverse. Observers and bindings may end in the middle of this, and the observed object may be
 * destroyed before its binding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/KeyValueObserving.h"

namespace {

class Track : public platform::ObservableObject {
public:
    int volume() const { return volume_; }
    // The assignment must stand between the two calls, because an observer reads the new value
    // from within its callback.
    void setVolume(int v) {
        willChangeValueForKey("volume");
        volume_ = v;
        didChangeValueForKey("volume");
    }
    void setTitle(std::string t) {
        willChangeValueForKey("title");
        title_ = std::move(t);
        didChangeValueForKey("title");
    }

private:
    int volume_ = 0;
    std::string title_;
};

TEST(ObservableObject, TellsObserversOfTheKeyAndOfAllKeysAfterTheChange) {
    Track track;
    std::vector<std::string> seen;
    int volumeSeen = -1;
    // volumeSeen is read from the object during the callback, so a notice sent before the
    // assignment would record 0 instead of 7.
    track.addObserver("volume", [&](const std::string& key) {
        seen.push_back("volume:" + key);
        volumeSeen = track.volume();
    });
    // An empty key subscribes to every key of the object; the callback's argument tells which one
    // changed.
    track.addObserver("", [&](const std::string& key) { seen.push_back("all:" + key); });

    track.setVolume(7);
    track.setTitle("Intro");
    EXPECT_EQ(seen, (std::vector<std::string>{"volume:volume", "all:volume", "all:title"}));
    EXPECT_EQ(volumeSeen, 7);

    // A copy has the value but none of the original's observers.
    Track copy = track;
    seen.clear();
    copy.setVolume(3);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(copy.volume(), 3);
}

TEST(ObservableObject, ObserverRemovedDuringAChangeIsNotCalledAgain) {
    Track track;
    std::vector<std::string> calls;
    // The callbacks capture these by reference, since a token is known only after addObserver
    // returns. Both must outlive the setVolume calls.
    platform::ObserverToken later = 0, self = 0;
    track.addObserver("volume", [&](const std::string&) {
        calls.push_back("first");
        track.removeObserver(later);
    });
    later = track.addObserver("volume", [&](const std::string&) { calls.push_back("later"); });
    self = track.addObserver("volume", [&](const std::string&) {
        calls.push_back("self");
        track.removeObserver(self);
    });
    // In the first change, first removes later before its turn, and self runs once and removes
    // itself. In the second, first alone is left and removes the same token again, which must do
    // no harm.
    track.setVolume(1);
    track.setVolume(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self", "first"}));
}

// A settings facade: every shown key depends on one umbrella key, as a form that refreshes all of
// its fields when the whole record is replaced.
class Settings : public platform::ObservableObject {
public:
    // The first argument is the dependent key and the list is what it depends on. A change of rate
    // thus reaches rateText, then summary, then canEdit, while record leads straight to both
    // rateText and canEdit.
    Settings() {
        setKeyPathsForValuesAffectingKey("rateText", {"rate", "record"});
        setKeyPathsForValuesAffectingKey("summary", {"rateText"});
        setKeyPathsForValuesAffectingKey("canEdit", {"record", "summary"});
    }
    platform::Value valueForKey(const std::string& key) const override {
        if (key == "rate") return rate_;
        if (key == "rateText") return rate_ < 0 ? platform::Value() : platform::Value(std::to_string(rate_));
        return {};
    }
    // An edit of rateText is stored as rate, and only rate is announced; the notice for rateText
    // follows from the declared dependency.
    void setValueForKey(const platform::Value& value, const std::string& key) override {
        if (key != "rate" && key != "rateText") return;
        willChangeValueForKey("rate");
        // The model keeps rates within its limits.
        rate_ = static_cast<int>(std::min<std::int64_t>(value.toInteger(), 320));
        didChangeValueForKey("rate");
    }
    void replaceRecord() {
        willChangeValueForKey("record");
        didChangeValueForKey("record");
    }

private:
    int rate_ = 128;
};

// A class-wide dependency given by overriding instead of declaring.
class Derived : public Settings {
public:
    // Other keys must go on to the base method, or the dependencies declared in the Settings
    // constructor would be lost for this class.
    std::vector<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const override {
        if (key == "selectedObject") return {"selectionIndex"};
        return Settings::keyPathsForValuesAffectingValueForKey(key);
    }
};

TEST(ObservableObject, DependentKeysAreAnnouncedOnceEachThroughChainsAndCycles) {
    Settings settings;
    std::vector<std::string> seen;
    // The observers are added in the reverse of the order expected below, so that order has to
    // come from the dependencies and not from registration.
    for (const char* key : {"canEdit", "summary", "rateText", "rate"})
        settings.addObserver(key, [&](const std::string& k) { seen.push_back(k); });
    settings.addObserver("", [&](const std::string& k) { seen.push_back("all:" + k); });

    settings.setValueForKey(96, "rate");
    EXPECT_EQ(seen, (std::vector<std::string>{"rate", "all:rate", "rateText", "all:rateText", "summary",
                                              "all:summary", "canEdit", "all:canEdit"}));
    seen.clear();
    settings.replaceRecord();
    // Dependents are told level by level: rateText and canEdit depend on record directly, and
    // summary only through rateText. summary would lead to canEdit again, but that key has already
    // been told. record has no observer of its own, so it shows up just as all:record.
    EXPECT_EQ(seen, (std::vector<std::string>{"all:record", "rateText", "all:rateText", "canEdit",
                                              "all:canEdit", "summary", "all:summary"}));

    // A cycle ends instead of recursing, and a key is never announced as its own dependent.
    settings.setKeyPathsForValuesAffectingKey("rate", {"canEdit"});
    // The new dependency closes the ring rate, rateText, summary, canEdit and back to rate.
    seen.clear();
    settings.setValueForKey(64, "rate");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "rate"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "canEdit"), 1);

    Derived derived;
    int selectedObjectChanges = 0;
    derived.addObserver("selectedObject", [&](const std::string&) { ++selectedObjectChanges; });
    // Nothing announces selectedObject itself, so the single notice can come only from the
    // overridden method.
    derived.willChangeValueForKey("selectionIndex");
    derived.didChangeValueForKey("selectionIndex");
    EXPECT_EQ(selectedObjectChanges, 1);
}

TEST(Binding, KeepsATargetInStepThroughANamedTransformer) {
    using platform::Value;
    platform::ValueTransformer::setValueTransformer(
        std::make_shared<platform::FunctionValueTransformer>(
            [](const Value& v) { return v.isNull() ? Value("keep origin") : Value(v.toString() + " Kbps"); },
            [](const Value& v) {
                // Takes the five characters of " Kbps" off the end, so "999 Kbps" becomes "999".
                // Text of five characters or fewer passes whole.
                const std::string text = v.toString();
                return Value(text.size() > 5 ? text.substr(0, text.size() - 5) : text);
            }),
        "TestKbpsTransformer");
    Settings settings;
    std::vector<std::string> shown;
    platform::Binding binding(
        settings, "rateText", [&](const Value& v) { shown.push_back(v.toString()); }, "TestKbpsTransformer");
    EXPECT_EQ(shown, (std::vector<std::string>{"128 Kbps"}));  // set at once
    settings.setValueForKey(256, "rate");                      // through the dependent key
    EXPECT_EQ(shown.back(), "256 Kbps");

    // An edit comes back reverse-transformed; the model's own limit then shows in the target.
    EXPECT_TRUE(binding.targetValueChanged("999 Kbps"));
    EXPECT_EQ(settings.valueForKey("rate").toInteger(), 320);
    EXPECT_EQ(shown.back(), "320 Kbps");

    // Null model values reach the transformer as null.
    settings.setValueForKey(-1, "rate");
    EXPECT_EQ(shown.back(), "keep origin");

    binding.unbind();
    const std::size_t count = shown.size();
    settings.setValueForKey(64, "rate");
    EXPECT_EQ(shown.size(), count);
    EXPECT_FALSE(binding.targetValueChanged("1 Kbps"));

    // An unknown transformer name fails when the binding is made, not later when a value arrives.
    EXPECT_THROW(platform::Binding(
                     settings, "rate", [](const Value&) {}, "NoSuchTransformer"),
                 std::invalid_argument);
    // Setting null removes the name. The registry is shared by the whole process, so a transformer
    // left behind would be visible to other tests.
    platform::ValueTransformer::setValueTransformer(nullptr, "TestKbpsTransformer");
    EXPECT_EQ(platform::ValueTransformer::valueTransformerForName("TestKbpsTransformer"), nullptr);
}

TEST(Binding, OneWayTransformersRefuseEditsAndTheObjectMayGoFirst) {
    using platform::Value;
    // With no reverse function there is no way to turn target text into a model value, so the edit
    // below is refused and rate stays 128.
    auto upper = std::make_shared<platform::FunctionValueTransformer>(
        [](const Value& v) { return Value(v.toString() + "!"); });
    auto settings = std::make_unique<Settings>();
    Value last;
    auto binding = std::make_unique<platform::Binding>(
        *settings, "rate", [&](const Value& v) { last = v; }, upper);
    EXPECT_EQ(last.toString(), "128!");
    EXPECT_FALSE(binding->targetValueChanged("5"));
    EXPECT_EQ(settings->valueForKey("rate").toInteger(), 128);

    // The binding outlives its object here. It must notice this and answer null or false instead
    // of reaching into freed memory.
    settings.reset();
    EXPECT_TRUE(binding->transformedValue().isNull());
    EXPECT_FALSE(binding->targetValueChanged("5"));
    binding.reset();  // unbinding from a destroyed object does nothing
}

}  // namespace
