/*
 * Regular expression operations on UTF-8 strings, carried out by ICU on UTF-16 text. The public
 * methods pack their arguments into an NXREOpArguments, and nxre_performRegexOp checks them, takes
 * the cache lock and has nxre_runLocked fetch the compiled pattern and the converted text. Ranges
 * are collected first and turned into strings, arrays or dictionaries afterwards, still under the
 * lock, because pattern and text belong to shared caches. Exceptions, the error object and the
 * change to a mutable receiver are dealt with after the lock is released. Ranges count UTF-16
 * units, not bytes.
 */
#include "NXRegexKit.h"

#include <fmt/format.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "NXRegexKitCache.h"

namespace {

// The low four bits select the operation; 16 marks replacement in a mutable receiver, 32 groups
// the strings of each match into an array of their own.
enum NXRERegexOp : unsigned {
    NXRESplitOp = 1,
    NXREReplaceOp = 2,
    NXRERangeOp = 3,
    NXREArrayOp = 4,
    NXRECaptureComponentsArrayOp = 5,
    NXRECaptureComponentsOp = 6,
    NXREDictionaryOp = 7,
    NXREArrayOfDictionariesOp = 8,
    NXREMutableFlag = 16,
    NXRESubcapturesArrayFlag = 32,
    // 2 | 16 is 18, whose low four bits are still 2, so both replacements share one path and the
    // full value tells them apart.
    NXREReplaceInPlaceOp = NXREReplaceOp | NXREMutableFlag,
    // 5 | 32 is 37: collected like operation 5, then grouped by match in nxre_makeArray.
    NXREArrayOfCaptureComponentsOp = NXRECaptureComponentsArrayOp | NXRESubcapturesArrayFlag,
};

// The huge length is a mark that nxre_runLocked swaps for the text's length. It suits location 0:
// {5, NXUIntegerMax} on 20 units becomes {5, 20} and is out of bounds.
constexpr NXRange kWholeRange{0, NXUIntegerMax};
// The location is what says "nothing here"; an empty match also has length 0 but a real location.
constexpr NXRange kNoRange{NXNotFound, 0};
// Counted in ranges, not matches: a match of a pattern with 3 captures may take 4.
constexpr std::size_t kInitialFindCapacity = 2048;

// Holds borrowed pointers only, so the strings and arrays behind them must live until
// nxre_performRegexOp returns.
struct NXREOpArguments {
    const char* operation = nullptr;  // the operation's name, for exception reasons
    bool classReceiver = false;
    unsigned op = 0;
    const std::string* regex = nullptr;
    NXRERegexOptions options = 0;
    // 0 is the whole match. Read by the range and array operations; the dictionaries use captures
    // instead.
    int capture = 0;
    const std::string* string = nullptr;
    NXRange range = kWholeRange;
    const std::string* replacement = nullptr;
    // May be null; a failure then shows only in the result's produced flag.
    platform::Error* error = nullptr;
    // The length of both keys and captures, which run in parallel.
    std::size_t keyCount = 0;
    const std::string* keys = nullptr;
    const int* captures = nullptr;
    bool wantString = false;                 // range operation: the matched text too
    std::string* mutableReceiver = nullptr;  // replacement in place
};

// The operation decides which fields are filled. The produced flag separates "ran and found
// nothing" from "failed", which the wrappers turn into nullopt or -1.
struct NXREOpResult {
    bool produced = false;
    NXRange range = kNoRange;
    std::optional<std::string> string;
    std::vector<std::string> strings;
    std::vector<std::vector<std::string>> arrays;
    std::vector<NXREDictionary> dictionaries;
    long count = 0;
    // The new text waits here until the lock is released and nothing can fail any more.
    std::optional<std::string> replacedReceiver;
};

// The working record of one collection of all matches.
struct NXREFindAll {
    std::vector<NXRange> ranges;
    // The room asked for so far, kept by hand for the growth estimate; the vector would still grow
    // by itself if it ran short.
    std::size_t capacity = 0;
    std::size_t found = 0;
    int capture = 0;
    // Where the next search looks. The collecting loop never changes it, so its progress rests on
    // nxre_search moving it on.
    NXRange findInRange = kNoRange;
};

// Gives, for example, "*** -[std::string rangeOfRegex:]: The capture argument is not valid.", with
// a plus sign for a class receiver.
std::string nxre_reason(const NXREOpArguments& args, std::string_view message) {
    return fmt::format("*** {}[{} {}]: {}", args.classReceiver ? '+' : '-', "std::string",
                       args.operation ? args.operation : ":NULL:", message);
}

// Takes the bare message; nxre_performRegexOp puts the receiver and operation in front when it
// catches the exception.
[[noreturn]] void nxre_raise(std::string_view name, std::string message) {
    throw platform::Exception(name, std::move(message));
}

// For ICU failures after the pattern was obtained. They leave as exceptions carrying the pattern,
// options and status, and not through args.error.
[[noreturn]] void nxre_raiseICUFailure(const NXREOpArguments& args, UErrorCode status) {
    NXREErrorRecord record;
    record.regex = args.regex;
    record.options = args.options;
    record.status = status;
    throw platform::Exception(
        NXREICURegexException,
        fmt::format("ICU regular expression error #{}, {}.", static_cast<int>(status), u_errorName(status)),
        nxre_errorUserInfo(record));
}

// ICU counts from the start of the text it was given, so the location of that part is added. With
// a part starting at 10, a capture from 3 to 7 becomes {13, 4}. ICU reports a start of -1 for a
// capture that took no part in the match, which becomes kNoRange.
NXRange nxre_captureRange(NXRECachedRegex& entry, int capture, UErrorCode& status) {
    if (capture == 0) return entry.lastMatchRange;
    const std::int32_t start = uregex_start(entry.icu_regex, capture, &status);
    const std::int32_t end = uregex_end(entry.icu_regex, capture, &status);
    if (U_FAILURE(status) || start < 0) return kNoRange;
    return NXRange{entry.setToRange.location + start, static_cast<std::size_t>(end - start)};
}

// A capture that took no part and an empty one both give an empty string. In arrays this keeps
// every capture at its place; nxre_makeDictionary has to tell them apart before calling.
std::string nxre_textOfRange(const NXREConversionBuffer& text, NXRange range) {
    if (range.location == NXNotFound || range.length == 0) return {};
    return nxre_utf8FromUTF16(text.uniChar.data() + range.location, range.length);
}

// Grows by an estimate of the total number of ranges rather than by a fixed step.
void nxre_growFindRanges(NXREFindAll& findAll, const NXRECachedRegex& entry, std::size_t positionReached) {
    // Headroom for several matches, as one match adds at most captureCount + 1 ranges. For 2
    // captures it is 20.
    const std::size_t reserve = 4 * static_cast<std::size_t>(entry.captureCount) + 12;
    if (findAll.found + reserve < findAll.capacity) return;
    const std::size_t grown = findAll.capacity + findAll.capacity / 2;
    // Assumes that the rest of the text yields ranges as densely as the part already searched. The
    // added ones keep the divisor above zero at the very start.
    const float estimate = static_cast<float>(entry.setToLength) * static_cast<float>(findAll.found + 1) /
                           static_cast<float>(positionReached + 1);
    // Midway between growth by half and the estimate, if that is larger. With no captures,
    // capacity 2048, 2040 ranges found and position 20399 of 100000, growth by half gives 3072,
    // the estimate 10004 and the new capacity 6550.
    const std::size_t newCapacity =
        (grown + std::max(grown, static_cast<std::size_t>(estimate))) / 2 + reserve;
    findAll.ranges.reserve(newCapacity);
    findAll.capacity = newCapacity;
}

// Collects the ranges of the operation's matches: for a split the segment before each match
// followed by every capture, for one capture its range, else the whole match and every capture.
void nxre_findRanges(const NXREOpArguments& args, NXRECachedRegex& entry, NXRange range, NXREFindAll& findAll,
                     UErrorCode& status) {
    const unsigned code = args.op & 0xFu;
    // These two operations describe the first match alone, so the loop ends after it.
    const bool firstOnly = code == NXRECaptureComponentsOp || code == NXREDictionaryOp;
    findAll.capacity = kInitialFindCapacity;
    findAll.ranges.reserve(findAll.capacity);
    findAll.capture = args.capture;
    findAll.findInRange = range;
    // The end of the last match that was used; a split takes its next segment from here.
    std::size_t previousEnd = range.location;

    // Ends both when no match is left and when ICU fails, so the status is checked again after the
    // loop.
    while (nxre_search(entry, findAll.findInRange, NXRESearchMode::findAll, status)) {
        // Copied, because the entry is overwritten by the next search.
        const NXRange match = entry.lastMatchRange;
        // Nothing can follow an empty match at the end of the range.
        const bool last = firstOnly || (match.length == 0 && match.end() == range.end());
        // An empty match right at the previous end would cut off an empty segment. With empty
        // matches at 0, 1, 2 and 3 of "abc", the one at 0 is passed over and the others give "a",
        // "b" and "c".
        if (code == NXRESplitOp && match.length == 0 && match.location == previousEnd) {
            // Even a match that is passed over must end the loop when it is the last.
            if (last) break;
            continue;
        }
        // Done before the ranges are added, with the distance already searched as the base of the
        // estimate.
        nxre_growFindRanges(findAll, entry, findAll.findInRange.location - range.location);
        if (code == NXREArrayOp) {
            findAll.ranges.push_back(nxre_captureRange(entry, findAll.capture, status));
        } else {
            if (code == NXRESplitOp) {
                // The text between two matches. A match at the very start gives an empty first
                // segment, so ",a" split at the comma yields "" and "a".
                findAll.ranges.push_back(NXRange{previousEnd, match.location - previousEnd});
            } else {
                findAll.ranges.push_back(match);
            }
            // A capture that took no part is added too, as kNoRange. Every match thus fills
            // captureCount + 1 places, the fixed step by which nxre_makeArray and
            // nxre_makeDictionary find their way.
            for (int capture = 1; capture <= entry.captureCount; ++capture) {
                findAll.ranges.push_back(nxre_captureRange(entry, capture, status));
            }
        }
        // The ranges so far are left unfinished; nxre_runLocked raises the failure and does not
        // use them.
        if (U_FAILURE(status)) return;
        findAll.found = findAll.ranges.size();
        previousEnd = match.end();
        if (last) break;
    }
    if (U_FAILURE(status)) return;
    // What follows the last match, or the whole range when nothing matched. A separator at the
    // very end adds no empty string: "a,b," yields "a" and "b".
    if (code == NXRESplitOp && previousEnd < range.end()) {
        findAll.ranges.push_back(NXRange{previousEnd, range.end() - previousEnd});
        findAll.found = findAll.ranges.size();
    }
}

void nxre_makeArray(const NXREOpArguments& args, const NXRECachedRegex& entry,
                    const NXREConversionBuffer& text, const NXREFindAll& findAll, NXREOpResult& result) {
    // One string for each range, in the same order, so places in this list match places in
    // findAll.ranges.
    std::vector<std::string> strings;
    strings.reserve(findAll.ranges.size());
    for (const NXRange& range : findAll.ranges) strings.push_back(nxre_textOfRange(text, range));
    // Compares the whole value with its flag, as the low four bits alone would not tell 5 from 37.
    if (args.op != NXREArrayOfCaptureComponentsOp) {
        result.strings = std::move(strings);
        return;
    }
    // With 2 captures, six strings become two arrays of three: the whole match, then its captures.
    const std::size_t perMatch = static_cast<std::size_t>(entry.captureCount) + 1;
    result.arrays.reserve(strings.size() / perMatch);
    for (std::size_t first = 0; first + perMatch <= strings.size(); first += perMatch) {
        result.arrays.emplace_back(std::make_move_iterator(strings.begin() + first),
                                   std::make_move_iterator(strings.begin() + first + perMatch));
    }
}

// Makes one dictionary for each match, even when none of its keys gets a value, so that the
// dictionaries line up with the matches.
void nxre_makeDictionary(const NXREOpArguments& args, const NXRECachedRegex& entry,
                         const NXREConversionBuffer& text, const NXREFindAll& findAll, NXREOpResult& result) {
    const std::size_t perMatch = static_cast<std::size_t>(entry.captureCount) + 1;
    for (std::size_t first = 0; first + perMatch <= findAll.ranges.size(); first += perMatch) {
        NXREDictionary dictionary;
        for (std::size_t key = 0; key < args.keyCount; ++key) {
            // With 2 captures the second match begins at place 3, and its capture 2 is at place 5.
            // nxre_checkCaptures has already kept the number within the match's own places.
            const NXRange range = findAll.ranges[first + static_cast<std::size_t>(args.captures[key])];
            // A capture that took no part leaves its key out, while one that matched nothing
            // stores an empty string. If a key is listed twice, the last capture that took part
            // wins, which suits alternatives in a pattern.
            if (range.location == NXNotFound) continue;
            dictionary.insert_or_assign(args.keys[key], nxre_textOfRange(text, range));
        }
        result.dictionaries.push_back(std::move(dictionary));
    }
}

// Runs the replacement over the text the pattern was given; returns the number of matches and
// leaves the result's length in needed.
long nxre_replaceAll(const NXREOpArguments& args, NXRECachedRegex& entry, const std::u16string& replacement,
                     std::u16string& output, std::int64_t& needed) {
    // Starts afresh at index 0 on each call, so a second pass with a larger buffer repeats the
    // first one exactly.
    UErrorCode status = U_ZERO_ERROR;
    uregex_reset(entry.icu_regex, 0, &status);
    // In an empty text even index 0 may be reported as out of bounds. That is not a failure here,
    // as a pattern can match the empty string.
    if (status == U_INDEX_OUTOFBOUNDS_ERROR && entry.setToRange.length == 0) status = U_ZERO_ERROR;
    if (U_FAILURE(status)) nxre_raiseICUFailure(args, status);

    // ICU moves this pointer and lowers the capacity as it writes, so each piece lands behind the
    // one before.
    UChar* destination = output.data();
    std::int32_t capacity = static_cast<std::int32_t>(output.size());
    // An overflowing store does not stop the pass: ICU keeps counting the needed length.
    UErrorCode appendStatus = U_ZERO_ERROR;
    long count = 0;
    needed = 0;
    while (uregex_findNext(entry.icu_regex, &status)) {
        // Each append covers the text since the previous match and the replacement. For "a-b" with
        // "-" replaced by "+", it adds 2 for "a+", and the tail below adds 1.
        ++count;
        needed += uregex_appendReplacement(entry.icu_regex, replacement.data(),
                                           static_cast<std::int32_t>(replacement.size()), &destination,
                                           &capacity, &appendStatus);
        // Other failures, such as a replacement naming a group the pattern lacks, end the pass and
        // are raised below.
        if (U_FAILURE(appendStatus) && appendStatus != U_BUFFER_OVERFLOW_ERROR) break;
    }
    if (U_FAILURE(status)) nxre_raiseICUFailure(args, status);
    if (U_FAILURE(appendStatus) && appendStatus != U_BUFFER_OVERFLOW_ERROR)
        nxre_raiseICUFailure(args, appendStatus);
    // Runs without any match too; the output is then a copy of the text.
    needed += uregex_appendTail(entry.icu_regex, &destination, &capacity, &appendStatus);
    if (U_FAILURE(appendStatus) && appendStatus != U_BUFFER_OVERFLOW_ERROR)
        nxre_raiseICUFailure(args, appendStatus);
    return count;
}

// Replaces in one pass with a guessed buffer, and in a second with the exact size if the guess was
// short. The result covers the given range alone; only the replacement in place puts it back among
// the surrounding text.
void nxre_replaceString(const NXREOpArguments& args, NXRECachedRegex& entry, const NXREConversionBuffer& text,
                        NXRange range, NXREOpResult& result) {
    // ICU takes lengths as 32-bit integers, so sums are made in 64 bits and compared with this
    // limit before they are narrowed.
    constexpr std::int64_t kLimit = INT32_MAX;
    const std::int64_t length = static_cast<std::int64_t>(text.length);
    const std::u16string replacement = nxre_utf16FromUTF8(*args.replacement);
    const std::int64_t replacementLength = static_cast<std::int64_t>(replacement.size());
    if (replacementLength >= kLimit || length / 2 + 2 * replacementLength >= kLimit) {
        nxre_raise(platform::RangeException, "Replacement string length exceeds INT_MAX.");
    }
    // Room for growth by half and two replacements: 100 units with a replacement of 5 get 100 + 50
    // + 10 + 16 = 176.
    std::int64_t capacity = std::min(length + length / 2 + 2 * replacementLength + 16, kLimit - 1);
    std::u16string output(static_cast<std::size_t>(capacity), u'\0');
    std::int64_t needed = 0;
    long count = nxre_replaceAll(args, entry, replacement, output, needed);
    // Checked before the second pass, so that the buffer below is sure to hold the needed length.
    if (needed >= kLimit) nxre_raise(platform::RangeException, "Replaced string length exceeds INT_MAX.");
    if (needed > capacity) {
        // The first pass has counted the exact length even though it overflowed, so a second pass
        // is enough.
        capacity = std::min(needed + 8, kLimit - 1);
        output.assign(static_cast<std::size_t>(capacity), u'\0');
        count = nxre_replaceAll(args, entry, replacement, output, needed);
    }
    // The passes above drove ICU directly, so what the entry remembers of its last search no
    // longer fits the pattern's position.
    nxre_forgetSearch(entry);

    result.produced = true;
    result.count = count;
    const bool inPlace = args.op == NXREReplaceInPlaceOp;
    // With nothing replaced in the whole text, the original bytes are handed back without a trip
    // through UTF-16. In place, replacedReceiver stays empty and the receiver is not written at
    // all.
    if (count == 0 && range.length == text.length) {
        if (!inPlace) result.string = *args.string;
        return;
    }
    // Only the needed units count; the rest of the buffer is padding.
    std::string replaced = nxre_utf8FromUTF16(output.data(), static_cast<std::size_t>(needed));
    // Just the text of the range comes back: "abcdef" with range {2, 2} and "c" replaced by "x"
    // gives "xd".
    if (!inPlace) {
        result.string = std::move(replaced);
        return;
    }
    if (count == 0) return;
    // Splice into the original bytes, so that text outside the range stays exactly as it was.
    const auto begin = nxre_utf8OffsetOfUTF16Index(*args.string, range.location);
    const auto end = nxre_utf8OffsetOfUTF16Index(*args.string, range.end());
    std::string receiver;
    if (begin && end) {
        receiver = *args.string;
        receiver.replace(*begin, *end - *begin, replaced);
    } else {
        // Without byte offsets for both ends, the text before and after the range is converted
        // back from UTF-16 instead.
        const UChar* units = text.uniChar.data();
        receiver = nxre_utf8FromUTF16(units, range.location) + replaced +
                   nxre_utf8FromUTF16(units + range.end(), text.length - range.end());
    }
    // args.string is still the receiver itself here, and its old text is needed for the flush
    // below, so the new text is only set aside.
    result.replacedReceiver = std::move(receiver);
    // Drops what is cached for the old text. This form is for callers that already hold the cache
    // lock.
    nxre_flushCachedRegexDataLocked(*args.string);
}

// Can run only once the pattern is compiled, as its capture count sets the bound. A pattern with 2
// captures allows 0 to 2. The other operations ignore the capture argument.
void nxre_checkCaptures(const NXREOpArguments& args, const NXRECachedRegex& entry) {
    const unsigned code = args.op & 0xFu;
    if (code == NXRERangeOp || code == NXREArrayOp) {
        if (args.capture < 0 || args.capture > entry.captureCount) {
            nxre_raise(platform::InvalidArgumentException, "The capture argument is not valid.");
        }
    }
    if (code == NXREDictionaryOp || code == NXREArrayOfDictionariesOp) {
        for (std::size_t key = 0; key < args.keyCount; ++key) {
            const int capture = args.captures[key];
            if (capture < 0 || capture > entry.captureCount) {
                // Counts keys from 1 in the message: the first of three reads "capture 1 of 3".
                nxre_raise(
                    platform::InvalidArgumentException,
                    fmt::format("The capture argument {} (capture {} of {}) for key '{}' is not valid.",
                                capture, key + 1, args.keyCount, args.keys[key]));
            }
        }
    }
}

// Everything of one operation that runs under the cache lock.
void nxre_runLocked(const NXREOpArguments& args, NXRange range, UErrorCode& status, NXREOpResult& result) {
    // Without an entry the result stays unproduced and the status zero; reporting is left to
    // nxre_getCachedRegex, which was given args.error.
    NXRECachedRegex* entry = nxre_getCachedRegex(*args.regex, args.options, args.error);
    if (!entry) return;
    const NXREConversionBuffer* text = nullptr;
    try {
        // Lack of memory for the conversion is raised as an exception, unlike lack of memory later
        // on, which nxre_performRegexOp turns into an error status.
        text = &nxre_textOfString(*args.string);
    } catch (const std::bad_alloc&) {
        nxre_raise(platform::InternalInconsistencyException, "Failed to set up UTF16 buffer.");
    }
    if (range.length == NXUIntegerMax) range.length = text->length;
    // Written as a subtraction because location plus length could wrap around; the location is
    // tested first, so the subtraction cannot. On 20 units {5, 15} and {20, 0} pass, {5, 16} does
    // not.
    if (range.location > text->length || range.length > text->length - range.location) {
        nxre_raise(platform::RangeException, "Range or index out of bounds.");
    }
    nxre_checkCaptures(args, *entry);
    // Hands ICU the part of the text inside the range. Every search below depends on it, so it
    // comes after all checks of the arguments.
    nxre_setCachedRegexToString(*entry, *text, range, status);
    if (U_FAILURE(status)) nxre_raiseICUFailure(args, status);

    try {
        const unsigned code = args.op & 0xFu;
        if (code == NXRERangeOp) {
            // A copy for nxre_search to work with, which leaves the checked range as it was.
            NXRange findRange = range;
            const bool found = nxre_search(*entry, findRange, NXRESearchMode::once, status);
            // A match whose requested capture took no part is answered with kNoRange, just like no
            // match.
            const NXRange match = found ? nxre_captureRange(*entry, args.capture, status) : kNoRange;
            if (U_FAILURE(status)) nxre_raiseICUFailure(args, status);
            // Finding nothing is a result too, not a failure.
            result.produced = true;
            result.range = match;
            // Set even for an empty match, so callers can tell an empty string from no match.
            if (args.wantString && match.location != NXNotFound)
                result.string = nxre_textOfRange(*text, match);
        } else if (code == NXREReplaceOp) {
            nxre_replaceString(args, *entry, *text, range, result);
        } else {
            NXREFindAll findAll;
            nxre_findRanges(args, *entry, range, findAll, status);
            if (U_FAILURE(status)) nxre_raiseICUFailure(args, status);
            if (code == NXREDictionaryOp || code == NXREArrayOfDictionariesOp) {
                nxre_makeDictionary(args, *entry, *text, findAll, result);
            } else {
                nxre_makeArray(args, *entry, *text, findAll, result);
            }
            result.produced = true;
        }
    } catch (...) {
        // The exception may come in the middle of a search, so the entry's record of it is cleared
        // before another operation can build on it.
        nxre_forgetSearch(*entry);
        throw;
    }
}

// The single way in for every operation on a string. Arguments are checked without the lock, the
// work runs under it, and the outcome is delivered after it. Exceptions report wrong arguments and
// ICU failures; running out of memory while collecting or building reaches the caller through
// args.error.
NXREOpResult nxre_performRegexOp(const NXREOpArguments& args) {
    const unsigned code = args.op & 0xFu;
    // These checks lie outside the try block below, so they put the receiver and operation into
    // the reason themselves.
    if (code == 0 || code > 8) {
        throw platform::Exception(platform::InternalInconsistencyException,
                                  nxre_reason(args, "Unknown regexOp code."));
    }
    if (code == NXREReplaceOp && !args.replacement) {
        throw platform::Exception(platform::InvalidArgumentException,
                                  nxre_reason(args, "The replacement string argument is NULL."));
    }
    if (code == NXREDictionaryOp || code == NXREArrayOfDictionariesOp) {
        // The pointers must be set even when keyCount is 0.
        if (!args.keys) {
            throw platform::Exception(platform::InvalidArgumentException,
                                      nxre_reason(args, "The keys argument is NULL."));
        }
        if (!args.captures) {
            throw platform::Exception(platform::InvalidArgumentException,
                                      nxre_reason(args, "The captures argument is NULL."));
        }
    }

    NXREOpResult result;
    UErrorCode status = U_ZERO_ERROR;
    std::optional<platform::Exception> raised;
    {
        std::lock_guard lock(nxre_cacheLock());
        try {
            nxre_runLocked(args, args.range, status, result);
        } catch (const platform::Exception& exception) {
            // Rebuilt with the operation's name in the reason, keeping name and user info, and
            // thrown after the lock's scope has ended.
            raised.emplace(exception.name(), nxre_reason(args, exception.reason()), exception.userInfo());
        } catch (const std::bad_alloc&) {
            // Running out of memory while collecting or building is a failure, never "no match".
            result = NXREOpResult{};
            status = U_MEMORY_ALLOCATION_ERROR;
        } catch (const std::length_error&) {
            result = NXREOpResult{};
            status = U_MEMORY_ALLOCATION_ERROR;
        }
    }
    if (raised) throw *raised;

    // A zero status means that no entry was obtained, and then args.error is not overwritten here.
    if (!result.produced && status != U_ZERO_ERROR && args.error) {
        NXREErrorRecord record;
        record.regex = args.regex;
        record.options = args.options;
        record.status = status;
        record.subjectString = args.string;
        record.subjectRange = args.range;
        record.replacementString = args.replacement;
        // The same -1 that nxre_replaceInPlace returns on failure.
        if (args.op == NXREReplaceInPlaceOp) record.replacedCount = -1;
        const char* description =
            status == U_MEMORY_ALLOCATION_ERROR
                ? "There was not enough memory to complete the regular expression operation."
                : "The ICU library returned an unexpected error.";
        platform::Dictionary extra{{std::string(platform::LocalizedDescriptionKey), description}};
        *args.error =
            platform::Error{std::string(NXREICURegexErrorDomain), status, nxre_errorUserInfo(record, extra)};
    }
    // The last step, past every throw above, so a failed replacement leaves the receiver
    // unchanged. The error record, too, was made while args.string still had its old text.
    if (result.replacedReceiver && args.mutableReceiver)
        *args.mutableReceiver = std::move(*result.replacedReceiver);
    return result;
}

// Stores the addresses of self and regex, so neither may be a temporary that ends before the
// operation runs. classReceiver stays false, since these operations all act on a string.
NXREOpArguments nxre_arguments(const char* operation, unsigned op, const std::string& self,
                               const std::string& regex, NXRERegexOptions options, NXRange range, int capture,
                               platform::Error* error) {
    NXREOpArguments args;
    args.operation = operation;
    args.op = op;
    args.string = &self;
    args.regex = &regex;
    args.options = options;
    args.range = range;
    args.capture = capture;
    args.error = error;
    return args;
}

// Needs the compiled pattern but no text, so it bypasses nxre_performRegexOp, takes the lock
// itself and adds the operation's name to exceptions in the same way. Returns -1 when there is no
// usable pattern, and 0 for a valid one without captures.
int nxre_captureCount(const char* operation, bool classReceiver, const std::string& regex,
                      NXRERegexOptions options, platform::Error* error) {
    try {
        std::lock_guard lock(nxre_cacheLock());
        const NXRECachedRegex* entry = nxre_getCachedRegex(regex, options, error);
        return entry ? entry->captureCount : -1;
    } catch (const platform::Exception& exception) {
        NXREOpArguments args;
        args.operation = operation;
        args.classReceiver = classReceiver;
        throw platform::Exception(exception.name(), nxre_reason(args, exception.reason()),
                                  exception.userInfo());
    }
}

// nullopt means failure; an operation that found nothing gives an empty list.
std::optional<NXRegexKitAdditions::Strings> nxre_strings(const NXREOpArguments& args) {
    NXREOpResult result = nxre_performRegexOp(args);
    if (!result.produced) return std::nullopt;
    return std::move(result.strings);
}

// Looks for the first match only. Hands back the whole result, from which callers take the range
// or, with wantString, the text.
NXREOpResult nxre_range(const char* operation, const std::string& self, const std::string& regex,
                        NXRERegexOptions options, NXRange range, int capture, platform::Error* error,
                        bool wantString) {
    NXREOpArguments args =
        nxre_arguments(operation, NXRERangeOp, self, regex, options, range, capture, error);
    args.wantString = wantString;
    return nxre_performRegexOp(args);
}

// Without a match the string is still set, to the unchanged text of the range.
std::optional<std::string> nxre_replacing(const char* operation, const std::string& self,
                                          const std::string& regex, const std::string& replacement,
                                          NXRERegexOptions options, NXRange range, platform::Error* error) {
    NXREOpArguments args = nxre_arguments(operation, NXREReplaceOp, self, regex, options, range, 0, error);
    args.replacement = &replacement;
    NXREOpResult result = nxre_performRegexOp(args);
    if (!result.produced) return std::nullopt;
    return std::move(result.string);
}

// The receiver serves as both the text searched and the place of the result. Returns the number of
// matches replaced, so 0 means untouched and -1 failed.
long nxre_replaceInPlace(const char* operation, std::string& self, const std::string& regex,
                         const std::string& replacement, NXRERegexOptions options, NXRange range,
                         platform::Error* error) {
    NXREOpArguments args =
        nxre_arguments(operation, NXREReplaceInPlaceOp, self, regex, options, range, 0, error);
    args.replacement = &replacement;
    args.mutableReceiver = &self;
    NXREOpResult result = nxre_performRegexOp(args);
    return result.produced ? result.count : -1;
}

// For the operation that groups by match, the only one that fills the arrays field.
std::optional<std::vector<NXRegexKitAdditions::Strings>> nxre_arrays(const NXREOpArguments& args) {
    NXREOpResult result = nxre_performRegexOp(args);
    if (!result.produced) return std::nullopt;
    return std::move(result.arrays);
}

// Passes the pointers on unchecked; nxre_performRegexOp refuses null ones.
NXREOpResult nxre_dictionaries(const char* operation, unsigned op, const std::string& self,
                               const std::string& regex, NXRERegexOptions options, NXRange range,
                               platform::Error* error, const std::string* keys, const int* captures,
                               std::size_t count) {
    NXREOpArguments args = nxre_arguments(operation, op, self, regex, options, range, 0, error);
    args.keys = keys;
    args.captures = captures;
    args.keyCount = count;
    return nxre_performRegexOp(args);
}

NXREOpResult nxre_dictionaries(const char* operation, unsigned op, const std::string& self,
                               const std::string& regex, NXRERegexOptions options, NXRange range,
                               platform::Error* error,
                               std::initializer_list<NXREKeyCapture> keysAndCaptures) {
    // Splits the pairs into the two parallel arrays the operation reads. Both live until the call
    // below returns.
    std::vector<std::string> keys;
    std::vector<int> captures;
    for (const NXREKeyCapture& pair : keysAndCaptures) {
        keys.push_back(pair.key);
        captures.push_back(pair.capture);
    }
    // An empty list asks for empty dictionaries, not for a missing argument.
    static const std::string noKey;
    static const int noCapture = 0;
    return nxre_dictionaries(operation, op, self, regex, options, range, error,
                             keys.empty() ? &noKey : keys.data(),
                             captures.empty() ? &noCapture : captures.data(), keys.size());
}

// Has three outcomes: nullopt on failure, an empty dictionary without a match, else the first. An
// empty one may also come from a match in which no listed capture took part.
std::optional<NXREDictionary> nxre_firstDictionary(NXREOpResult result) {
    if (!result.produced) return std::nullopt;
    if (result.dictionaries.empty()) return NXREDictionary{};
    return std::move(result.dictionaries.front());
}

// No match gives an empty list, and only a failure gives nullopt.
std::optional<std::vector<NXREDictionary>> nxre_allDictionaries(NXREOpResult result) {
    if (!result.produced) return std::nullopt;
    return std::move(result.dictionaries);
}

}  // namespace

