// platform::ObservableObject: base for model classes whose properties others watch. A setter
// brackets its change with willChangeValueForKey/didChangeValueForKey; observers of that key,
// observers of every key (""), and observers of the keys that depend on it are then called.
//
// platform::ValueTransformer and platform::Binding: a binding keeps a target (a control's value,
// a label's text) in step with one key of an object, through a named transformer when the model
// value and the shown value differ.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

namespace platform {

class ObservableObject {
public:
    ObservableObject();
    virtual ~ObservableObject();
    // Observers and dependent-key registrations belong to the object, not to its value.
    ObservableObject(const ObservableObject&);
    ObservableObject& operator=(const ObservableObject&);

    // An empty key path observes every key.
    ObserverToken addObserver(std::string keyPath, std::function<void(const std::string& keyPath)> fn);
    // Once this returns the observer is not called again, as with NotificationCenter. Removing a
    // token twice, or 0, does nothing.
    void removeObserver(ObserverToken token);

    void willChangeValueForKey(const std::string& key);
    // Tells the observers of `key`, then those of each key that depends on it (directly or
    // through other dependent keys), each key once, in the order the dependencies were declared.
    void didChangeValueForKey(const std::string& key);

    // Declares that `key`'s value is derived from `affectingKeys`: a change of any of them is
    // also announced as a change of `key`. Replaces an earlier declaration for `key`.
    void setKeyPathsForValuesAffectingKey(const std::string& key, std::vector<std::string> affectingKeys);
    // The keys whose changes also change `key`. A subclass may answer for its whole class by
    // overriding; the default answers what setKeyPathsForValuesAffectingKey declared.
    virtual std::vector<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const;

    // Reading and writing a property by its name, for bindings. The defaults know no keys: a
    // null value, and a write that changes nothing.
    virtual Value valueForKey(const std::string& key) const;
    virtual void setValueForKey(const Value& value, const std::string& key);

    // Lets a holder that may outlive the object (a binding) tell whether it still exists.
    std::weak_ptr<ObservableObject*> lifetime() const { return self_; }

private:
    std::vector<std::string> dependentKeysOf(const std::string& key) const;

    std::unique_ptr<NotificationCenter> observers_;
    std::map<std::string, int> observedKeys_;  // key -> number of observers
    std::map<ObserverToken, std::string> keyOfToken_;
    std::vector<std::pair<std::string, std::vector<std::string>>> affecting_;  // declaration order
    std::shared_ptr<ObservableObject*> self_;
};

// Turns a model value into the value shown, and back when it allows.
class ValueTransformer {
public:
    virtual ~ValueTransformer() = default;
    virtual Value transformedValue(const Value& value) const = 0;
    virtual bool allowsReverseTransformation() const { return false; }
    // Only called when allowsReverseTransformation(); the default gives the value back.
    virtual Value reverseTransformedValue(const Value& value) const { return value; }

    // The process-wide registry of transformers by name. Registering a name again replaces the
    // transformer; a null transformer removes the name. Safe from any thread.
    static void setValueTransformer(std::shared_ptr<ValueTransformer> transformer, const std::string& name);
    static std::shared_ptr<ValueTransformer> valueTransformerForName(const std::string& name);
    static std::vector<std::string> valueTransformerNames();
};

// A ValueTransformer from two functions; without a reverse function it is one-way.
class FunctionValueTransformer : public ValueTransformer {
public:
    explicit FunctionValueTransformer(std::function<Value(const Value&)> forward,
                                      std::function<Value(const Value&)> reverse = {});
    Value transformedValue(const Value& value) const override;
    bool allowsReverseTransformation() const override { return static_cast<bool>(reverse_); }
    Value reverseTransformedValue(const Value& value) const override;

private:
    std::function<Value(const Value&)> forward_;
    std::function<Value(const Value&)> reverse_;
};

// Keeps a target in step with `key` of `object`: the target is set at once and again after every
// change of the key (dependent keys included). Edits made in the target come back through
// targetValueChanged. The binding ends when it is destroyed or unbound; it is safe if the
// object goes first (it then does nothing).
class Binding {
public:
    using Setter = std::function<void(const Value&)>;

    Binding(ObservableObject& object, std::string key, Setter setTarget,
            std::shared_ptr<ValueTransformer> transformer = nullptr);
    // Looks the transformer up by name; an unknown name throws std::invalid_argument, since it
    // is a mistake in the program, not in anything the user did.
    Binding(ObservableObject& object, std::string key, Setter setTarget, const std::string& transformerName);
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    const std::string& key() const { return key_; }
    // The object's current value as the target shows it (null once the object is gone).
    Value transformedValue() const;
    // Sets the target from the object again.
    void refresh();
    // Writes a value edited in the target back to the object, reverse-transformed. Returns
    // false, changing nothing, when the transformer is one-way or the object is gone.
    bool targetValueChanged(const Value& targetValue);
    void unbind();
    bool isBound() const { return token_ != 0; }

private:
    void observe();

    ObservableObject* object_;
    std::weak_ptr<ObservableObject*> lifetime_;
    std::string key_;
    Setter setTarget_;
    std::shared_ptr<ValueTransformer> transformer_;
    ObserverToken token_ = 0;
};

}  // namespace platform
