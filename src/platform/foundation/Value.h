// platform::Value: one property-list value (boolean, integer, real, string, data, date, array or
// dictionary), or null. It is a cheap-to-copy value type: arrays and dictionaries are shared
// between copies until one of them is changed (copy on write).
// A Value is not synchronised; copies may be handed to other threads freely.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class Value;

using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value, std::less<>>;
using Data = std::vector<std::uint8_t>;

// A point in time, kept as seconds since 1970-01-01 00:00:00 UTC.
struct Date {
    double secondsSince1970 = 0;

    static Date now();
    static Date fromTimePoint(std::chrono::system_clock::time_point tp);
    std::chrono::system_clock::time_point timePoint() const;
    double timeIntervalSince(const Date& other) const { return secondsSince1970 - other.secondsSince1970; }
    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

class Value {
public:
    enum class Type { Null, Boolean, Integer, Real, String, Data, Date, Array, Dictionary };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : storage_(b) {}
    Value(int i) : storage_(std::int64_t{i}) {}
    Value(unsigned i) : storage_(std::int64_t{i}) {}
    Value(long i) : storage_(std::int64_t{i}) {}
    Value(long long i) : storage_(std::int64_t{i}) {}
    Value(unsigned long i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long long i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(double d) : storage_(d) {}
    Value(float f) : storage_(double{f}) {}
    Value(const char* s) : storage_(std::string(s ? s : "")) {}
    Value(std::string s) : storage_(std::move(s)) {}
    Value(std::string_view s) : storage_(std::string(s)) {}
    Value(platform::Data d) : storage_(std::move(d)) {}
    Value(platform::Date d) : storage_(d) {}
    Value(platform::Array a);
    Value(platform::Dictionary d);

    static Value array() { return Value(platform::Array{}); }
    static Value dictionary() { return Value(platform::Dictionary{}); }

    Type type() const;
    bool isNull() const { return type() == Type::Null; }
    bool isBoolean() const { return type() == Type::Boolean; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isBoolean() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Lenient readers in the manner of property-list objects: a number answers for any numeric
    // type, a numeric string is parsed, anything else gives the fallback.
    bool toBool(bool fallback = false) const;
    std::int64_t toInteger(std::int64_t fallback = 0) const;
    double toReal(double fallback = 0) const;
    // The string itself; a number is formatted; anything else gives the fallback.
    std::string toString(std::string_view fallback = {}) const;

    // Exact accessors; each returns a shared empty value when the type differs.
    const std::string& string() const;
    const platform::Data& data() const;
    platform::Date date() const;
    const platform::Array& arrayValue() const;
    const platform::Dictionary& dictionaryValue() const;

    // Mutable access; a null value, or one of another type, becomes an empty array or dictionary first.
    platform::Array& mutableArray();
    platform::Dictionary& mutableDictionary();

    // Dictionary access: a missing key or a non-dictionary gives a null value.
    const Value& operator[](std::string_view key) const;
    bool contains(std::string_view key) const;
    void set(std::string_view key, Value value);  // makes this a dictionary when it is not one
    void remove(std::string_view key);

    // Array access: an index out of range or a non-array gives a null value.
    const Value& operator[](std::size_t index) const;
    std::size_t size() const;  // elements of an array or dictionary, bytes of data, else 0
    void append(Value value);  // makes this an array when it is not one

    friend bool operator==(const Value& a, const Value& b);

    // A readable description for logs and "%@" formats (strings print as themselves).
    std::string description() const;

private:
    using ArrayPtr = std::shared_ptr<platform::Array>;
    using DictionaryPtr = std::shared_ptr<platform::Dictionary>;
    std::variant<std::monostate, bool, std::int64_t, double, std::string, platform::Data, platform::Date,
                 ArrayPtr, DictionaryPtr>
        storage_;
};

}  // namespace platform
