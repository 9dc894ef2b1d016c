/*
 * Reads integers, stream identifiers, decimals and aspect ratios out of descriptive text. The
 * integer readers skip ahead to the first digit and tolerate what follows, while the decimal and
 * aspect readers demand that the whole text be a number. Failure is reported differently by each:
 * 0, -1, false or an exception.
 */
#include "model/DNParseMediaInfo.h"

#include <charconv>
#include <limits>
#include <string_view>

#include "platform/foundation/Exception.h"

namespace {

constexpr std::size_t kMaxCharacters = 127;

// Compares ASCII characters directly, so neither the locale nor a negative char value matters.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number at the start of the text, read without regard to the process locale.
bool readLeadingNumber(std::string_view text, float* value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    // Trailing characters count as failure, so "16x" is refused. A failed conversion leaves the
    // value untouched, but a partial one has already stored its number.
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::int32_t DNParseMediaInfoInteger(const std::string& text) {
    std::string_view head = std::string_view(text).substr(0, kMaxCharacters);
    std::size_t first = 0;
    while (first < head.size() && !isDigit(head[first])) ++first;
    std::int64_t value = 0;
    for (std::size_t i = first; i < head.size() && isDigit(head[i]); ++i) {
        value = value * 10 + (head[i] - '0');
        // Tested after every digit, so the 64-bit value cannot overflow however long the run is:
        // "2147483648" returns 2147483647.
        if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t DNParseMediaInfoSubstream(const std::string& text) {
    const std::size_t dash = text.find('-');
    // A digit must follow the first dash directly; this also keeps the index within the text when
    // the dash comes last.
    if (dash == std::string::npos || dash + 1 >= text.size() || !isDigit(text[dash + 1])) return -1;
    return DNParseMediaInfoInteger(text.substr(dash + 1));
}

std::int64_t DNParseMediaInfoEngineIdentifier(const std::string& text, bool programStream) {
    std::string_view head = std::string_view(text).substr(0, kMaxCharacters);
    std::size_t first = 0;
    while (first < head.size() && !isDigit(head[first])) ++first;
    // Separates a text without digits, which gives -1, from a real identifier 0.
    if (first == head.size()) return -1;
    std::int64_t value = 0;
    // Stops as soon as the value passes 32 bits, leaving it large enough for the next check to
    // reject but far from overflowing.
    for (std::size_t i = first; i < head.size() && isDigit(head[i]) && value <= UINT32_MAX; ++i)
        value = value * 10 + (head[i] - '0');
    if (value > UINT32_MAX) return -1;
    if (!programStream) return value;
    const std::int32_t substream = DNParseMediaInfoSubstream(text);
    // A sub-stream number wins, even 0. Otherwise bit 8 is set: 192 is 0xC0 and becomes 0x1C0, or
    // 448.
    return substream >= 0 ? substream : value | 0x100;
}

float DNParseMediaInfoFloat(const std::string& text) {
    std::string head = text.substr(0, kMaxCharacters);
    if (head.empty()) return 0;
    int points = 0;
    for (char c : head) {
        if (c == '.') {
            ++points;
        } else if (!isDigit(c)) {
            // Forces the check below to throw, so signs, spaces and exponents are refused just
            // like a second point.
            points = 2;
        }
        if (points > 1) {
            throw platform::Exception("NSException", "convert " + head + " to float value failed...");
        }
    }
    float value = 0;
    // A lone point passes the loop but holds no digits. "5." and ".5" go on to be read as 5 and
    // 0.5.
    if (head == ".") return 0;
    readLeadingNumber(head, &value);
    return value;
}

bool DNParseDisplayAspect(const std::string& text, DNAspectPair* pair) {
    *pair = DNAspectPair{0, 1};
    if (text.empty()) return false;
    std::string_view all(text);
    std::size_t colon = all.find(':');
    float width = 0;
    float height = 1;
    // "1.85" becomes (1.85, 1), while "16:9" becomes (16, 9).
    if (colon == std::string_view::npos) {
        if (!readLeadingNumber(all, &width)) return false;
    } else {
        if (all.find(':', colon + 1) != std::string_view::npos) return false;
        if (!readLeadingNumber(all.substr(0, colon), &width) ||
            !readLeadingNumber(all.substr(colon + 1), &height)) {
            return false;
        }
    }
    // Written as negated comparisons so that NaN, which from_chars accepts, fails too. Width 0 is
    // allowed, so "0:1" gives the same pair as a failure and only the return value tells them
    // apart.
    if (!(width >= 0) || !(height > 0)) return false;
    *pair = DNAspectPair{width, height};
    return true;
}
