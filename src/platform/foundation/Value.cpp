/*
 * Implements the property-list value as a variant whose arrays and dictionaries sit behind shared
 * pointers. Reading goes two ways: the lenient readers convert between numbers and strings and use
 * a fallback, while the exact accessors hand out a reference to the content or to a shared empty
 * constant. Every change to a container passes through mutableArray() or mutableDictionary(),
 * which detach storage that other copies still share. description() walks the whole tree through
 * describe().
 */
#include "platform/foundation/Value.h"

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>

#include "platform/foundation/ASCIICase.h"

namespace platform {

namespace {

// Accessors that return references point at these when there is nothing to return, so they must
// outlive the call and stay unchanged.
const std::string kEmptyString;
const Data kEmptyData;
const Array kEmptyArray;
const Dictionary kEmptyDictionary;
const Value kNullValue;

// The result is a view into the caller's bytes and lives only as long as they do. The casts matter
// because isspace() is undefined for negative char values.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Reads the leading number of a string the way a property-list reader does: leading blanks are
// skipped and trailing text is ignored. Nothing numeric at the front gives nullopt.
std::optional<double> leadingReal(std::string_view text) {
    // The copy supplies the closing NUL that strtod() needs and a view may lack.
    std::string s(trimmed(text));
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // Text such as "nan" counts as no number, so callers get their fallback. "12 px" gives 12.
    if (end == s.c_str() || std::isnan(d)) return std::nullopt;
    return d;
}

std::optional<std::int64_t> leadingInteger(std::string_view text) {
    std::string s(trimmed(text));
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    // strtoll() sets errno on overflow but does not reset it on success, so an old ERANGE would be
    // mistaken for a new one.
    errno = 0;
    long long i = std::strtoll(s.c_str(), &end, 10);
    if (end == s.c_str()) return std::nullopt;
    // "2.5" or "1e3" reads as a real and is then cut to an integer.
    if (*end == '.' || *end == 'e' || *end == 'E' || errno == ERANGE) {
        // "2.5" becomes 2 and "1e3" becomes 1000, where strtoll() alone would stop at 1. An
        // overflowing "99999999999999999999" also comes here, reads as 1e20 and is clamped to the
        // largest integer.
        auto d = leadingReal(s);
        if (!d) return i;
        if (*d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
        if (*d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(*d);
    }
    return i;
}

// Casting a double that does not fit is undefined in C++, so the ends are clamped first. A fitting
// value is cut towards zero: -2.7 gives -2.
std::int64_t clampedInteger(double d, std::int64_t fallback) {
    if (std::isnan(d)) return fallback;
    // As a double this literal rounds up to 2^63, one more than the largest int64, so >= is needed
    // to keep 2^63 itself from the cast.
    if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

std::string formatReal(double d) {
    return fmt::format("{}", d);
}

std::string formatDate(const Date& date) {
    // Floor rather than a cast keeps times before 1970 in the right second: -0.5 becomes -1 and
    // prints as 1969-12-31 23:59:59.
    double whole = std::floor(date.secondsSince1970);
    // Infinite, NaN and very distant times are printed as plain seconds, which also keeps the cast
    // to time_t in range.
    if (!std::isfinite(whole) || std::fabs(whole) > 1e15) return formatReal(date.secondsSince1970);
    std::time_t t = static_cast<std::time_t>(whole);
    std::tm tm{};
    if (!::gmtime_r(&t, &tm)) return formatReal(date.secondsSince1970);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buffer;
}

// Inside arrays and dictionaries a string is quoted unless it is a plain word, so that
// "a, b" cannot be mistaken for two elements.
std::string quotedIfNeeded(const std::string& s) {
    // An empty string is quoted too, or it would leave no trace in the output. Bytes from 0x80 up
    // count as plain, so UTF-8 words stay unquoted.
    bool plain = !s.empty();
    for (unsigned char c : s)
        if (!(std::isalnum(c) || c == '_' || c == '.' || c == '/' || c == '-' || c >= 0x80)) plain = false;
    if (plain) return s;
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    out += '"';
    return out;
}

// Appends to out instead of returning strings, so the recursion builds one buffer. indent counts
// levels of four spaces; the caller has already written the padding before an opening bracket, and
// only inner and closing lines add their own. nested is false only for the outermost value, which
// lets a lone string print without quotes.
void describe(const Value& v, int indent, bool nested, std::string& out) {
    std::string pad(static_cast<std::size_t>(indent) * 4, ' ');
    switch (v.type()) {
        case Value::Type::Null:
            out += "(null)";
            break;
        case Value::Type::Boolean:
            out += v.toBool() ? "1" : "0";
            break;
        case Value::Type::Integer:
            out += fmt::format("{}", v.toInteger());
            break;
        case Value::Type::Real:
            out += formatReal(v.toReal());
            break;
        case Value::Type::String:
            out += nested ? quotedIfNeeded(v.string()) : v.string();
            break;
        case Value::Type::Date:
            out += formatDate(v.date());
            break;
        case Value::Type::Data: {
            out += '<';
            const Data& d = v.data();
            for (std::size_t i = 0; i < d.size(); ++i) {
                // Groups the bytes by four: 01 02 03 04 05 prints as <01020304 05>.
                if (i > 0 && i % 4 == 0) out += ' ';
                out += fmt::format("{:02x}", d[i]);
            }
            out += '>';
            break;
        }
        case Value::Type::Array: {
            const Array& a = v.arrayValue();
            if (a.empty()) {
                out += "()";
                break;
            }
            out += "(\n";
            for (std::size_t i = 0; i < a.size(); ++i) {
                out += pad + "    ";
                describe(a[i], indent + 1, true, out);
                // Elements are separated by commas with none after the last, while each dictionary
                // entry ends in a semicolon.
                out += i + 1 < a.size() ? ",\n" : "\n";
            }
            out += pad + ")";
            break;
        }
        case Value::Type::Dictionary: {
            const Dictionary& d = v.dictionaryValue();
            if (d.empty()) {
                out += "{}";
                break;
            }
            out += "{\n";
            for (const auto& [key, item] : d) {
                out += pad + "    " + quotedIfNeeded(key) + " = ";
                describe(item, indent + 1, true, out);
                out += ";\n";
            }
            out += pad + "}";
            break;
        }
    }
}

}  // namespace

Date Date::now() {
    return fromTimePoint(std::chrono::system_clock::now());
}

Date Date::fromTimePoint(std::chrono::system_clock::time_point tp) {
    return Date{std::chrono::duration<double>(tp.time_since_epoch()).count()};
}

std::chrono::system_clock::time_point Date::timePoint() const {
    // A double seldom hits a clock tick exactly. Rounding to the nearest one avoids the early tick
    // that truncation could give.
    return std::chrono::system_clock::time_point(std::chrono::round<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(secondsSince1970)));
}

Value::Value(platform::Array a) : storage_(std::make_shared<platform::Array>(std::move(a))) {}
Value::Value(platform::Dictionary d) : storage_(std::make_shared<platform::Dictionary>(std::move(d))) {}

Value::Type Value::type() const {
    // The numbers are the positions of the alternatives in storage_, so reordering the variant
    // means changing this switch as well.
    switch (storage_.index()) {
        case 1:
            return Type::Boolean;
        case 2:
            return Type::Integer;
        case 3:
            return Type::Real;
        case 4:
            return Type::String;
        case 5:
            return Type::Data;
        case 6:
            return Type::Date;
        case 7:
            return Type::Array;
        case 8:
            return Type::Dictionary;
        default:
            return Type::Null;
    }
}

// For strings the words are tried first, then a leading number: "Yes" is true, "0" is false, "2
// apples" is true, and "maybe" gives the fallback.
bool Value::toBool(bool fallback) const {
    if (auto b = std::get_if<bool>(&storage_)) return *b;
    if (auto i = std::get_if<std::int64_t>(&storage_)) return *i != 0;
    if (auto d = std::get_if<double>(&storage_)) return std::isnan(*d) ? fallback : *d != 0;
    if (auto s = std::get_if<std::string>(&storage_)) {
        std::string_view t = trimmed(*s);
        for (const char* yes : {"yes", "true", "y", "t"})
            if (equalsIgnoringASCIICase(t, yes)) return true;
        for (const char* no : {"no", "false", "n", "f"})
            if (equalsIgnoringASCIICase(t, no)) return false;
        if (auto r = leadingReal(t)) return *r != 0;
    }
    return fallback;
}

std::int64_t Value::toInteger(std::int64_t fallback) const {
    if (auto b = std::get_if<bool>(&storage_)) return *b ? 1 : 0;
    if (auto i = std::get_if<std::int64_t>(&storage_)) return *i;
    if (auto d = std::get_if<double>(&storage_)) return clampedInteger(*d, fallback);
    if (auto s = std::get_if<std::string>(&storage_)) return leadingInteger(*s).value_or(fallback);
    return fallback;
}

double Value::toReal(double fallback) const {
    if (auto b = std::get_if<bool>(&storage_)) return *b ? 1.0 : 0.0;
    // A double holds integers exactly only up to 2^53; 9007199254740993 comes back as
    // 9007199254740992.
    if (auto i = std::get_if<std::int64_t>(&storage_)) return static_cast<double>(*i);
    if (auto d = std::get_if<double>(&storage_)) return *d;
    if (auto s = std::get_if<std::string>(&storage_)) return leadingReal(*s).value_or(fallback);
    return fallback;
}

std::string Value::toString(std::string_view fallback) const {
    if (auto s = std::get_if<std::string>(&storage_)) return *s;
    // Booleans count as numbers here, so true gives "1".
    if (isNumber()) return description();
    return std::string(fallback);
}

const std::string& Value::string() const {
    auto s = std::get_if<std::string>(&storage_);
    return s ? *s : kEmptyString;
}

const platform::Data& Value::data() const {
    auto d = std::get_if<platform::Data>(&storage_);
    return d ? *d : kEmptyData;
}

platform::Date Value::date() const {
    auto d = std::get_if<platform::Date>(&storage_);
    return d ? *d : platform::Date{};
}

const platform::Array& Value::arrayValue() const {
    auto a = std::get_if<ArrayPtr>(&storage_);
    return a && *a ? **a : kEmptyArray;
}

const platform::Dictionary& Value::dictionaryValue() const {
    auto d = std::get_if<DictionaryPtr>(&storage_);
    return d && *d ? **d : kEmptyDictionary;
}

// The reference points into this value's storage. Do not keep it across a copy of the value:
// writing through it later would change the copy too, since detaching happens only in this call.
platform::Array& Value::mutableArray() {
    auto a = std::get_if<ArrayPtr>(&storage_);
    if (!a || !*a) {
        storage_ = std::make_shared<platform::Array>();
        return *std::get<ArrayPtr>(storage_);
    }
    // Shared with another copy: detach before writing.
    if (a->use_count() > 1) *a = std::make_shared<platform::Array>(**a);
    return **a;
}

platform::Dictionary& Value::mutableDictionary() {
    auto d = std::get_if<DictionaryPtr>(&storage_);
    if (!d || !*d) {
        storage_ = std::make_shared<platform::Dictionary>();
        return *std::get<DictionaryPtr>(storage_);
    }
    // The copy is one level deep: nested containers stay shared and detach when they are
    // themselves changed through these methods.
    if (d->use_count() > 1) *d = std::make_shared<platform::Dictionary>(**d);
    return **d;
}

// The reference points into the dictionary, or at the shared null value, and is good only until
// the entry is removed or the dictionary goes away.
const Value& Value::operator[](std::string_view key) const {
    const platform::Dictionary& d = dictionaryValue();
    auto it = d.find(key);
    return it == d.end() ? kNullValue : it->second;
}

bool Value::contains(std::string_view key) const {
    const platform::Dictionary& d = dictionaryValue();
    return d.find(key) != d.end();
}

// value is taken by copy, so v.set("k", v) is sound: the copy raises the share count, the
// dictionary detaches, and the old content goes in under "k" without a cycle.
void Value::set(std::string_view key, Value value) {
    platform::Dictionary& d = mutableDictionary();
    auto it = d.find(key);
    if (it != d.end())
        it->second = std::move(value);
    else
        d.emplace(std::string(key), std::move(value));
}

void Value::remove(std::string_view key) {
    // Checked on the read-only side first, so a missing key neither copies shared storage nor
    // turns another type into a dictionary.
    if (!isDictionary() || !contains(key)) return;
    platform::Dictionary& d = mutableDictionary();
    // Looked up only after mutableDictionary(), which may have swapped in a new map; an older
    // iterator would belong to the shared one.
    auto it = d.find(key);
    if (it != d.end()) d.erase(it);
}

const Value& Value::operator[](std::size_t index) const {
    const platform::Array& a = arrayValue();
    return index < a.size() ? a[index] : kNullValue;
}

std::size_t Value::size() const {
    switch (type()) {
        case Type::Array:
            return arrayValue().size();
        case Type::Dictionary:
            return dictionaryValue().size();
        case Type::Data:
            return data().size();
        default:
            return 0;
    }
}

void Value::append(Value value) {
    mutableArray().push_back(std::move(value));
}

// Types must match, so integer 1 and real 1.0 differ. Containers need their own cases because
// comparing the variants would compare the pointers: two separately built arrays holding 1 would
// be unequal.
bool operator==(const Value& a, const Value& b) {
    if (a.storage_.index() != b.storage_.index()) return false;
    switch (a.type()) {
        case Value::Type::Array: {
            const auto& pa = std::get<Value::ArrayPtr>(a.storage_);
            const auto& pb = std::get<Value::ArrayPtr>(b.storage_);
            // Equal pointers mean shared content and spare the walk through the elements.
            return pa == pb || a.arrayValue() == b.arrayValue();
        }
        case Value::Type::Dictionary: {
            const auto& pa = std::get<Value::DictionaryPtr>(a.storage_);
            const auto& pb = std::get<Value::DictionaryPtr>(b.storage_);
            return pa == pb || a.dictionaryValue() == b.dictionaryValue();
        }
        default:
            return a.storage_ == b.storage_;
    }
}

std::string Value::description() const {
    std::string out;
    describe(*this, 0, false, out);
    return out;
}

}  // namespace platform
