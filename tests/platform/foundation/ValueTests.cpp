/*
 * Checks a value type that can hold null, booleans, numbers, text, bytes, dates, arrays and
 * dictionaries. The to... readers convert between types and return the caller's fallback when they
 * cannot, while the plain accessors and index operators do not convert and answer empty or null on
 * a mismatch. Changing a value, even deep inside a nested container, must leave its copies as they
 * were.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "platform/foundation/Value.h"

using platform::Array;
using platform::Data;
using platform::Date;
using platform::Dictionary;
using platform::Value;

TEST(ValueTests, CopiesAreIndependentAfterAChange) {
    Value original(Dictionary{{"list", Value(Array{Value(1), Value(2)})}, {"name", Value("a")}});
    Value copy = original;
    copy.set("name", "b");
    // This takes a separate copy of the nested list, so the appended 3 reaches the outer copy only
    // when the list is set back.
    Value inner = copy["list"];
    inner.append(3);
    copy.set("list", inner);

    EXPECT_EQ(original["name"].string(), "a");
    EXPECT_EQ(original["list"].size(), 2u);
    EXPECT_EQ(copy["name"].string(), "b");
    EXPECT_EQ(copy["list"].size(), 3u);

    // A nested container reached through mutable access must not write through to the original.
    Value deep(Dictionary{{"inner", Value(Dictionary{{"x", Value(1)}})}});
    Value deepCopy = deep;
    // The change is made in place two levels down, so the inner dictionary must also be separated
    // from the original, not just the outer one.
    deepCopy.mutableDictionary()["inner"].set("x", 2);
    EXPECT_EQ(deep["inner"]["x"].toInteger(), 1);
    EXPECT_EQ(deepCopy["inner"]["x"].toInteger(), 2);
}

TEST(ValueTests, LenientReaders) {
    struct Case {
        Value value;
        bool asBool;
        std::int64_t asInteger;
        double asReal;
        std::string asString;
    };
    // The readers get false, -1 and "fallback" as fallbacks, so those results mark rows without a
    // usable answer. Reals are cut toward zero, giving -2 for -2.75, and 1e300 is clamped to the
    // largest integer. Text is read as a leading number, so " 17 pears" gives 17, while "YES" is
    // true but has no number.
    const Case cases[] = {
        {Value(true), true, 1, 1.0, "1"},
        {Value(false), false, 0, 0.0, "0"},
        {Value(-42), true, -42, -42.0, "-42"},
        {Value(2.75), true, 2, 2.75, "2.75"},
        {Value(-2.75), true, -2, -2.75, "-2.75"},
        {Value(1e300), true, std::numeric_limits<std::int64_t>::max(), 1e300, "1e+300"},
        {Value(" 17 pears"), true, 17, 17.0, " 17 pears"},
        {Value("3.9"), true, 3, 3.9, "3.9"},
        {Value("YES"), true, -1, -1, "YES"},
        {Value("no"), false, -1, -1, "no"},
        {Value("0"), false, 0, 0, "0"},
        {Value("words"), false, -1, -1, "words"},
        {Value(), false, -1, -1, "fallback"},
        {Value(Data{1, 2}), false, -1, -1, "fallback"},
        {Value::array(), false, -1, -1, "fallback"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.description());
        EXPECT_EQ(c.value.toBool(false), c.asBool);
        EXPECT_EQ(c.value.toInteger(-1), c.asInteger);
        EXPECT_DOUBLE_EQ(c.value.toReal(-1), c.asReal);
        EXPECT_EQ(c.value.toString("fallback"), c.asString);
    }
    // In the table the fallback was false, which looks the same as a real false. Asking again with
    // true tells them apart.
    EXPECT_TRUE(Value("words").toBool(true)) << "text that is no answer gives the fallback";
    // NaN has no integer to clamp to, so the fallback is returned.
    EXPECT_EQ(Value(std::nan("")).toInteger(7), 7);
}

TEST(ValueTests, AccessorsOfTheWrongTypeGiveEmptyValues) {
    Value number(5);
    EXPECT_TRUE(number.string().empty());
    EXPECT_TRUE(number.data().empty());
    EXPECT_TRUE(number.arrayValue().empty());
    EXPECT_TRUE(number.dictionaryValue().empty());
    EXPECT_TRUE(number["key"].isNull());
    // A bare 0 is also a null pointer constant, so the explicit type makes clear that the index
    // form is meant.
    EXPECT_TRUE(number[std::size_t{0}].isNull());
    EXPECT_EQ(number.size(), 0u);

    Value list(Array{Value("a")});
    EXPECT_EQ(list[std::size_t{0}].string(), "a");
    EXPECT_TRUE(list[std::size_t{1}].isNull());
    EXPECT_EQ(Value(Data{1, 2, 3}).size(), 3u);

    Value dict;
    // Setting a key on a null value turns it into a dictionary, so it needs no preparation.
    dict.set("k", 1);
    EXPECT_TRUE(dict.isDictionary());
    EXPECT_TRUE(dict.contains("k"));
    dict.remove("k");
    // Removing an absent key does nothing.
    dict.remove("missing");
    EXPECT_FALSE(dict.contains("k"));
    EXPECT_EQ(dict.size(), 0u);
}

TEST(ValueTests, EqualityIsDeepAndKeepsTypesApart) {
    Value a(Dictionary{{"x", Value(Array{Value(1), Value("two"), Value(Data{3})})}});
    Value b(Dictionary{{"x", Value(Array{Value(1), Value("two"), Value(Data{3})})}});
    EXPECT_EQ(a, b);
    // Only one element deep inside b changes, so the comparison must descend through the
    // dictionary and the array to notice it.
    b.mutableDictionary()["x"].mutableArray()[1] = "three";
    EXPECT_NE(a, b);
    // Numerically equal values of different types are unequal, even though the lenient readers
    // would give 1 for each.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value(""), Value());
    EXPECT_EQ(Value(), Value(nullptr));
    EXPECT_EQ(Value(Date{10.5}), Value(Date{10.5}));
}

TEST(ValueTests, DescriptionIsReadable) {
    EXPECT_EQ(Value("plain text, as is").description(), "plain text, as is");
    EXPECT_EQ(Value(12).description(), "12");
    EXPECT_EQ(Value(0.5).description(), "0.5");
    EXPECT_EQ(Value().description(), "(null)");
    EXPECT_EQ(Value(Date{0}).description(), "1970-01-01 00:00:00 +0000");

    Value v(Dictionary{{"list", Value(Array{Value("a b"), Value(2)})},
                       {"data", Value(Data{0xde, 0xad, 0xbe, 0xef, 0x01})},
                       {"empty", Value::dictionary()}});
    // Keys come out in sorted order rather than as listed, bytes are grouped by four, and an empty
    // dictionary stays on one line. Text with a space is quoted inside a container, though the
    // same kind of text is printed bare on its own.
    EXPECT_EQ(v.description(),
              "{\n"
              "    data = <deadbeef 01>;\n"
              "    empty = {};\n"
              "    list = (\n"
              "        \"a b\",\n"
              "        2\n"
              "    );\n"
              "}");
}

TEST(ValueTests, DatesConvertToAndFromTimePoints) {
    auto tp = std::chrono::system_clock::time_point(std::chrono::milliseconds(1700000000250));
    Date d = Date::fromTimePoint(tp);
    // The 250 milliseconds must survive as the fraction .25 rather than being cut to whole
    // seconds.
    EXPECT_DOUBLE_EQ(d.secondsSince1970, 1700000000.25);
    // A double holds today's dates to well under a microsecond.
    EXPECT_LT(std::chrono::abs(d.timePoint() - tp), std::chrono::microseconds(1));
    EXPECT_DOUBLE_EQ(Date{5}.timeIntervalSince(Date{2}), 3.0);
    EXPECT_LT(Date{1}, Date{2});
    // The two clocks are read one after the other, so the difference is small but not exactly
    // zero, and the limit leaves room for a slow machine.
    double drift = Date::now().secondsSince1970 -
                   std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LT(std::fabs(drift), 5.0);
}
