// Property lists, XML and binary: whatever the parser accepts must be written in both forms and
// read back to the same value; nothing may crash or hang on the way.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/foundation/PropertyList.h"

namespace vantrel::fuzz {
namespace {

using platform::PropertyList;

bool bothNotANumber(double a, double b) {
    return std::isnan(a) && std::isnan(b);
}

// The property-list library holds a date as 32-bit seconds counted from 2001 (about 1933 to 2069)
// and microseconds, and the XML form writes it to the whole second, as every reader of that form
// expects: a date keeps what the form can carry, no more.
bool sameStoredDate(double a, double b, bool xml) {
    constexpr double kReference = 978307200.0, kYear = 366 * 86400.0;
    const auto inRange = [&](double date) {
        const double relative = date - kReference;
        return relative > -2147483648.0 + kYear && relative < 2147483647.0 - kYear;
    };
    if (!inRange(a) || !inRange(b)) return true;
    // Whole seconds counted from 2001, cut toward that date, of the date as written: to the nearest
    // microsecond, so a date a hair before a second is written as that second.
    const auto written = [&](double date) { return std::round((date - kReference) * 1e6) / 1e6; };
    if (xml) return std::trunc(written(a)) == std::trunc(written(b));
    // The library cuts the microseconds on reading, so a written date can come back one short.
    return std::abs(a - b) <= 2e-6;
}

// Equality, except that a number that is no number equals any other: only its sign or payload could
// differ, and a text form need not keep either.
bool sameValue(const platform::Value& a, const platform::Value& b, bool xml) {
    if (a.type() != b.type()) return false;
    if (a.isReal()) return a == b || bothNotANumber(a.toReal(), b.toReal());
    if (a.isDate()) {
        const double left = a.date().secondsSince1970, right = b.date().secondsSince1970;
        return a == b || bothNotANumber(left, right) || sameStoredDate(left, right, xml);
    }
    if (a.isArray()) {
        const platform::Array &left = a.arrayValue(), &right = b.arrayValue();
        return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                          [xml](const auto& x, const auto& y) { return sameValue(x, y, xml); });
    }
    if (a.isDictionary()) {
        const platform::Dictionary &left = a.dictionaryValue(), &right = b.dictionaryValue();
        return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                          [xml](const auto& x, const auto& y) {
                              return x.first == y.first && sameValue(x.second, y.second, xml);
                          });
    }
    return a == b;
}

void expectRoundTrip(const platform::Value& value, PropertyList::Format format, const char* name) {
    std::optional<platform::Data> written = PropertyList::serialize(value, format);
    if (!written) fail(std::string("a parsed value could not be written as ") + name);
    std::optional<platform::Value> read = PropertyList::parse(*written);
    if (!read) fail(std::string("the parser refused its own ") + name + " output of\n" + value.description());
    if (!sameValue(*read, value, format == PropertyList::Format::XML))
        fail(std::string("a value changed on its way through ") + name + ":\n" + value.description() +
             "\nbecame\n" + read->description());
}

}  // namespace

void writeSeeds(const std::string& folder) {
    platform::Value sample;
    sample.set("name", platform::Value("Caf\xc3\xa9 \xe8\xa7\x86\xe9\xa2\x91"));
    sample.set("count", platform::Value(std::int64_t{-42}));
    sample.set("rate", platform::Value(29.97));
    sample.set("on", platform::Value(true));
    sample.set("bytes", platform::Value(platform::Data{0, 1, 2, 255}));
    sample.set("when", platform::Value(platform::Date{1.5e9}));
    platform::Value list;
    list.append(platform::Value("a"));
    list.append(sample);
    sample.set("list", list);
    auto xml = PropertyList::serialize(sample, PropertyList::Format::XML);
    auto binary = PropertyList::serialize(sample, PropertyList::Format::Binary);
    if (!xml || !binary) fail("cannot write the seed property lists");
    addSeed(folder, "sample.xml", bytesOf(xml->data(), xml->size()));
    addSeed(folder, "sample.bplist", bytesOf(binary->data(), binary->size()));
}

}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel::fuzz;
    std::optional<platform::Value> value = PropertyList::parse(bytesOf(data, size));
    if (!value) return 0;
    expectRoundTrip(*value, PropertyList::Format::XML, "XML");
    expectRoundTrip(*value, PropertyList::Format::Binary, "binary");
    return 0;
}
