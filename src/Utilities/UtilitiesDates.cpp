// Calendar arithmetic in the user's calendar and time zone.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "Utilities/Utilities.h"

namespace {

// localtime_r fills the caller's own struct, so threads do not share a result as they would with
// localtime.
std::tm localParts(std::time_t t) {
    std::tm parts{};
    localtime_r(&t, &parts);
    return parts;
}

// mktime also normalises fields that are out of range, turning 32 January into 1 February, and
// addDays depends on that. The parts come by value, so the caller's copy stays as it was.
std::time_t localTime(std::tm parts) {
    parts.tm_isdst = -1;  // let the zone's rules decide, as a calendar would
    return std::mktime(&parts);
}

// Expects the full year, not tm_year; 2000 gives February 29 days and 1900 gives it 28. The month
// is an unchecked array index.
int daysInMonth(int year, int month /* 0-11 */) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 1 && leap ? 29 : kDays[month];
}

// The same wall-clock time `months` calendar months later; a day past the end of the target month
// becomes its last day (31 January plus one month is the end of February).
std::time_t addMonths(const std::tm& start, long long months) {
    std::tm parts = start;
    long long total = static_cast<long long>(start.tm_year) * 12 + start.tm_mon + months;
    // Rounds down even for years before 1900, where the total is negative and plain division would
    // round towards zero. A total of -1 gives year -1 and month 11, which is December 1899.
    long long year = total >= 0 ? total / 12 : (total - 11) / 12;
    parts.tm_year = static_cast<int>(year);
    parts.tm_mon = static_cast<int>(total - year * 12);
    // Without the limit, mktime would roll 31 February over into March.
    parts.tm_mday = std::min(start.tm_mday, daysInMonth(parts.tm_year + 1900, parts.tm_mon));
    return localTime(parts);
}

std::time_t addDays(std::time_t start, long long days) {
    std::tm parts = localParts(start);
    // Moves the calendar day instead of adding 86400 seconds, which keeps the wall-clock time when
    // a clock change makes a day 23 or 25 hours long.
    parts.tm_mday += static_cast<int>(days);
    return localTime(parts);
}

}  // namespace

platform::Date DNDateWithComponents(int year, int month, int day, int hour, int minute, int second) {
    std::tm parts = localParts(std::time(nullptr));
    if (year != 0) parts.tm_year = year - 1900;
    if (month != 0) parts.tm_mon = month - 1;
    if (day != 0) parts.tm_mday = day;
    // The time of day has no "keep" value: zeros here mean midnight, unlike zeros in the date
    // arguments.
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return platform::Date{static_cast<double>(localTime(parts))};
}

double DNSecondsBetweenDates(const platform::Date& date, const platform::Date& otherDate) {
    return date.timeIntervalSince(otherDate);
}

void DNDateDifference(const platform::Date& from, const platform::Date& to, int* years, int* months,
                      int* days, int* hours, int* minutes, int* seconds) {
    // The work is done on the ordered pair and the sign is put back at the end, so swapping the
    // dates changes only the signs.
    const bool backwards = to.secondsSince1970 < from.secondsSince1970;
    const double earlier = backwards ? to.secondsSince1970 : from.secondsSince1970;
    const double later = backwards ? from.secondsSince1970 : to.secondsSince1970;
    const auto start = static_cast<std::time_t>(std::floor(earlier));
    // time_t steps in whole seconds here, so the fraction is carried separately and added to each
    // base before it is compared with the later date.
    const double fraction = earlier - std::floor(earlier);
    const std::tm startParts = localParts(start);
    const std::tm endParts = localParts(static_cast<std::time_t>(std::floor(later)));

    // Whole months first, then whole days, then what is left as a plain time interval.
    long long monthCount = (static_cast<long long>(endParts.tm_year) - startParts.tm_year) * 12 +
                           (endParts.tm_mon - startParts.tm_mon);
    while (monthCount > 0 && addMonths(startParts, monthCount) + fraction > later) --monthCount;
    // The month count started from the calendar fields alone and was lowered while it overshot.
    // From 31 January to 1 March of a common year it goes from 2 to 1, the base becomes 28
    // February, and one day is left.
    const std::time_t monthBase = addMonths(startParts, monthCount);

    // Only an estimate, since days around a clock change are not 86400 seconds long; the two loops
    // below correct it in either direction.
    long long dayCount = static_cast<long long>((later - (monthBase + fraction)) / 86400.0);
    while (dayCount > 0 && addDays(monthBase, dayCount) + fraction > later) --dayCount;
    while (addDays(monthBase, dayCount + 1) + fraction <= later) ++dayCount;
    const std::time_t dayBase = addDays(monthBase, dayCount);

    auto rest = static_cast<long long>(later - (static_cast<double>(dayBase) + fraction));
    const int sign = backwards ? -1 : 1;
    if (years) *years = sign * static_cast<int>(monthCount / 12);
    if (months) *months = sign * static_cast<int>(monthCount % 12);
    if (days) *days = sign * static_cast<int>(dayCount);
    if (hours) *hours = sign * static_cast<int>(rest / 3600);
    if (minutes) *minutes = sign * static_cast<int>((rest % 3600) / 60);
    if (seconds) *seconds = sign * static_cast<int>(rest % 60);
}
