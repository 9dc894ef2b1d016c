/*
 * Fixes what the regex calls return, change and raise. Several tests keep a table of cases and run
 * it through one loop, followed by single checks of the short forms. Three outcomes are kept
 * apart: finding nothing is an ordinary result, a pattern that does not compile gives the call's
 * failure value plus an error record, and bad arguments or an ICU failure during matching raise
 * platform::Exception. Since the calls share a locked cache, the tests that raise also search from
 * a second thread afterwards to see that the lock was released.
 */
#include "NXRegexKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace {

using K = NXRegexKitAdditions;
using Strings = std::vector<std::string>;

// A length of NXUIntegerMax reaches to the end of the text, whatever its size, and is not treated
// as out of bounds. The long overloads need a range, so this one stands in for "everything".
constexpr NXRange kWhole{0, NXUIntegerMax};
// The location is what marks a missing match. A length of 0 alone does not, since an empty match
// such as {1, 0} is a real result.
constexpr NXRange kNone{NXNotFound, 0};

// Returns a shared empty value for an absent key, so a check on a missing entry fails as an
// ordinary comparison instead of throwing. Otherwise the reference points into userInfo and is
// valid only as long as that dictionary is.
const platform::Value& info(const platform::Dictionary& userInfo, std::string_view key) {
    static const platform::Value missing;
    auto it = userInfo.find(key);
    return it == userInfo.end() ? missing : it->second;
}

// Runs the call, expects a platform::Exception and hands it back.
platform::Exception raisedBy(const std::function<void()>& call) {
    // Only platform::Exception is caught; another exception type passes through to the test
    // framework. The exception is returned by value because the caught object does not outlive the
    // handler.
    try {
        call();
    } catch (const platform::Exception& exception) {
        return exception;
    }
    ADD_FAILURE() << "no exception raised";
    // A placeholder lets the caller finish its checks after the failure has been recorded.
    return platform::Exception("none", "");
}

// The cache lock must be free again: a call from another thread finishes.
void expectCacheUsableFromAnotherThread() {
    // std::launch::async forces a separate thread. A deferred call would run on this thread inside
    // get(), and a lock still held by this thread might then go unnoticed.
    auto done = std::async(std::launch::async, [] { return K::isMatchedByRegex("free", "e+"); });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(done.get());
}

TEST(NXRegexKitMatching, RangesOptionsAnchorsAndNonASCIIText) {
    struct Case {
        std::string text, regex;
        NXRERegexOptions options;
        NXRange range, expected;
    };
    // Ranges and results count UTF-16 units from the start of the text. In "naïve 😀 café" the
    // letter ï is one unit and the emoji two, at 6 and 7, which puts "café" at 9. In "😀a😀a" the
    // range {3, 3} skips the first "a" at unit 2 and finds the one at 5.
    const Case cases[] = {
        {"hello world", "o", 0, kWhole, {4, 1}},
        {"hello world", "o", 0, {5, 6}, {7, 1}},
        {"hello world", "^world", 0, kWhole, kNone},
        {"hello world", "^world", 0, {6, 5}, {6, 5}},  // the range's start is the start of the text
        {"hello world", "hello$", 0, {0, 5}, {0, 5}},
        {"xab", "(?<=x)ab", 0, kWhole, {1, 2}},
        {"xab", "(?<=x)ab", 0, {1, 2}, kNone},  // look-behind stops at the range's start
        {"hello\nworld", "^world", 0, kWhole, kNone},
        {"hello\nworld", "^world", UREGEX_MULTILINE, kWhole, {6, 5}},
        {"Hello", "hello", 0, kWhole, kNone},
        {"Hello", "hello", UREGEX_CASE_INSENSITIVE, kWhole, {0, 5}},
        {"ÄRGER", "ärger", UREGEX_CASE_INSENSITIVE, kWhole, {0, 5}},
        {"a\nb", "a.b", 0, kWhole, kNone},
        {"a\nb", "a.b", UREGEX_DOTALL, kWhole, {0, 3}},
        {"axb a.b", "a.b", UREGEX_LITERAL, kWhole, {4, 3}},
        {"abc", "x*", 0, {1, 0}, {1, 0}},
        {"naïve 😀 café", "😀", 0, kWhole, {6, 2}},
        {"naïve 😀 café", "café", 0, kWhole, {9, 4}},
        {"😀a😀a", "a", 0, {3, 3}, {5, 1}},
        {"a\xFF"
         "b",
         "b",
         0,
         kWhole,
         {2, 1}},  // an ill-formed byte counts as one unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.regex);
        platform::Error error;
        const NXRange found = K::rangeOfRegex(c.text, c.regex, c.options, c.range, 0, &error);
        EXPECT_EQ(found.location, c.expected.location);
        EXPECT_EQ(found.length, c.expected.length);
        // The three operations must agree on whether there is a match. Comparing with kNone keeps
        // the empty match {1, 0} of "x*" on the matching side.
        EXPECT_EQ(K::isMatchedByRegex(c.text, c.regex, c.options, c.range, nullptr), c.expected != kNone);
        const auto text = K::stringByMatching(c.text, c.regex, c.options, c.range, 0, nullptr);
        EXPECT_EQ(text.has_value(), c.expected != kNone);
    }
    EXPECT_EQ(K::stringByMatching("naïve 😀 café", "\\S+$"), "café");
    EXPECT_EQ(K::stringByMatching("naïve 😀 café", "😀"), "😀");
    // The location stays relative to the whole text: "b" is reported at 1, although it is the
    // first unit of the range.
    EXPECT_EQ(K::rangeOfRegex("abc", "b", NXRange{1, 2}), (NXRange{1, 1}));
    // The range ends before unit 2, so the "c" there is out of reach.
    EXPECT_FALSE(K::isMatchedByRegex("abc", "c", NXRange{0, 2}));
}

