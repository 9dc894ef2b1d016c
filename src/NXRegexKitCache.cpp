/*
 * Compiles patterns with ICU, converts searched UTF-8 strings to UTF-16, and keeps both in one
 * process-wide RegexCache so repeated work is skipped. An operation takes the lock, gets an entry
 * from nxre_getCachedRegex and a buffer from nxre_textOfString, joins them with
 * nxre_setCachedRegexToString, then calls nxre_search, perhaps in a loop. Entries and buffers are
 * tied by generation numbers: an entry stores the generation of the text it was given, and a
 * mismatch forces the text to be set again. Pointers and references handed out lead into slots
 * that later calls may refill, so they must not be kept once the lock is released.
 */
#include "NXRegexKitCache.h"

#include <fmt/format.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>
#include <climits>

namespace {

// 13 sets of 4 ways give 52 compiled patterns. The number of sets may change freely, but the 4
// ways are tied to the 4 x 4 matrix in markUsed and to the four rows leastRecentlyUsed scans.
constexpr unsigned kCacheSets = 13;
constexpr unsigned kCacheWays = 4;
// Strings below this many UTF-16 units use the fixed buffers, whose store is kept between
// fillings; a string of 2047 units goes there, one of 2048 goes to a dynamic buffer.
constexpr std::size_t kFixedBufferUnits = 2048;
// Each group of four starts with the order 3, 2, 1, 0 from least to most recently used, so the
// members fill from 3 down.
constexpr std::uint16_t kInitialUseOrder = 0x0137;
// Distinct from {0, 0}, which is a real empty range at the start of a string.
constexpr NXRange kNoRange{NXNotFound, 0};

using BufferGroup = std::array<NXREConversionBuffer, 4>;

// Entries and buffers sit in fixed arrays, so their addresses stay the same for the life of the
// process and nxre_lastCachedRegex can be a plain pointer.
struct RegexCache {
    std::mutex nxre_cacheLock;
    std::array<NXRECachedRegex, kCacheSets * kCacheWays> nxre_cachedRegexes;
    std::array<std::uint16_t, kCacheSets> nxre_cachedRegexCacheSets;
    // Points into nxre_cachedRegexes or is null; clearEntry resets it when the entry it points to
    // is emptied.
    NXRECachedRegex* nxre_lastCachedRegex = nullptr;
    BufferGroup nxre_lruFixedBuffer;
    BufferGroup nxre_lruDynamicBuffer;
    std::uint16_t fixedBufferUseOrder = kInitialUseOrder;
    std::uint16_t dynamicBufferUseOrder = kInitialUseOrder;
    // Starts at 1 because generation 0 means "no text" in buffers and entries. It is not reset
    // when the cache is cleared, so an old number cannot come to mean a new text.
    std::uint64_t nextGeneration = 1;
    NXRECacheStatistics statistics;

