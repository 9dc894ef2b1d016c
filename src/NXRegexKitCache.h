// Process-wide state behind the regular-expression operations of NXRegexKit.h: a cache of
// compiled patterns found again by text and options, UTF-16 copies of the strings searched, and,
// per compiled pattern, the text and range it was last given, so that repeated searches over the
// same string carry on where the last one stopped.
//
// Everything here is guarded by nxre_cacheLock(); the nxre_* routines below expect the caller to
// hold it, except the ones that say they take it themselves.
#pragma once

#include <unicode/uregex.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "NXRegexKit.h"

// One compiled pattern. A free or cleared entry has no icu_regex, captureCount -1 and all three
// ranges {NXNotFound, 0}.
struct NXRECachedRegex {
    std::string regexString;
    std::uint32_t regexHash = 0;
    NXRERegexOptions regexOptions = 0;
    URegularExpression* icu_regex = nullptr;
    std::int32_t captureCount = -1;
    // The text the pattern was last given: the generation of its conversion buffer.
    std::uint64_t setToGeneration = 0;
    std::size_t setToLength = 0;
    const UChar* setToUniChar = nullptr;
    NXRange setToRange{NXNotFound, 0};
    NXRange lastFindRange{NXNotFound, 0};
    NXRange lastMatchRange{NXNotFound, 0};
};

// A UTF-16 copy of one string. Each filling gets a new generation number, so a pattern that was
// given the old text notices that it must be given the text again.
struct NXREConversionBuffer {
    std::string string;
    std::uint32_t hash = 0;
    std::size_t length = 0;
    std::u16string uniChar;
    std::uint64_t generation = 0;  // 0 while empty
};

enum class NXRESearchMode { once, findAll };

std::mutex& nxre_cacheLock();

// The compiled pattern for the text and options; nullptr when it does not compile, with the
// error filled in when one is given.
NXRECachedRegex* nxre_getCachedRegex(const std::string& regex, NXRERegexOptions options,
                                     platform::Error* error);

// The UTF-16 text of a string, converted at most once while it stays among the most recently
// used. Raises RangeException for a string of INT_MAX units or more; std::bad_alloc when no store
// can be had.
const NXREConversionBuffer& nxre_textOfString(const std::string& string);

// Makes the pattern search the range of the text (already checked against the text's length).
// The pattern sees the range as its whole subject: anchors and look-around stop at its ends.
void nxre_setCachedRegexToString(NXRECachedRegex& entry, const NXREConversionBuffer& text, NXRange range,
                                 UErrorCode& status);

// Finds the next match in findRange (string coordinates); the match is then in lastMatchRange.
// When collecting all matches, findRange moves past the match.
bool nxre_search(NXRECachedRegex& entry, NXRange& findRange, NXRESearchMode mode, UErrorCode& status);

// Forgets the search state of an entry whose ICU matcher was moved by other calls.
void nxre_forgetSearch(NXRECachedRegex& entry);

// Empties every entry and buffer. Takes the lock.
void nxre_clearStringCache();

// Drops every cached copy of the string's text and the patterns' hold on it. Takes the lock.
void nxre_flushCachedRegexData(const std::string& string);
// The same, for a caller that holds the lock.
void nxre_flushCachedRegexDataLocked(const std::string& string);

std::uint32_t nxre_hash(std::string_view text);

// The facts of a regular-expression failure; nxre_errorUserInfo turns them into the user
// information of an error or exception, each key present only when it has a value, followed by
// the failure reason and the caller's further entries.
struct NXREErrorRecord {
    const std::string* regex = nullptr;
    std::optional<NXRERegexOptions> options;
    UErrorCode status = U_ZERO_ERROR;
    const std::string* subjectString = nullptr;
    std::optional<NXRange> subjectRange;
    const std::string* replacementString = nullptr;
    const std::string* replacedString = nullptr;
    std::optional<long> replacedCount;
    const UParseError* parseError = nullptr;  // its place is used when ICU reported one
};
platform::Dictionary nxre_errorUserInfo(const NXREErrorRecord& record,
                                        const platform::Dictionary& extra = {});

// Diagnostics.
struct NXRECacheStatistics {
    std::uint64_t compiles = 0;     // uregex_open calls
    std::uint64_t conversions = 0;  // strings converted into a buffer
};
NXRECacheStatistics nxre_cacheStatistics();                                   // takes the lock
bool nxre_isRegexCached(const std::string& regex, NXRERegexOptions options);  // takes the lock
unsigned nxre_cacheSetOfRegex(const std::string& regex, NXRERegexOptions options);

// UTF-8 and UTF-16 conversions shared by the operations. Each ill-formed UTF-8 sequence counts as
// one U+FFFD; a lone surrogate becomes U+FFFD in UTF-8.
std::size_t nxre_utf16Length(std::string_view utf8);
std::u16string nxre_utf16FromUTF8(std::string_view utf8);
std::string nxre_utf8FromUTF16(const UChar* text, std::size_t length);
// The byte offset of a UTF-16 position; nullopt when it falls inside a surrogate pair.
std::optional<std::size_t> nxre_utf8OffsetOfUTF16Index(std::string_view utf8, std::size_t index);