using Strings = NXRegexKitAdditions::Strings;

void NXRegexKitAdditions::clearStringCache() {
    nxre_clearStringCache();
}

// The pattern is an argument here and the receiver a class, hence the true, which puts a plus sign
// in reasons.
int NXRegexKitAdditions::captureCountForRegex(const std::string& regex) {
    return nxre_captureCount("captureCountForRegex:", true, regex, 0, nullptr);
}

int NXRegexKitAdditions::captureCountForRegex(const std::string& regex, NXRERegexOptions options,
                                              platform::Error* error) {
    return nxre_captureCount("captureCountForRegex:options:error:", true, regex, options, error);
}

// Here the receiver is itself the pattern.
int NXRegexKitAdditions::captureCount(const std::string& self) {
    return nxre_captureCount("captureCount", false, self, 0, nullptr);
}

int NXRegexKitAdditions::captureCountWithOptions(const std::string& self, NXRERegexOptions options,
                                                 platform::Error* error) {
    return nxre_captureCount("captureCountWithOptions:error:", false, self, options, error);
}

// A count of 0 is a valid pattern without captures; only -1 means invalid.
bool NXRegexKitAdditions::isRegexValid(const std::string& self) {
    return nxre_captureCount("isRegexValid", false, self, 0, nullptr) >= 0;
}

