/*
 * Lets an object announce changes of its named keys, keeps value transformers by name, and binds a
 * key to a target's setter. didChangeValueForKey posts the changed key and then the keys that
 * depend on it through the object's own NotificationCenter. A Binding observes one key; each
 * notice makes it read the value again, transform it and hand it to the setter, while
 * targetValueChanged carries a value the other way. Bindings check the object's lifetime before
 * they touch it.
 */
#include "platform/foundation/KeyValueObserving.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <stdexcept>

namespace platform {

// Each object carries its own small notification center: the key is the notification name,
// which gives the ordering, filtering and removal-during-call rules for free.
ObservableObject::ObservableObject()
    : observers_(std::make_unique<NotificationCenter>()), self_(std::make_shared<ObservableObject*>(this)) {}

// Whoever still holds the shared self pointer after this reads null instead of the address of a
// destroyed object.
ObservableObject::~ObservableObject() {
    *self_ = nullptr;
}

// Nothing is taken from the source: the copy starts without observers or declared dependencies and
// has a self pointer of its own. Sharing the source's would tie the copy's lifetime check to the
// wrong object.
ObservableObject::ObservableObject(const ObservableObject&)
    : observers_(std::make_unique<NotificationCenter>()), self_(std::make_shared<ObservableObject*>(this)) {}

ObservableObject& ObservableObject::operator=(const ObservableObject&) {
    return *this;
}

ObserverToken ObservableObject::addObserver(std::string keyPath,
                                            std::function<void(const std::string& keyPath)> fn) {
    if (!fn) return 0;
    const std::string key = keyPath;
    const ObserverToken token = observers_->addObserver(
        std::move(keyPath), nullptr, [fn = std::move(fn)](const Notification& n) { fn(n.name); });
    if (token != 0 && !key.empty()) {
        // Counts observers per key, so that dependentKeysOf() also considers observed keys that
        // were never declared. Two observers of one key make 2, and removeObserver() drops the key
        // only when the last one goes.
        ++observedKeys_[key];
        keyOfToken_[token] = key;
    }
    return token;
}

void ObservableObject::removeObserver(ObserverToken token) {
    observers_->removeObserver(token);
    auto it = keyOfToken_.find(token);
    if (it == keyOfToken_.end()) return;
    auto counted = observedKeys_.find(it->second);
    if (counted != observedKeys_.end() && --counted->second <= 0) observedKeys_.erase(counted);
    keyOfToken_.erase(it);
}

// Observers are told only after the change, when the new value can be read; the announcement
// before it is kept so setters read the same as elsewhere in the program.
void ObservableObject::willChangeValueForKey(const std::string&) {}

void ObservableObject::didChangeValueForKey(const std::string& key) {
    observers_->post(key, this);
    // The dependents are collected in a list of their own before the first of them is posted, so
    // observers that add or remove observers meanwhile do not disturb this loop.
    for (const std::string& dependent : dependentKeysOf(key)) observers_->post(dependent, this);
}

void ObservableObject::setKeyPathsForValuesAffectingKey(const std::string& key,
                                                        std::vector<std::string> affectingKeys) {
    auto it =
        std::find_if(affecting_.begin(), affecting_.end(), [&](const auto& e) { return e.first == key; });
    if (it != affecting_.end())
        it->second = std::move(affectingKeys);
    else
        affecting_.emplace_back(key, std::move(affectingKeys));
}

std::vector<std::string> ObservableObject::keyPathsForValuesAffectingValueForKey(
    const std::string& key) const {
    for (const auto& [dependent, affecting] : affecting_)
        if (dependent == key) return affecting;
    return {};
}

std::vector<std::string> ObservableObject::dependentKeysOf(const std::string& changed) const {
    // Keys that may depend on something: the declared ones, then the observed ones (a subclass
    // may answer for keys it never declared).
    std::vector<std::string> candidates;
    for (const auto& entry : affecting_) candidates.push_back(entry.first);
    for (const auto& entry : observedKeys_)
        if (std::find(candidates.begin(), candidates.end(), entry.first) == candidates.end())
            candidates.push_back(entry.first);

    std::vector<std::string> result;
    std::set<std::string> reached{changed};
    // Breadth first from the changed key, so each key is announced once and cycles end.
    std::vector<std::string> frontier{changed};
    while (!frontier.empty()) {
        std::vector<std::string> next;
        // Say "full" is affected by "first", and "label" by "full". A change of "first" reaches
        // "full" in the first round and "label" in the second, giving the result {full, label}. If
        // "first" were in turn affected by "label", it would be skipped, being in reached from the
        // start.
        for (const std::string& candidate : candidates) {
            if (reached.count(candidate)) continue;
            const std::vector<std::string> affecting = keyPathsForValuesAffectingValueForKey(candidate);
            const bool affected = std::any_of(frontier.begin(), frontier.end(), [&](const std::string& k) {
                return std::find(affecting.begin(), affecting.end(), k) != affecting.end();
            });
            if (!affected) continue;
            reached.insert(candidate);
            result.push_back(candidate);
            next.push_back(candidate);
        }
        frontier = std::move(next);
    }
    return result;
}

// This version answers an empty Value for any key, so a class whose keys are to be bound has to
// supply its own.
Value ObservableObject::valueForKey(const std::string&) const {
    return {};
}

void ObservableObject::setValueForKey(const Value&, const std::string&) {}

namespace {

std::mutex registryMutex;
std::map<std::string, std::shared_ptr<ValueTransformer>>& registry() {
    // The map is never freed, so a lookup made while static objects are being destroyed still
    // finds it. Callers must hold registryMutex for as long as they use the reference.
    static auto* transformers = new std::map<std::string, std::shared_ptr<ValueTransformer>>;
    return *transformers;
}

}  // namespace

void ValueTransformer::setValueTransformer(std::shared_ptr<ValueTransformer> transformer,
                                           const std::string& name) {
    // Being declared before the lock, it is destroyed after the unlock. If the last reference went
    // while the mutex was held, a transformer whose destructor calls back into the registry would
    // deadlock.
    std::shared_ptr<ValueTransformer> old;  // released outside the lock
    std::lock_guard lock(registryMutex);
    auto it = registry().find(name);
    if (it != registry().end()) old = it->second;
    if (transformer)
        registry()[name] = std::move(transformer);
    else if (it != registry().end())
        registry().erase(it);
}

std::shared_ptr<ValueTransformer> ValueTransformer::valueTransformerForName(const std::string& name) {
    std::lock_guard lock(registryMutex);
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<std::string> ValueTransformer::valueTransformerNames() {
    std::lock_guard lock(registryMutex);
    std::vector<std::string> names;
    for (const auto& entry : registry()) names.push_back(entry.first);
    return names;
}

FunctionValueTransformer::FunctionValueTransformer(std::function<Value(const Value&)> forward,
                                                   std::function<Value(const Value&)> reverse)
    : forward_(std::move(forward)), reverse_(std::move(reverse)) {}

Value FunctionValueTransformer::transformedValue(const Value& value) const {
    return forward_ ? forward_(value) : value;
}

Value FunctionValueTransformer::reverseTransformedValue(const Value& value) const {
    return reverse_ ? reverse_(value) : value;
}

namespace {

std::shared_ptr<ValueTransformer> transformerNamed(const std::string& name) {
    auto transformer = ValueTransformer::valueTransformerForName(name);
    if (!transformer) throw std::invalid_argument("no value transformer is registered as \"" + name + "\"");
    return transformer;
}

}  // namespace

Binding::Binding(ObservableObject& object, std::string key, Setter setTarget,
                 std::shared_ptr<ValueTransformer> transformer)
    : object_(&object),
      lifetime_(object.lifetime()),
      key_(std::move(key)),
      setTarget_(std::move(setTarget)),
      transformer_(std::move(transformer)) {
    observe();
}

// The name is looked up once, here; replacing the registered transformer later does not change
// this binding. An unknown name throws before any observer is added.
Binding::Binding(ObservableObject& object, std::string key, Setter setTarget,
                 const std::string& transformerName)
    : Binding(object, std::move(key), std::move(setTarget), transformerNamed(transformerName)) {}

Binding::~Binding() {
    unbind();
}

void Binding::observe() {
    // The observer captures this, so the Binding must keep its address while registered, and its
    // destructor has to unbind. The refresh that follows gives the target its first value without
    // waiting for a change.
    token_ = object_->addObserver(key_, [this](const std::string&) { refresh(); });
    refresh();
}

Value Binding::transformedValue() const {
    // Locking keeps only the shared self pointer alive, not the object, so the pointer inside must
    // be tested as well: it is null once the object is destroyed.
    auto alive = lifetime_.lock();
    if (!alive || !*alive) return {};
    const Value value = object_->valueForKey(key_);
    return transformer_ ? transformer_->transformedValue(value) : value;
}

void Binding::refresh() {
    if (!isBound() || !setTarget_) return;
    setTarget_(transformedValue());
}

bool Binding::targetValueChanged(const Value& targetValue) {
    auto alive = lifetime_.lock();
    if (!isBound() || !alive || !*alive) return false;
    // A transformer that works one way only leaves the object unchanged, and the caller learns it
    // from false.
    if (transformer_ && !transformer_->allowsReverseTransformation()) return false;
    object_->setValueForKey(transformer_ ? transformer_->reverseTransformedValue(targetValue) : targetValue,
                            key_);
    return true;
}

// May be called repeatedly, since a token of 0 means nothing is registered. When the object is
// already gone, its observers went with it and only the token is cleared.
void Binding::unbind() {
    if (token_ == 0) return;
    auto alive = lifetime_.lock();
    if (alive && *alive) object_->removeObserver(token_);
    token_ = 0;
}

}  // namespace platform
