/*
 * Builds the stored form of an object graph by recursion. Each object gets an archiver of its own:
 * encodeWithCoder fills that archiver's fields, and encodeAtDepth wraps them together with the
 * class name. Nested objects come back in through encodeObject and encodeObjectArray one level
 * deeper. A failure travels upward as a cleared ok_ in each enclosing archiver, until the root
 * call gives nullopt instead of a partial archive.
 */
#include "platform/foundation/KeyedArchiver.h"

namespace platform {

void KeyedArchiver::encodeBool(bool value, std::string_view key) {
    fields_.insert_or_assign(std::string(key), Value(value));
}

void KeyedArchiver::encodeInt32(std::int32_t value, std::string_view key) {
    // Stored as 64 bits like every other integer here, so the width is not recorded and
    // decodeInt32ForKey has to clamp when reading.
    fields_.insert_or_assign(std::string(key), Value(std::int64_t{value}));
}

void KeyedArchiver::encodeInt64(std::int64_t value, std::string_view key) {
    fields_.insert_or_assign(std::string(key), Value(value));
}

void KeyedArchiver::encodeInteger(std::int64_t value, std::string_view key) {
    encodeInt64(value, key);
}

void KeyedArchiver::encodeFloat(float value, std::string_view key) {
    fields_.insert_or_assign(std::string(key), Value(value));
}

void KeyedArchiver::encodeDouble(double value, std::string_view key) {
    fields_.insert_or_assign(std::string(key), Value(value));
}

void KeyedArchiver::encodeString(std::string_view value, std::string_view key) {
    fields_.insert_or_assign(std::string(key), Value(value));
}

void KeyedArchiver::encodeData(const Data& value, std::string_view key) {
    fields_.insert_or_assign(std::string(key), Value(value));
}

void KeyedArchiver::encodeValue(const Value& value, std::string_view key) {
    // A null also erases whatever an earlier call stored under this key, so the last call decides.
    if (value.isNull()) {
        auto it = fields_.find(key);
        if (it != fields_.end()) fields_.erase(it);
        return;
    }
    fields_.insert_or_assign(std::string(key), value);
}

void KeyedArchiver::encodeObject(const std::shared_ptr<const Coding>& object, std::string_view key) {
    if (!object) {
        encodeValue(Value(), key);
        return;
    }
    auto encoded = encodeAtDepth(*object, depth_ + 1);
    if (!encoded) {
        // encodeWithCoder returns nothing, so the object goes on encoding its other fields; the
        // flag is looked at once it has finished.
        ok_ = false;
        return;
    }
    fields_.insert_or_assign(std::string(key), std::move(*encoded));
}

void KeyedArchiver::encodeObjectArray(const std::vector<std::shared_ptr<const Coding>>& objects,
                                      std::string_view key) {
    Array array;
    array.reserve(objects.size());
    for (const auto& object : objects) {
        // Positions are not kept: {a, null, b} is stored as two entries, with b at index 1.
        if (!object) continue;
        auto encoded = encodeAtDepth(*object, depth_ + 1);
        if (!encoded) {
            ok_ = false;
            return;
        }
        array.push_back(std::move(*encoded));
    }
    fields_.insert_or_assign(std::string(key), Value(std::move(array)));
}

std::optional<Value> KeyedArchiver::encodeAtDepth(const Coding& object, int depth) {
    // The root is at depth 0, so depths 0 to 63 fit and an object at depth 64 fails. A cycle
    // reaches that limit too, which ends the recursion.
    if (depth >= kMaxObjectDepth) return std::nullopt;
    KeyedArchiver coder(depth);
    object.encodeWithCoder(coder);
    if (!coder.ok_) return std::nullopt;
    Dictionary stored;
    stored.emplace("$class", Value(object.archiveClassName()));
    // The child archiver is local and finished, so its fields can be moved out rather than copied.
    stored.emplace("fields", Value(std::move(coder.fields_)));
    return Value(std::move(stored));
}

std::optional<Value> KeyedArchiver::encodedObject(const Coding& object) {
    return encodeAtDepth(object, 0);
}

std::optional<Value> KeyedArchiver::archiveValueWithRootObject(const Coding& root) {
    auto encoded = encodedObject(root);
    if (!encoded) return std::nullopt;
    Dictionary archive;
    archive.emplace("$version", Value(kFormatVersion));
    archive.emplace("$root", std::move(*encoded));
    return Value(std::move(archive));
}

std::optional<Data> KeyedArchiver::archivedDataWithRootObject(const Coding& root,
                                                              PropertyList::Format format) {
    auto archive = archiveValueWithRootObject(root);
    if (!archive) return std::nullopt;
    return PropertyList::serialize(*archive, format);
}

}  // namespace platform
