#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/foundation/BinaryPropertyListReader.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyListLimits.h"
#include "platform/foundation/PropertyListText.h"

namespace platform {

namespace {

// Property-list dates count from 2001-01-01 00:00:00 UTC.
constexpr double kReferenceDateOffset = 978307200.0;

// Deeper trees than this are refused: nothing we write comes near it, and damaged input must not
// exhaust the stack.
constexpr int kMaxDepth = 256;
// Binary lists may share one object between many references, and whoever walks or writes the
// value meets a copy at each of them: the expanded tree is held to these.
constexpr std::uint64_t kMaxBinaryNodes = std::uint64_t{1} << 22;
constexpr std::uint64_t kMaxBinaryBytes = PropertyList::kMaxFileSize * 4;

struct NodeDeleter {
    void operator()(void* node) const {
        if (node) plist_free(static_cast<plist_t>(node));
    }
};
using NodePtr = std::unique_ptr<void, NodeDeleter>;

// The library keeps a date as one real number (sec + usec / 1e6) but hands it back as seconds cut
// toward zero plus the microseconds as a magnitude, so within the second before the reference
// date the sign is lost. Only then is the number read from the node's binary form (marker 0x33,
// then a big-endian double right after the 8-byte header).
bool dateIsBeforeReference(plist_t node) {
    NodePtr copy(plist_copy(node));
    char* bytes = nullptr;
    uint32_t length = 0;
    if (copy) plist_to_bin(copy.get(), &bytes, &length);
    bool negative = false;
    if (bytes && length > 9 && static_cast<unsigned char>(bytes[8]) == 0x33)
        negative = (static_cast<unsigned char>(bytes[9]) & 0x80) != 0;
    if (bytes) plist_to_bin_free(bytes);
    return negative;
}

Date dateFromNode(plist_t node) {
    int32_t sec = 0;
    int32_t usec = 0;
    plist_get_date_val(node, &sec, &usec);
    double fraction = std::abs(static_cast<double>(usec)) / 1e6;
    bool negative = sec < 0 || (sec == 0 && usec != 0 && dateIsBeforeReference(node));
    double relative = negative ? sec - fraction : sec + fraction;
    return Date{relative + kReferenceDateOffset};
}

plist_t newDateNode(const Date& date) {
    double relative = date.secondsSince1970 - kReferenceDateOffset;
    if (std::isnan(relative)) relative = 0;
    // The stored seconds are 32 bits wide (about 1933 to 2069); later or earlier dates are held at
    // the nearest end rather than wrapping around.
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    relative = std::clamp(relative, lowest, highest);
    double whole = std::floor(relative);
    auto usec = static_cast<int32_t>(std::lround((relative - whole) * 1e6));
    auto sec = static_cast<int32_t>(whole);
    if (usec >= 1000000) {
        usec -= 1000000;
        if (sec < std::numeric_limits<int32_t>::max()) ++sec;
    }
    return plist_new_date(sec, usec);
}

std::optional<Value> valueFromNode(plist_t node, int depth) {
    if (!node) return std::nullopt;
    plist_type type = plist_get_node_type(node);
    if ((type == PLIST_ARRAY || type == PLIST_DICT) && depth >= kMaxDepth) return std::nullopt;
    switch (type) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return Value(static_cast<std::int64_t>(u));
        }
        case PLIST_UID: {
            uint64_t u = 0;
            plist_get_uid_val(node, &u);
            return Value(static_cast<std::int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            uint64_t length = 0;
            const char* s = plist_get_string_ptr(node, &length);
            std::string text =
                s ? detail::propertyListTextFromStored(std::string_view(s, length)) : std::string();
            // Such text could not be written back whole; the list is taken as damaged.
            if (text.find('\0') != std::string::npos) return std::nullopt;
            return Value(std::move(text));
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            Data d;
            if (bytes && length > 0) d.assign(bytes, bytes + length);
            return Value(std::move(d));
        }
        case PLIST_DATE:
            return Value(dateFromNode(node));
        case PLIST_ARRAY: {
            Array a;
            uint32_t count = plist_array_get_size(node);
            a.reserve(count);
            for (uint32_t i = 0; i < count; ++i) {
                auto item = valueFromNode(plist_array_get_item(node, i), depth + 1);
                if (!item) return std::nullopt;
                a.push_back(std::move(*item));
            }
            return Value(std::move(a));
        }
        case PLIST_DICT: {
            Dictionary d;
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            if (!iter) return std::nullopt;
            bool ok = true;
            while (true) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iter, &key, &item);
                if (!item) {
                    std::free(key);
                    break;
                }
                auto value = valueFromNode(item, depth + 1);
                if (!value || !key) {
                    std::free(key);
                    ok = false;
                    break;
                }
                d.insert_or_assign(detail::propertyListTextFromStored(key), std::move(*value));
                std::free(key);
            }
            std::free(iter);
            if (!ok) return std::nullopt;
            return Value(std::move(d));
        }
        default:
            return std::nullopt;
    }
}