TEST(NXRegexKitMatching, ResultsThatCutASurrogatePairOrBadUTF8GiveReplacementCharacters) {
    // The range covers unit 1 only, the first half of the emoji. Half a pair has no UTF-8 form, so
    // the matched text comes back as U+FFFD.
    EXPECT_EQ(K::stringByMatching("x😀", ".", NXRange{1, 1}), "\uFFFD");
    // The literal is split because a hex escape takes in all hex digits that follow; written
    // together, the "b" would become part of the escape.
    EXPECT_EQ(K::stringByMatching("a\xFF"
                                  "b",
                                  ".", NXRange{1, 1}),
              "\uFFFD");
    // 0xC3 announces a two-byte character, but "b" cannot continue it. The lone byte becomes
    // U+FFFD and the "b" still counts as a separator of its own.
    EXPECT_EQ(K::componentsSeparatedByRegex("a\xC3"
                                            "b",
                                            "b"),
              (Strings{"a\uFFFD"}));
}

TEST(NXRegexKitCaptures, CaptureGroupsOfFirstAndEveryMatch) {
    EXPECT_EQ(K::stringByMatching("ID_LENGTH=12.50", "^ID_LENGTH=(.*)$", 1), "12.50");
    // Capture 2 is "value", five units starting right after the "=" at unit 3.
    EXPECT_EQ(K::rangeOfRegex("key=value", "(\\w+)=(\\w+)", 2), (NXRange{4, 5}));
    // A group that does not participate has no range and no text.
    EXPECT_EQ(K::rangeOfRegex("ab", "(a)(x)?", 2), kNone);
    // A single lookup tells an unused group from an empty one by returning no value. The list form
    // below has to fill the place with "" so that the index still equals the group number.
    EXPECT_EQ(K::stringByMatching("ab", "(a)(x)?", 2), std::nullopt);
    EXPECT_EQ(K::captureComponentsMatchedByRegex("ab", "(a)(x)?"), (Strings{"a", "a", ""}));
    // A pattern that finds nothing gives an empty list. No value is kept for patterns that fail to
    // compile.
    EXPECT_EQ(K::captureComponentsMatchedByRegex("ab", "(z)"), Strings{});

    EXPECT_EQ(K::arrayOfCaptureComponentsMatchedByRegex("a1 b2 c3", "(\\w)(\\d)"),
              (std::vector<Strings>{{"a1", "a", "1"}, {"b2", "b", "2"}, {"c3", "c", "3"}}));
    // The range {3, 5} starts at "b2", so the first match is left out entirely.
    EXPECT_EQ(K::arrayOfCaptureComponentsMatchedByRegex("a1 b2 c3", "(\\w)(\\d)", NXRange{3, 5}),
              (std::vector<Strings>{{"b2", "b", "2"}, {"c3", "c", "3"}}));
    EXPECT_EQ(K::arrayOfCaptureComponentsMatchedByRegex("abc", "\\d"), std::vector<Strings>{});

    EXPECT_EQ(K::componentsMatchedByRegex("a1 b2 c3", "(\\w)(\\d)"), (Strings{"a1", "b2", "c3"}));
    EXPECT_EQ(K::componentsMatchedByRegex("a1 b2 c3", "(\\w)(\\d)", 2), (Strings{"1", "2", "3"}));
    // The second match, "y", has no digit. Its "" keeps the list as long as the number of matches.
    EXPECT_EQ(K::componentsMatchedByRegex("x1 y", "(\\w)(\\d)?", 2), (Strings{"1", ""}));
    EXPECT_EQ(K::componentsMatchedByRegex("αβ γ", "\\p{L}+"), (Strings{"αβ", "γ"}));
    EXPECT_EQ(K::componentsMatchedByRegex("abc", "\\d"), Strings{});
}