bool NXRegexKitAdditions::isRegexValidWithOptions(const std::string& self, NXRERegexOptions options,
                                                  platform::Error* error) {
    return nxre_captureCount("isRegexValidWithOptions:error:", false, self, options, error) >= 0;
}

// Uses the form for callers that do not hold the cache lock, unlike the flush after a replacement
// in place.
void NXRegexKitAdditions::flushCachedRegexData(const std::string& self) {
    nxre_flushCachedRegexData(self);
}

// Captures are returned among the segments: "a1b" split by "(\d)" gives "a", "1" and "b". Without
// a match the whole text is the one component, and an empty text gives none.
std::optional<Strings> NXRegexKitAdditions::componentsSeparatedByRegex(const std::string& self,
                                                                       const std::string& regex) {
    return nxre_strings(
        nxre_arguments("componentsSeparatedByRegex:", NXRESplitOp, self, regex, 0, kWholeRange, 0, nullptr));
}

// Text outside the range appears in no component.
std::optional<Strings> NXRegexKitAdditions::componentsSeparatedByRegex(const std::string& self,
                                                                       const std::string& regex,
                                                                       NXRange range) {
    return nxre_strings(
        nxre_arguments("componentsSeparatedByRegex:range:", NXRESplitOp, self, regex, 0, range, 0, nullptr));
}