    RegexCache() { nxre_cachedRegexCacheSets.fill(kInitialUseOrder); }
    ~RegexCache() {
        for (auto& entry : nxre_cachedRegexes) {
            if (entry.icu_regex) uregex_close(entry.icu_regex);
        }
    }
};

RegexCache& regexCache() {
    static RegexCache cache;
    return cache;
}

// The use order of four members is a 4 x 4 bit matrix: using member m sets row m and clears
// column m; the least recently used member is the one whose row is empty.
void markUsed(std::uint16_t& order, unsigned member) {
    // Row m is the four bits from 4 * m up, and column m is bit 3 - m of each row. From 0x0137,
    // using member 3 sets its row to give 0xF137, then clears bit 0 of the rows to give 0xE026;
    // row 2 is now empty, so member 2 is next. The row must be set before the column is cleared,
    // so that the member's own diagonal bit ends up clear and its row can become empty again once
    // the other three have been used.
    unsigned bits = order | (0xFu << (4 * member));
    bits &= ~(0x1111u << (3 - member));
    order = static_cast<std::uint16_t>(bits);
}

unsigned leastRecentlyUsed(std::uint16_t order) {
    for (unsigned member = 0; member < 4; ++member) {
        if (((order >> (4 * member)) & 0xFu) == 0) return member;
    }
    // A matrix started at kInitialUseOrder and changed by markUsed always has one empty row, so
    // this is a fallback.
    return 0;
}

// Makes the entry forget its text but keeps the compiled pattern. With setToRange at kNoRange, the
// next nxre_setCachedRegexToString has to hand ICU the text again.
void clearSetToState(NXRECachedRegex& entry) {
    entry.setToGeneration = 0;
    entry.setToLength = 0;
    entry.setToUniChar = nullptr;
    entry.setToRange = kNoRange;
    entry.lastFindRange = kNoRange;
    entry.lastMatchRange = kNoRange;
}

void clearEntry(RegexCache& cache, NXRECachedRegex& entry) {
    // The matcher is closed before the assignment below overwrites the sole handle to it.
    if (entry.icu_regex) uregex_close(entry.icu_regex);
    entry = NXRECachedRegex{};
    if (cache.nxre_lastCachedRegex == &entry) cache.nxre_lastCachedRegex = nullptr;
}

// With releaseStore the strings are swapped with empty temporaries, which frees their memory;
// clear() alone would keep the capacity, as is wanted for the fixed buffers.
void emptyBuffer(NXREConversionBuffer& buffer, bool releaseStore) {
    buffer.generation = 0;
    buffer.hash = 0;
    buffer.length = 0;
    if (releaseStore) {
        std::string().swap(buffer.string);
        std::u16string().swap(buffer.uniChar);
    } else {
        buffer.string.clear();
        buffer.uniChar.clear();
    }
}

bool bufferHolds(const NXREConversionBuffer& buffer, const std::string& string, std::uint32_t hash) {
    // The hash is compared first to avoid most full string comparisons; the string comparison
    // still decides, since different strings can share a hash.
    return buffer.generation != 0 && buffer.hash == hash && buffer.string == string;
}

void appendUTF16(std::u16string& out, std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::size_t i = 0;
    const std::size_t n = utf8.size();
    while (i < n) {
        // Advances i past one sequence and yields U+FFFD for an ill-formed one, so the loop makes
        // progress on any input. nxre_utf16Length steps with the same macro, which keeps its count
        // equal to the units appended here.
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, n, c);
        if (c <= 0xFFFF) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            out.push_back(static_cast<char16_t>(U16_LEAD(c)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        }
    }
}

}  // namespace

std::mutex& nxre_cacheLock() {
    return regexCache().nxre_cacheLock;
}

// FNV-1a over the bytes, wrapping modulo 2^32. Reading them as unsigned char keeps bytes from 0x80
// up from being sign-extended into the upper bits of the hash.
std::uint32_t nxre_hash(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char byte : text) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

unsigned nxre_cacheSetOfRegex(const std::string& regex, NXRERegexOptions options) {
    // Must stay the same formula as in nxre_getCachedRegex, otherwise the set reported here is not
    // the one searched there.
    return (nxre_hash(regex) ^ options) % kCacheSets;
}

platform::Dictionary nxre_errorUserInfo(const NXREErrorRecord& record, const platform::Dictionary& extra) {
    platform::Dictionary info;
    // A later put replaces an earlier value under the same key. As the extra entries are put last,
    // a caller can override anything set here, the failure reason included.
    auto put = [&info](std::string_view key, platform::Value value) {
        info.insert_or_assign(std::string(key), std::move(value));
    };
    const char* errorName = u_errorName(record.status);
    put(NXREICURegexRegexKey, record.regex ? *record.regex : std::string("<NULL regex>"));
    if (record.options) put(NXREICURegexRegexOptionsKey, *record.options);
    put(NXREICURegexErrorCodeKey, static_cast<int>(record.status));
    put(NXREICURegexErrorNameKey, errorName);
    if (record.subjectString) put(NXREICURegexSubjectStringKey, *record.subjectString);
    if (record.subjectRange) {
        put(NXREICURegexSubjectRangeKey, platform::Dictionary{{"location", record.subjectRange->location},
                                                              {"length", record.subjectRange->length}});
    }
    if (record.replacementString) put(NXREICURegexReplacementStringKey, *record.replacementString);
    if (record.replacedString) put(NXREICURegexReplacedStringKey, *record.replacedString);
    if (record.replacedCount) put(NXREICURegexReplacedCountKey, *record.replacedCount);

    const UParseError* place = record.parseError;
    // A negative line or offset means ICU reported no position; nxre_getCachedRegex presets both
    // to -1 for this purpose.
    if (place && (place->line < 0 || place->offset < 0)) place = nullptr;
    std::string reason;
    if (place) {
        std::string pre = nxre_utf8FromUTF16(place->preContext, u_strlen(place->preContext));
        std::string post = nxre_utf8FromUTF16(place->postContext, u_strlen(place->postContext));
        put(NXREICURegexLineKey, place->line);
        put(NXREICURegexOffsetKey, place->offset);
        put(NXREICURegexPreContextKey, pre);
        put(NXREICURegexPostContextKey, post);
        // With "ab(" before the error and "c" after it, the reason ends in ab(<<HERE>>c.
        reason = fmt::format("The error {} occurred at line {}, column {}: {}<<HERE>>{}", errorName,
                             place->line, place->offset, pre, post);
    } else {
        reason = fmt::format("The error {} occurred.", errorName);
    }
    put(platform::LocalizedFailureReasonKey, reason);
    for (const auto& [key, value] : extra) put(key, value);
    return info;
}

