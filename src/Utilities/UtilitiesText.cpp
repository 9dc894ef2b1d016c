// Texts of durations and comparison of version texts.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "Utilities/Utilities.h"
#include "platform/foundation/ASCIICase.h"

namespace {

// The leading integer of a version component: blanks skipped, an optional sign, then digits;
// text without digits counts 0. Very long numbers saturate instead of overflowing.
long long leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // Consumes at most one sign, so "+-5" stops at the minus and counts 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        int digit = text[i] - '0';
        // Tests before multiplying, because signed overflow is undefined. Reading stops at the
        // first character that is not a digit, so "12beta" gives 12.
        if (value > (LLONG_MAX - digit) / 10) {
            value = LLONG_MAX;
            break;
        }
        value = value * 10 + digit;
    }
    // Negation cannot overflow: the value is at most LLONG_MAX, whose negative fits.
    return negative ? -value : value;
}

// Keeps empty parts: "1..2" gives "1", "" and "2", and an empty text gives one empty part. The
// views point into the text, which must outlive them.
std::vector<std::string_view> splitAtDots(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = text.find('.', start);
        parts.push_back(
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

}  // namespace

std::string DNLowercaseASCII(std::string text) {
    return platform::lowercaseASCII(text);
}

std::string DNFilledFormat(const std::string& format, const std::vector<std::string>& values) {
    std::string text;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Once the values run out, places are copied as plain text: "%d of %@" with the single
        // value "3" gives "3 of %@". There is no escape for a percent sign, so "%%d" with "3"
        // gives "%3".
        const bool place = format[i] == '%' && i + 1 < format.size() &&
                           (format[i + 1] == 'd' || format[i + 1] == '@') && next < values.size();
        if (!place) {
            text += format[i];
            continue;
        }
        // Inserted text is not scanned again, so a value that itself contains "%@" stays intact.
        text += values[next++];
        ++i;
    }
    return text;
}

std::string DNListedLines(const std::vector<std::string>& lines, std::size_t shown,
                          const std::string& moreFormat) {
    std::string text;
    // Five lines with three shown and "and %@ more" give three lines followed by "and 2 more".
    for (std::size_t i = 0; i < lines.size() && i < shown; ++i) text += (i ? "\n" : "") + lines[i];
    if (lines.size() > shown)
        text += "\n" + DNFilledFormat(moreFormat, {std::to_string(lines.size() - shown)});
    return text;
}

std::string DNTimeStringFromSeconds(int seconds) {
    // Widened first: the absolute value of the most negative int does not fit in an int.
    long long s = std::llabs(static_cast<long long>(seconds));
    // The padding is a minimum width: 3661 gives "01:01:01", 360000 gives "100:00:00" and -5 gives
    // "00:00:05".
    return fmt::format("{:02}:{:02}:{:02}", s / 3600, (s % 3600) / 60, s % 60);
}

int DNShownSecondsOfLength(double seconds) {
    if (!(seconds > 0)) return 0;  // NaN too
    if (seconds < 1) return 1;
    // Must precede the cast, since converting a double beyond the int range is undefined. Below
    // the limit, 59.9 becomes 59.
    if (seconds >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(seconds);
}

int DNCompareVersions(const std::string& version, const std::string& otherVersion) {
    std::vector<std::string_view> a = splitAtDots(version);
    std::vector<std::string_view> b = splitAtDots(otherVersion);
    std::size_t count = std::max(a.size(), b.size());
    // The first differing component decides, compared as a number: "1.10" is newer than "1.9", and
    // "1.2" equals "1.2.0".
    for (std::size_t i = 0; i < count; ++i) {
        long long x = i < a.size() ? leadingInteger(a[i]) : 0;
        long long y = i < b.size() ? leadingInteger(b[i]) : 0;
        if (x > y) return 1;
        if (x < y) return -1;
    }
    return 0;
}