// With an error object the caller can learn why the answer is nullopt.
std::optional<Strings> NXRegexKitAdditions::componentsSeparatedByRegex(const std::string& self,
                                                                       const std::string& regex,
                                                                       NXRERegexOptions options,
                                                                       NXRange range,
                                                                       platform::Error* error) {
    return nxre_strings(nxre_arguments("componentsSeparatedByRegex:options:range:error:", NXRESplitOp, self,
                                       regex, options, range, 0, error));
}

// Tests the location, not the length, so an empty match counts as a match. A failed operation
// gives false as well, as its range keeps kNoRange.
bool NXRegexKitAdditions::isMatchedByRegex(const std::string& self, const std::string& regex) {
    return nxre_range("isMatchedByRegex:", self, regex, 0, kWholeRange, 0, nullptr, false).range.location !=
           NXNotFound;
}

bool NXRegexKitAdditions::isMatchedByRegex(const std::string& self, const std::string& regex,
                                           NXRange inRange) {
    return nxre_range("isMatchedByRegex:inRange:", self, regex, 0, inRange, 0, nullptr, false)
               .range.location != NXNotFound;
}

// When the answer is false, the error object is what can tell a failure from no match.
bool NXRegexKitAdditions::isMatchedByRegex(const std::string& self, const std::string& regex,
                                           NXRERegexOptions options, NXRange inRange,
                                           platform::Error* error) {
    return nxre_range("isMatchedByRegex:options:inRange:error:", self, regex, options, inRange, 0, error,
                      false)
               .range.location != NXNotFound;
}