NXRECachedRegex* nxre_getCachedRegex(const std::string& regex, NXRERegexOptions options,
                                     platform::Error* error) {
    RegexCache& cache = regexCache();
    // Repeated use of one pattern ends here without hashing. The use order needs no update,
    // because this entry was marked when it became the last one and no other has been handed out
    // since.
    if (NXRECachedRegex* last = cache.nxre_lastCachedRegex;
        last && last->icu_regex && last->regexOptions == options && last->regexString == regex) {
        return last;
    }

    const std::uint32_t hash = nxre_hash(regex);
    const unsigned set = (hash ^ options) % kCacheSets;
    std::uint16_t& useOrder = cache.nxre_cachedRegexCacheSets[set];
    for (unsigned way = 0; way < kCacheWays; ++way) {
        NXRECachedRegex& entry = cache.nxre_cachedRegexes[set * kCacheWays + way];
        if (entry.icu_regex && entry.regexHash == hash && entry.regexOptions == options &&
            entry.regexString == regex) {
            cache.nxre_lastCachedRegex = &entry;
            markUsed(useOrder, way);
            return &entry;
        }
    }

    const unsigned way = leastRecentlyUsed(useOrder);
    NXRECachedRegex& entry = cache.nxre_cachedRegexes[set * kCacheWays + way];
    // The slot is emptied before the length check and the compilation. If either fails, it stays
    // empty and least recently used, so the next new pattern of this set goes into it.
    clearEntry(cache, entry);
    if (nxre_utf16Length(regex) >= static_cast<std::size_t>(INT32_MAX)) {
        throw platform::Exception(platform::RangeException, "Regex string length exceeds INT_MAX");
    }
    const std::u16string pattern = nxre_utf16FromUTF8(regex);
    UParseError parseError{};
    parseError.line = -1;
    parseError.offset = -1;
    UErrorCode status = U_ZERO_ERROR;
    // Counted before the outcome is known, so patterns that fail to compile are included.
    ++cache.statistics.compiles;
    URegularExpression* compiled =
        uregex_open(pattern.data(), static_cast<int32_t>(pattern.size()), options, &parseError, &status);
    // ICU's count leaves out group 0, the whole match: "(a)(b)" gives 2.
    std::int32_t captureCount = U_SUCCESS(status) ? uregex_groupCount(compiled, &status) : -1;
    if (U_FAILURE(status)) {
        if (compiled) uregex_close(compiled);
        if (error) {
            NXREErrorRecord record;
            record.regex = &regex;
            record.options = options;
            record.status = status;
            record.parseError = &parseError;
            platform::Dictionary extra{{std::string(platform::LocalizedDescriptionKey),
                                        "There was an error compiling the regular expression."}};
            *error = platform::Error{std::string(NXREICURegexErrorDomain), status,
                                     nxre_errorUserInfo(record, extra)};
        }
        return nullptr;
    }
    // The entry is filled only after all checks have passed, so one with an icu_regex is always
    // complete.
    entry.regexString = regex;
    entry.regexHash = hash;
    entry.regexOptions = options;
    entry.icu_regex = compiled;
    entry.captureCount = captureCount;
    cache.nxre_lastCachedRegex = &entry;
    markUsed(useOrder, way);
    return &entry;
}

