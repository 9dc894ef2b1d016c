/*
 * Rebuilds objects from their stored form through a process-wide table of factories. decodeAtDepth
 * checks the shape of one stored object, finds the factory for its class name and hands it an
 * unarchiver over the fields. The factory reads plain fields directly and nested objects through
 * decodeObjectForKey or decodeObjectArrayForKey, which lead back to decodeAtDepth one level
 * deeper. Classes must be registered before an archive naming them is read, since an unknown name
 * gives null.
 */
#include "platform/foundation/KeyedUnarchiver.h"

#include <cstdio>
#include <exception>
#include <limits>
#include <map>
#include <mutex>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"

namespace platform {

namespace {

struct Registry {
    std::mutex mutex;
    // The transparent std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, KeyedUnarchiver::Factory, std::less<>> factories;
};

Registry& registry() {
    // Created on first use, so registerClass also works from static initializers in other source
    // files.
    static Registry instance;
    return instance;
}

KeyedUnarchiver::Factory factoryFor(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.factories.find(name);
    // Returns a copy, so the lock is released before the factory runs. A factory that decodes
    // nested objects comes back here, and would deadlock on this non-recursive mutex if it were
    // still held.
    return it == r.factories.end() ? KeyedUnarchiver::Factory{} : it->second;
}

}  // namespace

void KeyedUnarchiver::registerClass(std::string name, Factory factory) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories.insert_or_assign(std::move(name), std::move(factory));
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const {
    return fields_.contains(key);
}

bool KeyedUnarchiver::decodeBoolForKey(std::string_view key) const {
    return fields_[key].toBool();
}

std::int32_t KeyedUnarchiver::decodeInt32ForKey(std::string_view key) const {
    std::int64_t value = fields_[key].toInteger();
    // A plain cast would wrap: a stored 3000000000 reads as 2147483647 here, not as a negative
    // number.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int64_t KeyedUnarchiver::decodeInt64ForKey(std::string_view key) const {
    return fields_[key].toInteger();
}

std::int64_t KeyedUnarchiver::decodeIntegerForKey(std::string_view key) const {
    return decodeInt64ForKey(key);
}

float KeyedUnarchiver::decodeFloatForKey(std::string_view key) const {
    return static_cast<float>(fields_[key].toReal());
}

double KeyedUnarchiver::decodeDoubleForKey(std::string_view key) const {
    return fields_[key].toReal();
}

std::string KeyedUnarchiver::decodeStringForKey(std::string_view key) const {
    return fields_[key].toString();
}

Data KeyedUnarchiver::decodeDataForKey(std::string_view key) const {
    return fields_[key].data();
}

Value KeyedUnarchiver::decodeValueForKey(std::string_view key) const {
    return fields_[key];
}

std::shared_ptr<Coding> KeyedUnarchiver::decodeObjectForKey(std::string_view key) const {
    return decodeAtDepth(fields_[key], depth_ + 1);
}

std::vector<std::shared_ptr<Coding>> KeyedUnarchiver::decodeObjectArrayForKey(std::string_view key) const {
    // Order is kept, but a dropped entry closes the gap, so an index here may differ from the
    // stored one.
    std::vector<std::shared_ptr<Coding>> objects;
    for (const Value& encoded : fields_[key].arrayValue())
        if (auto object = decodeAtDepth(encoded, depth_ + 1)) objects.push_back(std::move(object));
    return objects;
}

std::shared_ptr<Coding> KeyedUnarchiver::decodeAtDepth(const Value& encoded, int depth) {
    // The same limit as in writing, so any nesting the archiver accepts can be read back, and
    // deeper input ends the recursion with null.
    if (depth >= KeyedArchiver::kMaxObjectDepth || !encoded.isDictionary()) return nullptr;
    const Value& className = encoded["$class"];
    const Value& fields = encoded["fields"];
    if (!className.isString() || !fields.isDictionary()) return nullptr;
    Factory factory = factoryFor(className.string());
    if (!factory) return nullptr;
    KeyedUnarchiver coder(fields, depth);
    // Each nested object passes through its own try, so a child whose factory throws reaches its
    // parent's factory as a null object and the parent can still be built.
    try {
        return factory(coder);
    } catch (const std::exception& e) {
        // A factory that trips over damaged fields costs that one object, not the whole program.
        std::fprintf(stderr, "cannot decode an archived %s: %s\n", className.string().c_str(), e.what());
        return nullptr;
    }
}

std::shared_ptr<Coding> KeyedUnarchiver::objectFromEncodedValue(const Value& encoded) {
    return decodeAtDepth(encoded, 0);
}

std::shared_ptr<Coding> KeyedUnarchiver::unarchiveObjectWithValue(const Value& archive) {
    // The type is tested first because toInteger converts leniently; a version stored as another
    // type is refused even if it would convert to 1.
    if (!archive["$version"].isInteger() || archive["$version"].toInteger() != KeyedArchiver::kFormatVersion)
        return nullptr;
    return objectFromEncodedValue(archive["$root"]);
}

std::shared_ptr<Coding> KeyedUnarchiver::unarchiveObjectWithData(const Data& data) {
    auto archive = PropertyList::parse(data);
    if (!archive) return nullptr;
    return unarchiveObjectWithValue(*archive);
}

}  // namespace platform