// The range is in UTF-16 units, so it cannot serve as byte offsets into self once the text goes
// beyond ASCII.
NXRange NXRegexKitAdditions::rangeOfRegex(const std::string& self, const std::string& regex) {
    return nxre_range("rangeOfRegex:", self, regex, 0, kWholeRange, 0, nullptr, false).range;
}

// NXNotFound may also mean that the pattern matched without this capture taking part.
NXRange NXRegexKitAdditions::rangeOfRegex(const std::string& self, const std::string& regex, int capture) {
    return nxre_range("rangeOfRegex:capture:", self, regex, 0, kWholeRange, capture, nullptr, false).range;
}

// The answer counts from the start of self, not from the start of inRange.
NXRange NXRegexKitAdditions::rangeOfRegex(const std::string& self, const std::string& regex,
                                          NXRange inRange) {
    return nxre_range("rangeOfRegex:inRange:", self, regex, 0, inRange, 0, nullptr, false).range;
}

NXRange NXRegexKitAdditions::rangeOfRegex(const std::string& self, const std::string& regex,
                                          NXRERegexOptions options, NXRange inRange, int capture,
                                          platform::Error* error) {
    return nxre_range("rangeOfRegex:options:inRange:capture:error:", self, regex, options, inRange, capture,
                      error, false)
        .range;
}

