/*
 * Converts dates to text and back through one ICU formatter kept in Impl. The constructor opens
 * it, setTimeZone() replaces it, and the conversions use it under the same lock. If ICU rejects
 * the pattern there is no formatter, and conversions answer with an empty result. The description
 * for logs at the end goes through the C library instead and shares none of this state.
 */
#include "platform/foundation/DateFormatter.h"

#include <fmt/format.h>
#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/unistr.h>

#include <cmath>
#include <ctime>
#include <mutex>

namespace platform {

namespace {

struct FormatCloser {
    void operator()(UDateFormat* format) const { udat_close(format); }
};
using FormatPtr = std::unique_ptr<UDateFormat, FormatCloser>;

// ICU keeps dates as milliseconds; beyond this it gives nonsense rather than an error.
constexpr double kLargestSeconds = 1e14;

// Also refuses NaN and the infinities, which have no calendar date.
bool isUsableDate(Date date) {
    return std::isfinite(date.secondsSince1970) && std::fabs(date.secondsSince1970) < kLargestSeconds;
}

}  // namespace

struct DateFormatter::Impl {
    icu::UnicodeString pattern;
    std::string locale;
    std::string timeZone;  // empty: the local zone
    std::mutex lock;
    FormatPtr format;

    // Replaces the formatter using the current pattern, locale and zone. Callers hold the lock,
    // except the constructor, whose object no other thread can see yet.
    void open() {
        // Must stay alive through udat_open(), which is given a pointer into its buffer. For the
        // local zone a null pointer is passed instead, ICU's sign for the default zone.
        icu::UnicodeString zone = icu::UnicodeString::fromUTF8(timeZone);
        UErrorCode status = U_ZERO_ERROR;
        UDateFormat* made = udat_open(
            UDAT_PATTERN, UDAT_PATTERN, locale.c_str(), timeZone.empty() ? nullptr : zone.getBuffer(),
            timeZone.empty() ? 0 : zone.length(), pattern.getBuffer(), pattern.length(), &status);
        if (U_FAILURE(status)) {
            if (made) udat_close(made);
            made = nullptr;
        }
        format.reset(made);
        // Strict parsing: a text that only resembles the pattern must not become some other date.
        if (format) udat_setLenient(format.get(), false);
    }
};

DateFormatter::DateFormatter(std::string pattern, std::string localeIdentifier)
    : impl_(std::make_unique<Impl>()) {
    impl_->pattern = icu::UnicodeString::fromUTF8(pattern);
    impl_->locale = localeIdentifier.empty() ? "en_US_POSIX" : std::move(localeIdentifier);
    impl_->open();
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

std::string DateFormatter::stringFromDate(Date date) const {
    // impl_ is null once the formatter has been moved from.
    if (!impl_ || !isUsableDate(date)) return {};
    std::lock_guard guard(impl_->lock);
    if (!impl_->format) return {};
    UDate when = date.secondsSince1970 * 1000.0;
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = udat_format(impl_->format.get(), when, buffer, 128, nullptr, &status);
    icu::UnicodeString text;
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        // ICU has reported the full length, so a 200-unit text gets room for 201 with its
        // terminator and is formatted again. releaseBuffer() must follow getBuffer() even on
        // failure, or the string stays unusable.
        UChar* large = text.getBuffer(length + 1);
        length = udat_format(impl_->format.get(), when, large, length + 1, nullptr, &status);
        text.releaseBuffer(U_SUCCESS(status) ? length : 0);
    } else if (U_SUCCESS(status)) {
        text.setTo(buffer, length);
    }
    if (U_FAILURE(status)) return {};
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::optional<Date> DateFormatter::dateFromString(const std::string& text) const {
    if (!impl_) return std::nullopt;
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    std::lock_guard guard(impl_->lock);
    if (!impl_->format || input.isEmpty()) return std::nullopt;
    int32_t position = 0;
    UErrorCode status = U_ZERO_ERROR;
    UDate when = udat_parse(impl_->format.get(), input.getBuffer(), input.length(), &position, &status);
    // ICU stops quietly at the first character it cannot use. With "yyyy-MM-dd", "2026-01-02x"
    // parses up to position 10 of 11 and is refused here.
    if (U_FAILURE(status) || position != input.length()) return std::nullopt;
    return Date{when / 1000.0};
}

void DateFormatter::setTimeZone(std::string id) {
    if (!impl_) return;
    icu::UnicodeString zone = icu::UnicodeString::fromUTF8(id);
    UChar canonical[128];
    UBool isSystemID = false;
    UErrorCode status = U_ZERO_ERROR;
    // Called only to learn whether ICU knows the zone; the identifier is stored as given, not in
    // its canonical form. An empty one is refused as well, so a formatter cannot be set back to
    // the local zone this way.
    ucal_getCanonicalTimeZoneID(zone.getBuffer(), zone.length(), canonical, 128, &isSystemID, &status);
    if (id.empty() || U_FAILURE(status)) return;
    std::lock_guard guard(impl_->lock);
    impl_->timeZone = std::move(id);
    impl_->open();
}

std::string neutralDateDescription(Date date) {
    if (!isUsableDate(date)) return {};
    // Rounds down so that times before 1970 stay in their own second: -0.5 becomes -1, 23:59:59 on
    // 1969-12-31, where a bare cast would give 1970.
    std::time_t seconds = static_cast<std::time_t>(std::floor(date.secondsSince1970));
    std::tm parts{};
    if (!::gmtime_r(&seconds, &parts)) return {};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as 2026-12.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} +0000", parts.tm_year + 1900, parts.tm_mon + 1,
                       parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

}  // namespace platform