TEST(NXRegexKitCaptures, DictionariesLeaveOutCapturesThatDidNotParticipate) {
    // Only the first match, "name=Ann", fills the dictionary; "age=40" plays no part.
    EXPECT_EQ(K::dictionaryByMatchingRegex("name=Ann; age=40", "(\\w+)=(\\w*)", {{"key", 1}, {"value", 2}}),
              (NXREDictionary{{"key", "name"}, {"value", "Ann"}}));
    EXPECT_EQ(K::dictionaryByMatchingRegex("nothing", "(\\d)", {{"digit", 1}}), NXREDictionary{});

    const auto all =
        K::arrayOfDictionariesByMatchingRegex("a=1 b c=", "(\\w)(=)?(\\d*)", {{"k", 1}, {"eq", 2}, {"v", 3}});
    EXPECT_EQ(all, (std::vector<NXREDictionary>{{{"k", "a"}, {"eq", "="}, {"v", "1"}},
                                                {{"k", "b"}, {"v", ""}},
                                                {{"k", "c"}, {"eq", "="}, {"v", ""}}}));

    // Keys and captures are parallel arrays: entry i of one belongs to entry i of the other, and
    // the count passed in the call says how many pairs to read.
    const std::string keys[] = {"whole", "word"};
    const int captures[] = {0, 1};
    EXPECT_EQ(K::dictionaryByMatchingRegex("  héllo!", "(\\w+)!", 0, kWhole, nullptr, keys, captures, 2),
              (NXREDictionary{{"whole", "héllo!"}, {"word", "héllo"}}));
    // The count of 1 uses just the first pair of the arrays. No match gives an empty list here,
    // not a list with an empty dictionary.
    EXPECT_EQ(K::arrayOfDictionariesByMatchingRegex("x", "\\d", 0, kWhole, nullptr, keys, captures, 1),
              std::vector<NXREDictionary>{});
}