// nullopt covers both no match and failure, while an empty match gives an empty string.
std::optional<std::string> NXRegexKitAdditions::stringByMatching(const std::string& self,
                                                                 const std::string& regex) {
    return nxre_range("stringByMatching:", self, regex, 0, kWholeRange, 0, nullptr, true).string;
}

// A capture number beyond those of the pattern raises an exception; one that took no part gives
// nullopt.
std::optional<std::string> NXRegexKitAdditions::stringByMatching(const std::string& self,
                                                                 const std::string& regex, int capture) {
    return nxre_range("stringByMatching:capture:", self, regex, 0, kWholeRange, capture, nullptr, true)
        .string;
}

std::optional<std::string> NXRegexKitAdditions::stringByMatching(const std::string& self,
                                                                 const std::string& regex, NXRange inRange) {
    return nxre_range("stringByMatching:inRange:", self, regex, 0, inRange, 0, nullptr, true).string;
}

// Pass an error object where a failure must be told from no match, as both return nullopt.
std::optional<std::string> NXRegexKitAdditions::stringByMatching(const std::string& self,
                                                                 const std::string& regex,
                                                                 NXRERegexOptions options, NXRange inRange,
                                                                 int capture, platform::Error* error) {
    return nxre_range("stringByMatching:options:inRange:capture:error:", self, regex, options, inRange,
                      capture, error, true)
        .string;
}

