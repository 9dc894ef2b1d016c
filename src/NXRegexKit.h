// Regular-expression operations on strings: matching, splitting, capture extraction, dictionaries
// of named captures and replacement, all run by ICU's regular-expression engine.
//
// Receivers and results are UTF-8 std::string; positions and ranges count UTF-16 units, the way
// ICU sees the text. Text that is not well-formed UTF-8 is read with each ill-formed sequence taken
// as one U+FFFD. A result whose range cuts a surrogate pair in two gets U+FFFD for the lone half.
//
// Failures: a pattern that does not compile gives no result (nullopt, false, {NXNotFound, 0} or
// -1) and fills the error out-argument; an argument that breaks the contract, or an ICU failure
// while matching, raises platform::Exception.
//
// Any thread may call any operation; compiled patterns and converted texts are shared through
// the process-wide caches of NXRegexKitCache.h, one operation at a time.
#pragma once

#include <unicode/uregex.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Exception.h"

// ICU's UREGEX_* pattern flags, handed to ICU unchanged.
using NXRERegexOptions = std::uint32_t;

inline constexpr std::size_t NXNotFound = 0x7FFFFFFF;
// As a range length: up to the end of the string.
inline constexpr std::size_t NXUIntegerMax = 0xFFFFFFFF;

// A span of UTF-16 units; {NXNotFound, 0} when there is none.
struct NXRange {
    std::size_t location = 0;
    std::size_t length = 0;

    std::size_t end() const { return location + length; }
    friend bool operator==(const NXRange&, const NXRange&) = default;
};

using NXREDictionary = std::map<std::string, std::string>;

struct NXREKeyCapture {
    std::string key;
    int capture = 0;
};

inline constexpr std::string_view NXREICURegexErrorDomain = "NXREICURegexErrorDomain";
inline constexpr std::string_view NXREICURegexException = "NXREICURegexException";

// Keys of the user information of regular-expression errors and exceptions.
inline constexpr std::string_view NXREICURegexRegexKey = "NXREICURegexRegex";
inline constexpr std::string_view NXREICURegexRegexOptionsKey = "NXREICURegexRegexOptions";
inline constexpr std::string_view NXREICURegexErrorCodeKey = "NXREICURegexErrorCode";
inline constexpr std::string_view NXREICURegexErrorNameKey = "NXREICURegexErrorName";
inline constexpr std::string_view NXREICURegexSubjectStringKey = "NXREICURegexSubjectString";
inline constexpr std::string_view NXREICURegexSubjectRangeKey = "NXREICURegexSubjectRange";
inline constexpr std::string_view NXREICURegexReplacementStringKey = "NXREICURegexReplacementString";
inline constexpr std::string_view NXREICURegexReplacedStringKey = "NXREICURegexReplacedString";
inline constexpr std::string_view NXREICURegexReplacedCountKey = "NXREICURegexReplacedCount";
inline constexpr std::string_view NXREICURegexLineKey = "NXREICURegexLine";
inline constexpr std::string_view NXREICURegexOffsetKey = "NXREICURegexOffset";
inline constexpr std::string_view NXREICURegexPreContextKey = "NXREICURegexPreContext";
inline constexpr std::string_view NXREICURegexPostContextKey = "NXREICURegexPostContext";

// The operations take the receiver string as their first argument. The short forms use options
// 0, capture 0, no error out-argument and the whole receiver as range. A range's length of
// NXUIntegerMax stands for the receiver's length.
class NXRegexKitAdditions {
public:
    using Strings = std::vector<std::string>;

    // Empties the compiled-pattern and text caches.
    static void clearStringCache();

    // Number of capture groups of a pattern; -1 when it does not compile.
    static int captureCountForRegex(const std::string& regex);
    static int captureCountForRegex(const std::string& regex, NXRERegexOptions options,
                                    platform::Error* error);
    static int captureCount(const std::string& self);
    static int captureCountWithOptions(const std::string& self, NXRERegexOptions options,
                                       platform::Error* error);

    static bool isRegexValid(const std::string& self);
    static bool isRegexValidWithOptions(const std::string& self, NXRERegexOptions options,
                                        platform::Error* error);

    // Forgets every cached copy of the text of self.
    static void flushCachedRegexData(const std::string& self);

    // The segments between matches, each followed by the text of every capture group. A trailing
    // empty segment is left out; no match gives the range's text alone, an empty range nothing.
    static std::optional<Strings> componentsSeparatedByRegex(const std::string& self,
                                                             const std::string& regex);
    static std::optional<Strings> componentsSeparatedByRegex(const std::string& self,
                                                             const std::string& regex, NXRange range);
    static std::optional<Strings> componentsSeparatedByRegex(const std::string& self,
                                                             const std::string& regex,
                                                             NXRERegexOptions options, NXRange range,
                                                             platform::Error* error);

    static bool isMatchedByRegex(const std::string& self, const std::string& regex);
    static bool isMatchedByRegex(const std::string& self, const std::string& regex, NXRange inRange);
    static bool isMatchedByRegex(const std::string& self, const std::string& regex, NXRERegexOptions options,
                                 NXRange inRange, platform::Error* error);

    // The range of the first match, or of one of its captures; {NXNotFound, 0} when there is none.
    static NXRange rangeOfRegex(const std::string& self, const std::string& regex);
    static NXRange rangeOfRegex(const std::string& self, const std::string& regex, int capture);
    static NXRange rangeOfRegex(const std::string& self, const std::string& regex, NXRange inRange);
    static NXRange rangeOfRegex(const std::string& self, const std::string& regex, NXRERegexOptions options,
                                NXRange inRange, int capture, platform::Error* error);