TEST(NXRegexKitSplitting, SegmentsBetweenMatches) {
    struct Case {
        std::string text, regex;
        NXRange range;
        Strings expected;
    };
    // An empty segment is kept at the start and in the middle but dropped at the end. Captured
    // groups are inserted between segments, and an unused group adds "": splitting "a-b" by
    // (-)|(\+) gives "a", "-", "" and "b". Empty matches of "x*" split between characters without
    // adding empty segments, and they do not cut the two units of an emoji apart.
    const Case cases[] = {
        {"a,b,,c,", ",", kWhole, {"a", "b", "", "c"}},  // no trailing empty segment
        {",a", ",", kWhole, {"", "a"}},
        {"a1b22c", "(\\d+)", kWhole, {"a", "1", "b", "22", "c"}},  // captured separators in between
        {"a-b", "(-)|(\\+)", kWhole, {"a", "-", "", "b"}},
        {"abc", ",", kWhole, {"abc"}},
        {"", ",", kWhole, {}},
        {"abc", ",", {1, 0}, {}},
        {"a , b,c", "\\s*,\\s*", kWhole, {"a", "b", "c"}},
        {"abc", "x*", kWhole, {"a", "b", "c"}},
        {"a,", ",?", kWhole, {"a"}},
        {"a😀b", "x*", kWhole, {"a", "😀", "b"}},
        {"α,β,γ", ",", kWhole, {"α", "β", "γ"}},
        {"a,b,c,d", ",", {2, 3}, {"b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.regex);
        EXPECT_EQ(K::componentsSeparatedByRegex(c.text, c.regex, 0, c.range, nullptr), c.expected);
    }
    // With case ignored, "A", "b" and "C" all separate. The empty segment before "A" stays, the
    // one after "C" is dropped.
    EXPECT_EQ(K::componentsSeparatedByRegex("A1b2C", "[a-z]", UREGEX_CASE_INSENSITIVE, kWhole, nullptr),
              (Strings{"", "1", "2"}));
}

TEST(NXRegexKitReplacing, TemplatesWithGroupReferences) {
    struct Case {
        std::string text, regex, replacement;
        NXRange range;
        std::string expected;
    };
    // The 200 characters of input grow to 100 times 51, or 5100, characters of output.
    std::string many, manyReplaced;
    for (int i = 0; i < 100; ++i) {
        many += "ab";
        manyReplaced += std::string(50, '#') + "b";
    }
    // In a template $n inserts group n, $0 the whole match, and a backslash makes the dollar sign
    // literal. An empty text still has one empty match for "x*", so a single "y" comes out. With
    // the range {1, 3}, "aXbXc" is cut to "XbX" before replacing, and that part alone is returned
    // even when nothing matches.
    const Case cases[] = {
        {"John Smith", "(\\w+) (\\w+)", "$2, $1", kWhole, "Smith, John"},
        {"cat", "a", "[$0]", kWhole, "c[a]t"},
        {"a.b.c", "\\.", "\\$", kWhole, "a$b$c"},
        {"abc", "x", "y", kWhole, "abc"},
        {"aaa", "a", "", kWhole, ""},
        {"", "x*", "y", kWhole, "y"},
        {"héllo wörld", "ö", "oe", kWhole, "héllo woerld"},
        {"😀 and 😀", "😀", "$0$0", kWhole, "😀😀 and 😀😀"},
        {"aXbXc", "X", "-", {1, 3}, "-b-"},  // the result is the range's text
        {"aXbXc", "Y", "-", {1, 3}, "XbX"},
        {many, "a", std::string(50, '#'), kWhole, manyReplaced},  // outgrows the first output store
    };
    for (const Case& c : cases) {
        // The label is cut to 20 bytes because one of the texts is 200 characters long.
        SCOPED_TRACE(c.text.substr(0, 20) + " / " + c.regex);
        EXPECT_EQ(K::stringByReplacingOccurrencesOfRegex(c.text, c.regex, c.replacement, 0, c.range, nullptr),
                  c.expected);
    }
    EXPECT_EQ(
        K::stringByReplacingOccurrencesOfRegex("Ab ab", "ab", "x", UREGEX_CASE_INSENSITIVE, kWhole, nullptr),
        "x x");
    // Nothing replaced over the whole string gives the very bytes back, ill-formed ones included.
    EXPECT_EQ(K::stringByReplacingOccurrencesOfRegex("a\xFF"
                                                     "b",
                                                     "x", "y"),
              "a\xFF"
              "b");
}

TEST(NXRegexKitReplacing, InPlaceChangesTheReceiverOnlyWhenSomethingWasReplaced) {
    std::string words = "one two three";
    // The return value counts replacements. 0 means nothing matched, and a negative value means
    // the pattern did not compile.
    EXPECT_EQ(K::replaceOccurrencesOfRegex(words, "\\w+", "<$0>"), 3);
    EXPECT_EQ(words, "<one> <two> <three>");

    std::string untouched =
        "ab\xFF"
        "cd";
    // Converting this text to UTF-16 and back would turn the 0xFF byte into U+FFFD. With nothing
    // replaced, the receiver must not be written at all.
    EXPECT_EQ(K::replaceOccurrencesOfRegex(untouched, "x", "y"), 0);
    EXPECT_EQ(untouched,
              "ab\xFF"
              "cd");

    // Bytes outside the range stay exactly as they were.
    std::string spliced =
        "\xFF"
        "aXa"
        "\xFE"
        "X";
    // The bad bytes count as one unit each, so the range {1, 3} is exactly "aXa". The "X" at unit
    // 5 lies outside and stays, and the bytes around the range are not converted.
    EXPECT_EQ(K::replaceOccurrencesOfRegex(spliced, "X", "Ÿ", NXRange{1, 3}), 1);
    EXPECT_EQ(spliced,
              "\xFF"
              "aŸa"
              "\xFE"
              "X");

    std::string emoji = "😀x😀x";
    // Units and bytes drift apart here: the range starts at unit 2, which is byte 4, since the
    // emoji takes two units but four bytes. The range {2, 4} holds both "x", at units 2 and 5.
    EXPECT_EQ(K::replaceOccurrencesOfRegex(emoji, "x", "y", NXRange{2, 4}), 2);
    EXPECT_EQ(emoji, "😀y😀y");

    // The changed receiver is matched by its new text, not a cached copy of the old one.
    EXPECT_EQ(K::componentsMatchedByRegex(words, "<(\\w+)>", 1), (Strings{"one", "two", "three"}));

    std::string kept = "keep (this)";
    platform::Error error;
    EXPECT_EQ(K::replaceOccurrencesOfRegex(kept, "(", "x", 0, kWhole, &error), -1);
    // A failed compilation must leave the receiver as it was.
    EXPECT_EQ(kept, "keep (this)");
    EXPECT_EQ(error.code, U_REGEX_MISMATCHED_PAREN);
}

TEST(NXRegexKitErrors, PatternThatDoesNotCompileGivesNoResultAndAnError) {
    const std::string bad = "(abc";
    std::string receiver = "abc";
    // Each entry runs one operation on the broken pattern and returns true if that operation gave
    // its own failure value: false, kNone, no value, or a negative number. A new operation that
    // takes an error pointer can be covered by adding an entry here.
    std::vector<std::pair<const char*, std::function<bool(platform::Error*)>>> calls = {
        {"isMatched", [&](auto* e) { return !K::isMatchedByRegex("abc", bad, 0, kWhole, e); }},
        {"range", [&](auto* e) { return K::rangeOfRegex("abc", bad, 0, kWhole, 0, e) == kNone; }},
        {"string", [&](auto* e) { return !K::stringByMatching("abc", bad, 0, kWhole, 0, e); }},
        {"split", [&](auto* e) { return !K::componentsSeparatedByRegex("abc", bad, 0, kWhole, e); }},
        {"replace",
         [&](auto* e) { return !K::stringByReplacingOccurrencesOfRegex("abc", bad, "", 0, kWhole, e); }},
        {"replaceInPlace",
         [&](auto* e) { return K::replaceOccurrencesOfRegex(receiver, bad, "", 0, kWhole, e) < 0; }},
        {"components", [&](auto* e) { return !K::componentsMatchedByRegex("abc", bad, 0, kWhole, 0, e); }},
        {"captures", [&](auto* e) { return !K::captureComponentsMatchedByRegex("abc", bad, 0, kWhole, e); }},
        {"allCaptures",
         [&](auto* e) { return !K::arrayOfCaptureComponentsMatchedByRegex("abc", bad, 0, kWhole, e); }},
        {"dictionary",
         [&](auto* e) {
             return !K::dictionaryByMatchingRegex("abc", bad, 0, kWhole, e, {{"k", 0}});
         }},
        {"dictionaries",
         [&](auto* e) {
             return !K::arrayOfDictionariesByMatchingRegex("abc", bad, 0, kWhole, e, {{"k", 0}});
         }},
        {"captureCount", [&](auto* e) { return K::captureCountForRegex(bad, 0, e) == -1; }},
        {"valid", [&](auto* e) { return !K::isRegexValidWithOptions(bad, 0, e); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        platform::Error error;
        EXPECT_TRUE(call(&error));
        // The error pointer is optional; passing null must give the same failure value.
        EXPECT_TRUE(call(nullptr));
        EXPECT_EQ(error.domain, NXREICURegexErrorDomain);
        EXPECT_EQ(error.code, U_REGEX_MISMATCHED_PAREN);
        const auto& u = error.userInfo;
        EXPECT_EQ(info(u, NXREICURegexRegexKey).string(), bad);
        EXPECT_EQ(info(u, NXREICURegexRegexOptionsKey).toInteger(-1), 0);
        EXPECT_EQ(info(u, NXREICURegexErrorCodeKey).toInteger(), U_REGEX_MISMATCHED_PAREN);
        EXPECT_EQ(info(u, NXREICURegexErrorNameKey).string(), "U_REGEX_MISMATCHED_PAREN");
        EXPECT_EQ(info(u, NXREICURegexLineKey).toInteger(), 1);
        // Compilation fails at the end of "(abc", after four characters, where the closing
        // parenthesis is missing. The context before that point is therefore the whole pattern and
        // the context after it is empty.
        EXPECT_EQ(info(u, NXREICURegexOffsetKey).toInteger(), 4);
        EXPECT_EQ(info(u, NXREICURegexPreContextKey).string(), "(abc");
        EXPECT_EQ(info(u, NXREICURegexPostContextKey).string(), "");
        EXPECT_EQ(info(u, platform::LocalizedFailureReasonKey).string(),
                  "The error U_REGEX_MISMATCHED_PAREN occurred at line 1, column 4: (abc<<HERE>>");
        EXPECT_EQ(error.localizedDescription(), "There was an error compiling the regular expression.");
    }
    // The in-place entry ran twice on this string with the broken pattern and must not have
    // touched it.
    EXPECT_EQ(receiver, "abc");

    platform::Error flagError;
    EXPECT_FALSE(K::isRegexValidWithOptions("x", 0x40000000, &flagError));
    EXPECT_EQ(flagError.code, U_REGEX_INVALID_FLAG);
    // A rejected option has no position in the pattern, so the record carries no line, and the
    // reason text below leaves out the "at line" part.
    EXPECT_FALSE(flagError.userInfo.contains(NXREICURegexLineKey));
    EXPECT_EQ(info(flagError.userInfo, NXREICURegexRegexOptionsKey).toInteger(), 0x40000000);
    EXPECT_EQ(info(flagError.userInfo, platform::LocalizedFailureReasonKey).string(),
              "The error U_REGEX_INVALID_FLAG occurred.");

    // Nested groups count too: (a), (b(c)) and (c). A valid pattern without groups gives 0, which
    // differs from the -1 of a broken one.
    EXPECT_EQ(K::captureCountForRegex("(a)(b(c))"), 3);
    EXPECT_EQ(K::captureCount("no groups"), 0);
    EXPECT_TRUE(K::isRegexValid("[a-z]+"));
    EXPECT_FALSE(K::isRegexValid("[z-a]"));
}

TEST(NXRegexKitErrors, BrokenArgumentsRaiseWithTheOperationInTheReason) {
    // The expected reason spells out the operation in the form that belongs to the overload
    // called, so switching a case to another overload changes its text as well.
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string_view name;
        std::string reason;
    };
    const std::string keys[] = {"k"};
    const int captures[] = {0};
    // The limits are exact. Capture 2 fails with one group; {2, 2} ends at 4 in a text of length
    // 3; {4, 0} is empty but starts past the end; {0, 3} is too long for an emoji of two units,
    // though it has four bytes. For dictionaries the message names both the capture number and the
    // position of the pair, here the second of two.
    const Case cases[] = {
        {"capture above count", [] { K::rangeOfRegex("abc", "(b)", 2); }, platform::InvalidArgumentException,
         "*** -[std::string rangeOfRegex:capture:]: The capture argument is not valid."},
        {"negative capture", [] { K::componentsMatchedByRegex("abc", "(b)", -1); },
         platform::InvalidArgumentException,
         "*** -[std::string componentsMatchedByRegex:capture:]: The capture argument is not valid."},
        {"range past the end",
         [] {
             K::rangeOfRegex("abc", "b", NXRange{2, 2});
         },
         platform::RangeException, "*** -[std::string rangeOfRegex:inRange:]: Range or index out of bounds."},
        {"location past the end",
         [] {
             K::componentsSeparatedByRegex("abc", ",", NXRange{4, 0});
         },
         platform::RangeException,
         "*** -[std::string componentsSeparatedByRegex:range:]: Range or index out of bounds."},
        {"range past a non-ASCII end",
         [] {
             K::isMatchedByRegex("😀", ".", NXRange{0, 3});
         },
         platform::RangeException,
         "*** -[std::string isMatchedByRegex:inRange:]: Range or index out of bounds."},
        {"dictionary capture",
         [] {
             K::dictionaryByMatchingRegex("a", "(a)", {{"x", 1}, {"y", 2}});
         },
         platform::InvalidArgumentException,
         "*** -[std::string dictionaryByMatchingRegex:withKeysAndCaptures:]: The capture argument 2 (capture "
         "2 of "
         "2) for key 'y' is not valid."},
        {"no keys", [&] { K::dictionaryByMatchingRegex("a", "a", 0, kWhole, nullptr, nullptr, captures, 1); },
         platform::InvalidArgumentException,
         "*** -[std::string dictionaryByMatchingRegex:options:range:error:withKeys:forCaptures:count:]: The "
         "keys "
         "argument is NULL."},
        {"no captures",
         [&] { K::arrayOfDictionariesByMatchingRegex("a", "a", 0, kWhole, nullptr, keys, nullptr, 1); },
         platform::InvalidArgumentException,
         "*** -[std::string "
         "arrayOfDictionariesByMatchingRegex:options:range:error:withKeys:forCaptures:count:]: "
         "The captures argument is NULL."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::Exception raised = raisedBy(c.call);
        EXPECT_EQ(raised.name(), c.name);
        EXPECT_EQ(raised.reason(), c.reason);
        EXPECT_STREQ(raised.what(), c.reason.c_str());
        // A raise that skipped the unlock would block this search, so the check runs after every
        // case.
        expectCacheUsableFromAnotherThread();
    }
    // The whole-string short forms never raise for range, whatever the text.
    EXPECT_NO_THROW(K::componentsSeparatedByRegex("", ","));
    // The emoji has four bytes but two units. A default range measured in bytes would run past the
    // end and raise.
    EXPECT_NO_THROW(K::rangeOfRegex("😀", "x"));
}

TEST(NXRegexKitErrors, ICUFailureWhileMatchingRaisesWithTheErrorRecord) {
    const platform::Exception badGroup =
        raisedBy([] { K::stringByReplacingOccurrencesOfRegex("abc", "(b)", "$2"); });
    EXPECT_EQ(badGroup.name(), NXREICURegexException);
    EXPECT_EQ(badGroup.reason(),
              "*** -[std::string stringByReplacingOccurrencesOfRegex:withString:]: ICU regular expression "
              "error #8, "
              "U_INDEX_OUTOFBOUNDS_ERROR.");
    EXPECT_EQ(info(badGroup.userInfo(), NXREICURegexRegexKey).string(), "(b)");
    EXPECT_EQ(info(badGroup.userInfo(), NXREICURegexRegexOptionsKey).toInteger(-1), 0);
    EXPECT_EQ(info(badGroup.userInfo(), NXREICURegexErrorCodeKey).toInteger(), U_INDEX_OUTOFBOUNDS_ERROR);
    EXPECT_EQ(info(badGroup.userInfo(), NXREICURegexErrorNameKey).string(), "U_INDEX_OUTOFBOUNDS_ERROR");
    EXPECT_EQ(info(badGroup.userInfo(), platform::LocalizedFailureReasonKey).string(),
              "The error U_INDEX_OUTOFBOUNDS_ERROR occurred.");

    std::string kept = "abc";
    EXPECT_THROW(K::replaceOccurrencesOfRegex(kept, "(b)", "$2"), platform::Exception);
    // The exception must leave the receiver unchanged, so the result may be stored only after the
    // replacement has succeeded.
    EXPECT_EQ(kept, "abc");

    // Deep backtracking overflows ICU's stack; the failure is raised every time, never taken for a
    // remembered "no match".
    const std::string longText(300000, 'a');
    // The second attempt repeats the same pattern, text and options, so it would meet any state
    // the first failure left in the cache.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const platform::Exception overflow = raisedBy(
            [&] { K::isMatchedByRegex(longText, "(a|b)*c", UREGEX_CASE_INSENSITIVE, kWhole, nullptr); });
        EXPECT_EQ(overflow.name(), NXREICURegexException);
        EXPECT_EQ(info(overflow.userInfo(), NXREICURegexErrorNameKey).string(), "U_REGEX_STACK_OVERFLOW");
        EXPECT_EQ(info(overflow.userInfo(), NXREICURegexRegexOptionsKey).toInteger(),
                  UREGEX_CASE_INSENSITIVE);
    }
    // A longer text and a simpler pattern work right after the overflow: "a{3}c" matches the last
    // three letters and the added "c".
    EXPECT_TRUE(K::isMatchedByRegex(longText + "c", "a{3}c"));
    expectCacheUsableFromAnotherThread();
}

}  // namespace
