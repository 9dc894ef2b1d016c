// platform::KeyedArchiver: turns a graph of archivable objects into a property list.
//
// Stored layout (binary property list unless asked otherwise):
//   { "$version": 1, "$root": <object> }
//   <object> = { "$class": "<archiveClassName()>", "fields": { "<key>": <field>, ... } }
// A field is a plain property-list value (booleans, integers, reals, strings, data, dates, arrays
// and dictionaries of them), a nested <object>, or an array of <object>. A null object is simply
// an absent key. An object reached twice is stored twice and comes back as two objects, and a
// graph with a cycle cannot be archived (nesting is limited to kMaxObjectDepth objects).
//
// Reading is done by KeyedUnarchiver (KeyedUnarchiver.h). An archiver is used on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Forward.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

namespace platform {

// Base of archivable objects. The class name is what KeyedUnarchiver::registerClass was given
// for the factory that rebuilds the object.
class Coding {
public:
    virtual ~Coding() = default;
    virtual std::string archiveClassName() const = 0;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

class KeyedArchiver {
public:
    // Objects nested deeper than this make the archive fail (it also stops cycles).
    static constexpr int kMaxObjectDepth = 64;
    static constexpr std::int64_t kFormatVersion = 1;

    KeyedArchiver() = default;

    void encodeBool(bool value, std::string_view key);
    void encodeInt32(std::int32_t value, std::string_view key);
    void encodeInt64(std::int64_t value, std::string_view key);
    void encodeInteger(std::int64_t value, std::string_view key);
    void encodeFloat(float value, std::string_view key);
    void encodeDouble(double value, std::string_view key);
    void encodeString(std::string_view value, std::string_view key);
    void encodeData(const Data& value, std::string_view key);
    // Any plain value; a null value leaves the key absent.
    void encodeValue(const Value& value, std::string_view key);
    // A nested object; a null pointer leaves the key absent.
    void encodeObject(const std::shared_ptr<const Coding>& object, std::string_view key);
    // Null entries are left out.
    void encodeObjectArray(const std::vector<std::shared_ptr<const Coding>>& objects, std::string_view key);

    // The fields encoded so far.
    const Dictionary& fields() const { return fields_; }
    // False once a nested object could not be encoded (too deep, or a cycle).
    bool ok() const { return ok_; }

    // One object in its stored form ({"$class", "fields"}); nullopt when it cannot be encoded.
    static std::optional<Value> encodedObject(const Coding& object);
    // The whole archive with `root` at the top; nullopt when it cannot be encoded.
    static std::optional<Value> archiveValueWithRootObject(const Coding& root);
    static std::optional<Data> archivedDataWithRootObject(
        const Coding& root, PropertyList::Format format = PropertyList::Format::Binary);

private:
    explicit KeyedArchiver(int depth) : depth_(depth) {}
    static std::optional<Value> encodeAtDepth(const Coding& object, int depth);

    Dictionary fields_;
    int depth_ = 0;
    bool ok_ = true;
};

}  // namespace platform