// Without a match the result equals self.
std::optional<std::string> NXRegexKitAdditions::stringByReplacingOccurrencesOfRegex(
    const std::string& self, const std::string& regex, const std::string& replacement) {
    return nxre_replacing("stringByReplacingOccurrencesOfRegex:withString:", self, regex, replacement, 0,
                          kWholeRange, nullptr);
}

// Returns the text of the range alone, not the whole of self with the range replaced.
std::optional<std::string> NXRegexKitAdditions::stringByReplacingOccurrencesOfRegex(
    const std::string& self, const std::string& regex, const std::string& replacement, NXRange range) {
    return nxre_replacing("stringByReplacingOccurrencesOfRegex:withString:range:", self, regex, replacement,
                          0, range, nullptr);
}

std::optional<std::string> NXRegexKitAdditions::stringByReplacingOccurrencesOfRegex(
    const std::string& self, const std::string& regex, const std::string& replacement,
    NXRERegexOptions options, NXRange range, platform::Error* error) {
    return nxre_replacing("stringByReplacingOccurrencesOfRegex:withString:options:range:error:", self, regex,
                          replacement, options, range, error);
}

// Replaces self only after the operation has succeeded with at least one match.
long NXRegexKitAdditions::replaceOccurrencesOfRegex(std::string& self, const std::string& regex,
                                                    const std::string& replacement) {
    return nxre_replaceInPlace("replaceOccurrencesOfRegex:withString:", self, regex, replacement, 0,
                               kWholeRange, nullptr);
}

// Unlike the form that returns a string, this keeps the text on both sides of the range.
long NXRegexKitAdditions::replaceOccurrencesOfRegex(std::string& self, const std::string& regex,
                                                    const std::string& replacement, NXRange range) {
    return nxre_replaceInPlace("replaceOccurrencesOfRegex:withString:range:", self, regex, replacement, 0,
                               range, nullptr);
}

// -1 tells of a failure, with self left as it was.
long NXRegexKitAdditions::replaceOccurrencesOfRegex(std::string& self, const std::string& regex,
                                                    const std::string& replacement, NXRERegexOptions options,
                                                    NXRange range, platform::Error* error) {
    return nxre_replaceInPlace("replaceOccurrencesOfRegex:withString:options:range:error:", self, regex,
                               replacement, options, range, error);
}

// Lists the whole of each match: "a1b22" with "\d+" gives "1" and "22".
std::optional<Strings> NXRegexKitAdditions::componentsMatchedByRegex(const std::string& self,
                                                                     const std::string& regex) {
    return nxre_strings(
        nxre_arguments("componentsMatchedByRegex:", NXREArrayOp, self, regex, 0, kWholeRange, 0, nullptr));
}

// Gives one string for each match even if the capture took no part, which then reads as empty, so
// places in the list still count matches.
std::optional<Strings> NXRegexKitAdditions::componentsMatchedByRegex(const std::string& self,
                                                                     const std::string& regex, int capture) {
    return nxre_strings(nxre_arguments("componentsMatchedByRegex:capture:", NXREArrayOp, self, regex, 0,
                                       kWholeRange, capture, nullptr));
}

std::optional<Strings> NXRegexKitAdditions::componentsMatchedByRegex(const std::string& self,
                                                                     const std::string& regex,
                                                                     NXRange range) {
    return nxre_strings(
        nxre_arguments("componentsMatchedByRegex:range:", NXREArrayOp, self, regex, 0, range, 0, nullptr));
}

// The capture number is checked before the search, so an invalid one raises an exception even when
// nothing would match.
std::optional<Strings> NXRegexKitAdditions::componentsMatchedByRegex(const std::string& self,
                                                                     const std::string& regex,
                                                                     NXRERegexOptions options, NXRange range,
                                                                     int capture, platform::Error* error) {
    return nxre_strings(nxre_arguments("componentsMatchedByRegex:options:range:capture:error:", NXREArrayOp,
                                       self, regex, options, range, capture, error));
}

// Describes the first match only, whole match first: "k=v" with "(\w)=(\w)" gives "k=v", "k" and
// "v". Without a match the list is empty.
std::optional<Strings> NXRegexKitAdditions::captureComponentsMatchedByRegex(const std::string& self,
                                                                            const std::string& regex) {
    return nxre_strings(nxre_arguments("captureComponentsMatchedByRegex:", NXRECaptureComponentsOp, self,
                                       regex, 0, kWholeRange, 0, nullptr));
}

std::optional<Strings> NXRegexKitAdditions::captureComponentsMatchedByRegex(const std::string& self,
                                                                            const std::string& regex,
                                                                            NXRange range) {
    return nxre_strings(nxre_arguments("captureComponentsMatchedByRegex:range:", NXRECaptureComponentsOp,
                                       self, regex, 0, range, 0, nullptr));
}

// The list has captureCount + 1 strings if the pattern matches, so a place in it equals the
// capture's number.
std::optional<Strings> NXRegexKitAdditions::captureComponentsMatchedByRegex(const std::string& self,
                                                                            const std::string& regex,
                                                                            NXRERegexOptions options,
                                                                            NXRange range,
                                                                            platform::Error* error) {
    return nxre_strings(nxre_arguments("captureComponentsMatchedByRegex:options:range:error:",
                                       NXRECaptureComponentsOp, self, regex, options, range, 0, error));
}