// Looks through both groups before converting, since the group depends on the UTF-16 length, which
// is not yet known. On a miss the least recently used buffer of the fitting group is refilled. A
// pattern still set to its old text notices the new generation.
const NXREConversionBuffer& nxre_textOfString(const std::string& string) {
    RegexCache& cache = regexCache();
    const std::uint32_t hash = nxre_hash(string);
    for (auto [group, order] : {std::pair{&cache.nxre_lruFixedBuffer, &cache.fixedBufferUseOrder},
                                std::pair{&cache.nxre_lruDynamicBuffer, &cache.dynamicBufferUseOrder}}) {
        for (unsigned member = 0; member < group->size(); ++member) {
            if (bufferHolds((*group)[member], string, hash)) {
                markUsed(*order, member);
                return (*group)[member];
            }
        }
    }

    const std::size_t length = nxre_utf16Length(string);
    if (length >= static_cast<std::size_t>(INT32_MAX)) {
        throw platform::Exception(platform::RangeException, "String length exceeds INT_MAX.");
    }
    const bool fixed = length < kFixedBufferUnits;
    BufferGroup& group = fixed ? cache.nxre_lruFixedBuffer : cache.nxre_lruDynamicBuffer;
    std::uint16_t& order = fixed ? cache.fixedBufferUseOrder : cache.dynamicBufferUseOrder;
    const unsigned member = leastRecentlyUsed(order);
    NXREConversionBuffer& buffer = group[member];
    emptyBuffer(buffer, !fixed);
    // Reserving the full size at once means the append below does not reallocate; a fixed buffer
    // already has this capacity after its first filling.
    buffer.uniChar.reserve(fixed ? kFixedBufferUnits : length);
    appendUTF16(buffer.uniChar, string);
    buffer.string = string;
    buffer.hash = hash;
    buffer.length = length;
    // Set after the steps that can throw. If memory runs out earlier, the generation is still 0,
    // so bufferHolds never matches the half-filled buffer and the next filling starts by emptying
    // it.
    buffer.generation = cache.nextGeneration++;
    ++cache.statistics.conversions;
    markUsed(order, member);
    return buffer;
}

void nxre_setCachedRegexToString(NXRECachedRegex& entry, const NXREConversionBuffer& text, NXRange range,
                                 UErrorCode& status) {
    // A different generation means another text, or the same slot refilled, so the stored pointer
    // may be stale and the old ranges no longer apply.
    if (entry.setToGeneration != text.generation) {
        clearSetToState(entry);
        entry.setToGeneration = text.generation;
        entry.setToLength = text.length;
        entry.setToUniChar = text.uniChar.data();
    }
    // For an unchanged text and range ICU is left alone, which keeps the matcher's position so
    // that nxre_search can continue with findNext.
    if (range != entry.setToRange) {
        uregex_setText(entry.icu_regex, entry.setToUniChar + range.location,
                       static_cast<int32_t>(range.length), &status);
        // After a failure the range is recorded as unset, so the next call tries again instead of
        // trusting it.
        entry.setToRange = U_SUCCESS(status) ? range : kNoRange;
        entry.lastFindRange = kNoRange;
        entry.lastMatchRange = kNoRange;
    }
}

void nxre_forgetSearch(NXRECachedRegex& entry) {
    entry.lastFindRange = kNoRange;
    entry.lastMatchRange = kNoRange;
}

// Works in string coordinates, while ICU counts from the start of setToRange. For \d+ on "a1b22"
// with findAll, {0, 5} finds {1, 1} and becomes {2, 3}, which finds {3, 2} and becomes {5, 0},
// where nothing more is found.
bool nxre_search(NXRECachedRegex& entry, NXRange& findRange, NXRESearchMode mode, UErrorCode& status) {
    bool found;
    const NXRange previous = entry.lastMatchRange;
    if (findRange == entry.lastFindRange) {
        // The same search was made last and the matcher still stands on its result.
        found = previous.location != NXNotFound;
    } else {
        // Carry on with findNext where the last match left off. An empty match at the end of the
        // text ends every collection, so nothing is ever continued past it.
        const bool emptyAtEnd = previous.length == 0 && previous.end() == entry.setToRange.end();
        // After a non-empty match the search must resume at its end; after an empty one, a unit
        // further, as findNext steps forward by itself there. Any other start goes through
        // uregex_find.
        const bool continues = previous.location != NXNotFound && !emptyAtEnd &&
                               findRange.location == previous.end() + (previous.length == 0 ? 1 : 0);
        // Only the start is passed to uregex_find, relative to setToRange: with setToRange at 10
        // and findRange at 14 it is 4. The search still runs to the end of setToRange.
        found = continues ? uregex_findNext(entry.icu_regex, &status)
                          : uregex_find(entry.icu_regex,
                                        static_cast<int32_t>(findRange.location - entry.setToRange.location),
                                        &status);
        std::int32_t start = found ? uregex_start(entry.icu_regex, 0, &status) : -1;
        std::int32_t end = found ? uregex_end(entry.icu_regex, 0, &status) : -1;
        if (U_FAILURE(status)) {
            // The matcher's position is unknown after an error, so the next search must not
            // continue from it.
            nxre_forgetSearch(entry);
            return false;
        }
        entry.lastFindRange = findRange;
        entry.lastMatchRange =
            found ? NXRange{entry.setToRange.location + start, static_cast<std::size_t>(end - start)}
                  : kNoRange;
    }
    if (found && mode == NXRESearchMode::findAll) {
        const NXRange match = entry.lastMatchRange;
        const std::size_t rangeEnd = findRange.end();
        // Stepping past an empty match avoids finding it again: {4, 0} with rangeEnd 10 leaves {5,
        // 5}. At rangeEnd there is no step, which keeps the length from going below zero;
        // findRange stays {rangeEnd, 0}, and searching it again returns the same empty match, so a
        // collecting loop has to end there.
        const std::size_t next = match.end() + ((match.length == 0 && match.end() < rangeEnd) ? 1 : 0);
        findRange = NXRange{next, rangeEnd - next};
    }
    return found;
}