    // The text of that range; nullopt when there is none.
    static std::optional<std::string> stringByMatching(const std::string& self, const std::string& regex);
    static std::optional<std::string> stringByMatching(const std::string& self, const std::string& regex,
                                                       int capture);
    static std::optional<std::string> stringByMatching(const std::string& self, const std::string& regex,
                                                       NXRange inRange);
    static std::optional<std::string> stringByMatching(const std::string& self, const std::string& regex,
                                                       NXRERegexOptions options, NXRange inRange, int capture,
                                                       platform::Error* error);

    // The range's text with every match replaced by the template (ICU's syntax: $n inserts a
    // capture, a backslash escapes the next character).
    static std::optional<std::string> stringByReplacingOccurrencesOfRegex(const std::string& self,
                                                                          const std::string& regex,
                                                                          const std::string& replacement);
    static std::optional<std::string> stringByReplacingOccurrencesOfRegex(const std::string& self,
                                                                          const std::string& regex,
                                                                          const std::string& replacement,
                                                                          NXRange range);
    static std::optional<std::string> stringByReplacingOccurrencesOfRegex(
        const std::string& self, const std::string& regex, const std::string& replacement,
        NXRERegexOptions options, NXRange range, platform::Error* error);

    // Replaces every match in the range of self; the number of replacements, -1 on error. self is
    // changed only when something was replaced.
    static long replaceOccurrencesOfRegex(std::string& self, const std::string& regex,
                                          const std::string& replacement);
    static long replaceOccurrencesOfRegex(std::string& self, const std::string& regex,
                                          const std::string& replacement, NXRange range);
    static long replaceOccurrencesOfRegex(std::string& self, const std::string& regex,
                                          const std::string& replacement, NXRERegexOptions options,
                                          NXRange range, platform::Error* error);

    // The text of one capture (0 = the whole match) of every match; a capture that did not
    // participate gives the empty string.
    static std::optional<Strings> componentsMatchedByRegex(const std::string& self, const std::string& regex);
    static std::optional<Strings> componentsMatchedByRegex(const std::string& self, const std::string& regex,
                                                           int capture);
    static std::optional<Strings> componentsMatchedByRegex(const std::string& self, const std::string& regex,
                                                           NXRange range);
    static std::optional<Strings> componentsMatchedByRegex(const std::string& self, const std::string& regex,
                                                           NXRERegexOptions options, NXRange range,
                                                           int capture, platform::Error* error);

    // The whole first match and every capture of it; empty when nothing matches.
    static std::optional<Strings> captureComponentsMatchedByRegex(const std::string& self,
                                                                  const std::string& regex);
    static std::optional<Strings> captureComponentsMatchedByRegex(const std::string& self,
                                                                  const std::string& regex, NXRange range);
    static std::optional<Strings> captureComponentsMatchedByRegex(const std::string& self,
                                                                  const std::string& regex,
                                                                  NXRERegexOptions options, NXRange range,
                                                                  platform::Error* error);

    // The same for every match.
    static std::optional<std::vector<Strings>> arrayOfCaptureComponentsMatchedByRegex(
        const std::string& self, const std::string& regex);
    static std::optional<std::vector<Strings>> arrayOfCaptureComponentsMatchedByRegex(
        const std::string& self, const std::string& regex, NXRange range);
    static std::optional<std::vector<Strings>> arrayOfCaptureComponentsMatchedByRegex(
        const std::string& self, const std::string& regex, NXRERegexOptions options, NXRange range,
        platform::Error* error);

    // Key to capture text for the first match; a capture that did not participate leaves its key out.
    static std::optional<NXREDictionary> dictionaryByMatchingRegex(
        const std::string& self, const std::string& regex,
        std::initializer_list<NXREKeyCapture> keysAndCaptures);
    static std::optional<NXREDictionary> dictionaryByMatchingRegex(
        const std::string& self, const std::string& regex, NXRange range,
        std::initializer_list<NXREKeyCapture> keysAndCaptures);
    static std::optional<NXREDictionary> dictionaryByMatchingRegex(
        const std::string& self, const std::string& regex, NXRERegexOptions options, NXRange range,
        platform::Error* error, std::initializer_list<NXREKeyCapture> keysAndCaptures);
    static std::optional<NXREDictionary> dictionaryByMatchingRegex(
        const std::string& self, const std::string& regex, NXRERegexOptions options, NXRange range,
        platform::Error* error, const std::string* keys, const int* captures, std::size_t count);

    // The same dictionary for every match.
    static std::optional<std::vector<NXREDictionary>> arrayOfDictionariesByMatchingRegex(
        const std::string& self, const std::string& regex,
        std::initializer_list<NXREKeyCapture> keysAndCaptures);
    static std::optional<std::vector<NXREDictionary>> arrayOfDictionariesByMatchingRegex(
        const std::string& self, const std::string& regex, NXRange range,
        std::initializer_list<NXREKeyCapture> keysAndCaptures);
    static std::optional<std::vector<NXREDictionary>> arrayOfDictionariesByMatchingRegex(
        const std::string& self, const std::string& regex, NXRERegexOptions options, NXRange range,
        platform::Error* error, std::initializer_list<NXREKeyCapture> keysAndCaptures);
    static std::optional<std::vector<NXREDictionary>> arrayOfDictionariesByMatchingRegex(
        const std::string& self, const std::string& regex, NXRERegexOptions options, NXRange range,
        platform::Error* error, const std::string* keys, const int* captures, std::size_t count);
};