// The same strings as above for every match, one inner list each: "a=1;b=2" with "(\w)=(\w)" gives
// "a=1", "a", "1" and "b=2", "b", "2".
std::optional<std::vector<Strings>> NXRegexKitAdditions::arrayOfCaptureComponentsMatchedByRegex(
    const std::string& self, const std::string& regex) {
    return nxre_arrays(
        nxre_arguments("arrayOfCaptureComponentsMatchedByRegex:", NXREArrayOfCaptureComponentsOp, self, regex,
                       0, kWholeRange, 0, nullptr));
}

std::optional<std::vector<Strings>> NXRegexKitAdditions::arrayOfCaptureComponentsMatchedByRegex(
    const std::string& self, const std::string& regex, NXRange range) {
    return nxre_arrays(nxre_arguments("arrayOfCaptureComponentsMatchedByRegex:range:",
                                      NXREArrayOfCaptureComponentsOp, self, regex, 0, range, 0, nullptr));
}

// Without a match the outer list is empty; nullopt stands for failure.
std::optional<std::vector<Strings>> NXRegexKitAdditions::arrayOfCaptureComponentsMatchedByRegex(
    const std::string& self, const std::string& regex, NXRERegexOptions options, NXRange range,
    platform::Error* error) {
    return nxre_arrays(nxre_arguments("arrayOfCaptureComponentsMatchedByRegex:options:range:error:",
                                      NXREArrayOfCaptureComponentsOp, self, regex, options, range, 0, error));
}

// Looks at the first match only. A key is missing when its capture took no part, so look keys up
// without assuming they exist.
std::optional<NXREDictionary> NXRegexKitAdditions::dictionaryByMatchingRegex(
    const std::string& self, const std::string& regex,
    std::initializer_list<NXREKeyCapture> keysAndCaptures) {
    return nxre_firstDictionary(
        nxre_dictionaries("dictionaryByMatchingRegex:withKeysAndCaptures:", NXREDictionaryOp, self, regex, 0,
                          kWholeRange, nullptr, keysAndCaptures));
}

std::optional<NXREDictionary> NXRegexKitAdditions::dictionaryByMatchingRegex(
    const std::string& self, const std::string& regex, NXRange range,
    std::initializer_list<NXREKeyCapture> keysAndCaptures) {
    return nxre_firstDictionary(
        nxre_dictionaries("dictionaryByMatchingRegex:range:withKeysAndCaptures:", NXREDictionaryOp, self,
                          regex, 0, range, nullptr, keysAndCaptures));
}

// Capture numbers in the pairs are checked against the pattern, and a wrong one raises an
// exception that names its key.
std::optional<NXREDictionary> NXRegexKitAdditions::dictionaryByMatchingRegex(
    const std::string& self, const std::string& regex, NXRERegexOptions options, NXRange range,
    platform::Error* error, std::initializer_list<NXREKeyCapture> keysAndCaptures) {
    return nxre_firstDictionary(nxre_dictionaries(
        "dictionaryByMatchingRegex:options:range:error:withKeysAndCaptures:", NXREDictionaryOp, self, regex,
        options, range, error, keysAndCaptures));
}

// Both arrays must hold at least count elements, since their length cannot be checked. Null
// pointers are refused even for a count of 0, unlike an empty list of pairs.
std::optional<NXREDictionary> NXRegexKitAdditions::dictionaryByMatchingRegex(
    const std::string& self, const std::string& regex, NXRERegexOptions options, NXRange range,
    platform::Error* error, const std::string* keys, const int* captures, std::size_t count) {
    return nxre_firstDictionary(nxre_dictionaries(
        "dictionaryByMatchingRegex:options:range:error:withKeys:forCaptures:count:", NXREDictionaryOp, self,
        regex, options, range, error, keys, captures, count));
}

// Has one dictionary per match, in the order of the text; a match that fills no key still adds an
// empty one.
std::optional<std::vector<NXREDictionary>> NXRegexKitAdditions::arrayOfDictionariesByMatchingRegex(
    const std::string& self, const std::string& regex,
    std::initializer_list<NXREKeyCapture> keysAndCaptures) {
    return nxre_allDictionaries(nxre_dictionaries(
        "arrayOfDictionariesByMatchingRegex:withKeysAndCaptures:", NXREArrayOfDictionariesOp, self, regex, 0,
        kWholeRange, nullptr, keysAndCaptures));
}

std::optional<std::vector<NXREDictionary>> NXRegexKitAdditions::arrayOfDictionariesByMatchingRegex(
    const std::string& self, const std::string& regex, NXRange range,
    std::initializer_list<NXREKeyCapture> keysAndCaptures) {
    return nxre_allDictionaries(nxre_dictionaries(
        "arrayOfDictionariesByMatchingRegex:range:withKeysAndCaptures:", NXREArrayOfDictionariesOp, self,
        regex, 0, range, nullptr, keysAndCaptures));
}

// An empty list of pairs is allowed and gives as many empty dictionaries as there are matches.
std::optional<std::vector<NXREDictionary>> NXRegexKitAdditions::arrayOfDictionariesByMatchingRegex(
    const std::string& self, const std::string& regex, NXRERegexOptions options, NXRange range,
    platform::Error* error, std::initializer_list<NXREKeyCapture> keysAndCaptures) {
    return nxre_allDictionaries(
        nxre_dictionaries("arrayOfDictionariesByMatchingRegex:options:range:error:withKeysAndCaptures:",
                          NXREArrayOfDictionariesOp, self, regex, options, range, error, keysAndCaptures));
}

// Takes the same parallel arrays as the form for a single dictionary and applies them anew to each
// match.
std::optional<std::vector<NXREDictionary>> NXRegexKitAdditions::arrayOfDictionariesByMatchingRegex(
    const std::string& self, const std::string& regex, NXRERegexOptions options, NXRange range,
    platform::Error* error, const std::string* keys, const int* captures, std::size_t count) {
    return nxre_allDictionaries(nxre_dictionaries(
        "arrayOfDictionariesByMatchingRegex:options:range:error:withKeys:forCaptures:count:",
        NXREArrayOfDictionariesOp, self, regex, options, range, error, keys, captures, count));
}
