// platform::KeyedUnarchiver: rebuilds objects from an archive written by KeyedArchiver (the stored
// layout is described in KeyedArchiver.h).
//
// Each archivable class registers a factory under its archive class name. The factory receives an
// unarchiver positioned at that object's fields and returns the new object (or null to refuse).
// Absent keys read as false, 0, "", empty data, a null value or a null object. Numbers are read
// leniently: a field written as an integer may be read as a bool or a real and the other way round.
// An unknown class name, a damaged archive or a factory that throws gives a null object; nothing
// here crashes on bad input.
//
// The class registry is safe on any thread; an unarchiver itself is used on one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Forward.h"
#include "platform/foundation/Value.h"

namespace platform {

class KeyedUnarchiver {
public:
    using Factory = std::function<std::shared_ptr<Coding>(KeyedUnarchiver&)>;

    // Registers (or replaces) the factory for one class name.
    static void registerClass(std::string name, Factory factory);

    // An unarchiver over one object's fields (a dictionary; anything else reads as empty).
    explicit KeyedUnarchiver(Value fields) : KeyedUnarchiver(std::move(fields), 0) {}

    bool containsValueForKey(std::string_view key) const;
    bool decodeBoolForKey(std::string_view key) const;
    // Out-of-range numbers are held at the nearest end of the type.
    std::int32_t decodeInt32ForKey(std::string_view key) const;
    std::int64_t decodeInt64ForKey(std::string_view key) const;
    std::int64_t decodeIntegerForKey(std::string_view key) const;
    float decodeFloatForKey(std::string_view key) const;
    double decodeDoubleForKey(std::string_view key) const;
    // A number stored under the key reads as its text.
    std::string decodeStringForKey(std::string_view key) const;
    Data decodeDataForKey(std::string_view key) const;
    Value decodeValueForKey(std::string_view key) const;

    std::shared_ptr<Coding> decodeObjectForKey(std::string_view key) const;
    // Null when absent, undecodable or of another class.
    template <class T>
    std::shared_ptr<T> decodeObjectOfClass(std::string_view key) const {
        return std::dynamic_pointer_cast<T>(decodeObjectForKey(key));
    }
    // Entries that cannot be decoded are left out.
    std::vector<std::shared_ptr<Coding>> decodeObjectArrayForKey(std::string_view key) const;

    // One object in its stored form ({"$class", "fields"}).
    static std::shared_ptr<Coding> objectFromEncodedValue(const Value& encoded);
    // A whole archive, as a Value or as property-list bytes (XML or binary).
    static std::shared_ptr<Coding> unarchiveObjectWithValue(const Value& archive);
    static std::shared_ptr<Coding> unarchiveObjectWithData(const Data& data);
    template <class T>
    static std::shared_ptr<T> unarchiveObjectOfClass(const Data& data) {
        return std::dynamic_pointer_cast<T>(unarchiveObjectWithData(data));
    }

private:
    KeyedUnarchiver(Value fields, int depth) : fields_(std::move(fields)), depth_(depth) {}
    static std::shared_ptr<Coding> decodeAtDepth(const Value& encoded, int depth);

    Value fields_;
    int depth_ = 0;
};

}  // namespace platform