// The mutex is not recursive, so a caller that already holds it must not call this.
void nxre_clearStringCache() {
    RegexCache& cache = regexCache();
    std::lock_guard lock(cache.nxre_cacheLock);
    cache.nxre_lastCachedRegex = nullptr;
    for (auto& entry : cache.nxre_cachedRegexes) clearEntry(cache, entry);
    for (auto& buffer : cache.nxre_lruFixedBuffer) emptyBuffer(buffer, false);
    for (auto& buffer : cache.nxre_lruDynamicBuffer) emptyBuffer(buffer, true);
}

void nxre_flushCachedRegexDataLocked(const std::string& string) {
    RegexCache& cache = regexCache();
    const std::uint32_t hash = nxre_hash(string);
    for (BufferGroup* group : {&cache.nxre_lruFixedBuffer, &cache.nxre_lruDynamicBuffer}) {
        for (auto& buffer : *group) {
            if (!bufferHolds(buffer, string, hash)) continue;
            // Entries are released before the buffer is emptied, because emptyBuffer sets the
            // generation to 0 and the comparison would then pick the entries without a text.
            for (auto& entry : cache.nxre_cachedRegexes) {
                if (entry.setToGeneration == buffer.generation) clearSetToState(entry);
            }
            emptyBuffer(buffer, group == &cache.nxre_lruDynamicBuffer);
        }
    }
}

void nxre_flushCachedRegexData(const std::string& string) {
    std::lock_guard lock(nxre_cacheLock());
    nxre_flushCachedRegexDataLocked(string);
}

NXRECacheStatistics nxre_cacheStatistics() {
    std::lock_guard lock(nxre_cacheLock());
    return regexCache().statistics;
}

// Scans all entries and leaves the use order and the last entry alone, so asking does not affect
// what is evicted next.
bool nxre_isRegexCached(const std::string& regex, NXRERegexOptions options) {
    std::lock_guard lock(nxre_cacheLock());
    for (const auto& entry : regexCache().nxre_cachedRegexes) {
        if (entry.icu_regex && entry.regexOptions == options && entry.regexString == regex) return true;
    }
    return false;
}

std::size_t nxre_utf16Length(std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::size_t i = 0;
    std::size_t units = 0;
    const std::size_t n = utf8.size();
    while (i < n) {
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, n, c);
        // One unit up to U+FFFF, two above: "a" followed by U+1F600 is 5 bytes and counts 3 units.
        units += U16_LENGTH(c);
    }
    return units;
}

std::u16string nxre_utf16FromUTF8(std::string_view utf8) {
    std::u16string out;
    // The byte count is an upper bound, as no UTF-8 sequence yields more units than it has bytes.
    out.reserve(utf8.size());
    appendUTF16(out, utf8);
    return out;
}

std::string nxre_utf8FromUTF16(const UChar* text, std::size_t length) {
    std::string out;
    out.reserve(length);
    std::size_t i = 0;
    while (i < length) {
        UChar32 c;
        U16_NEXT(text, i, length, c);
        // U16_NEXT joins proper pairs, so a surrogate seen here is unpaired. It has to be replaced
        // first, since U8_APPEND_UNSAFE does not check and would write ill-formed UTF-8.
        if (U_IS_SURROGATE(c)) c = 0xFFFD;
        char bytes[U8_MAX_LENGTH];
        std::size_t n = 0;
        U8_APPEND_UNSAFE(bytes, n, c);
        out.append(bytes, n);
    }
    return out;
}

std::optional<std::size_t> nxre_utf8OffsetOfUTF16Index(std::string_view utf8, std::size_t index) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::size_t i = 0;
    std::size_t units = 0;
    const std::size_t n = utf8.size();
    while (units < index && i < n) {
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, n, c);
        units += U16_LENGTH(c);
    }
    // For "a" followed by U+1F600, index 1 gives byte 1 and index 3 gives byte 5, while index 2
    // steps from 1 to 3 units and gives nullopt. An index past the end of the text also gives
    // nullopt.
    if (units != index) return std::nullopt;
    return i;
}