NodePtr nodeFromValue(const Value& value, int depth) {
    if ((value.isArray() || value.isDictionary()) && depth >= kMaxDepth) return nullptr;
    switch (value.type()) {
        case Value::Type::Null:
            return nullptr;
        case Value::Type::Boolean:
            return NodePtr(plist_new_bool(value.toBool() ? 1 : 0));
        case Value::Type::Integer:
            return NodePtr(plist_new_uint(static_cast<uint64_t>(value.toInteger())));
        case Value::Type::Real:
            return NodePtr(plist_new_real(value.toReal()));
        case Value::Type::String:
            // A NUL would silently cut the text short; refuse rather than lose the rest.
            if (value.string().find('\0') != std::string::npos) return nullptr;
            return NodePtr(plist_new_string(detail::storedPropertyListText(value.string()).c_str()));
        case Value::Type::Data: {
            const Data& d = value.data();
            return NodePtr(plist_new_data(reinterpret_cast<const char*>(d.data()), d.size()));
        }
        case Value::Type::Date:
            return NodePtr(newDateNode(value.date()));
        case Value::Type::Array: {
            NodePtr array(plist_new_array());
            for (const Value& item : value.arrayValue()) {
                NodePtr child = nodeFromValue(item, depth + 1);
                if (!child) return nullptr;
                plist_array_append_item(array.get(), child.release());
            }
            return array;
        }
        case Value::Type::Dictionary: {
            NodePtr dict(plist_new_dict());
            for (const auto& [key, item] : value.dictionaryValue()) {
                if (key.find('\0') != std::string::npos) return nullptr;
                NodePtr child = nodeFromValue(item, depth + 1);
                if (!child) return nullptr;
                plist_dict_set_item(dict.get(), detail::storedPropertyListText(key).c_str(), child.release());
            }
            return dict;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<Value> PropertyList::parse(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    // The binary form is read by our own reader: the library's asserts on some damaged lists,
    // which would end the process.
    if (detail::isBinaryPropertyList(bytes))
        return detail::readBinaryPropertyList(bytes, {kMaxDepth, kMaxBinaryNodes, kMaxBinaryBytes});
    // A NUL byte is never valid XML, and the library would silently cut a text at it.
    if (bytes.find('\0') != std::string_view::npos || !detail::xmlPropertyListWithinLimits(bytes, kMaxDepth))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    NodePtr owner(root);
    if (!root) return std::nullopt;
    return valueFromNode(root, 0);
}

std::optional<Value> PropertyList::parse(const Data& bytes) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<Value> PropertyList::readFile(const std::string& path, std::string* error) {
    auto bytes = FileManager::readFile(path, error, kMaxFileSize);
    if (!bytes) return std::nullopt;
    auto value = parse(*bytes);
    if (!value && error) *error = path + " is no property list";
    return value;
}

std::optional<Data> PropertyList::serialize(const Value& value, Format format) {
    NodePtr root = nodeFromValue(value, 0);
    if (!root) return std::nullopt;
    char* out = nullptr;
    uint32_t length = 0;
    if (format == Format::XML)
        plist_to_xml(root.get(), &out, &length);
    else
        plist_to_bin(root.get(), &out, &length);
    if (!out) return std::nullopt;
    Data result(reinterpret_cast<const std::uint8_t*>(out),
                reinterpret_cast<const std::uint8_t*>(out) + length);
    if (format == Format::XML)
        plist_to_xml_free(out);
    else
        plist_to_bin_free(out);
    return result;
}

bool PropertyList::writeFile(const std::string& path, const Value& value, Format format) {
    auto bytes = serialize(value, format);
    if (!bytes) return false;
    return FileManager::writeAtomically(path, *bytes);
}

}  // namespace platform
