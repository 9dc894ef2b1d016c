/*
 * Formats and parses one fixed instant through patterns, zones and locales. A formatter is built
 * from a pattern, usually given a zone before use, and stringFromDate and dateFromString then work
 * from the same settings. Text that does not fit the pattern gives an empty optional.
 * neutralDateDescription is checked apart, since it takes neither pattern nor zone.
 */
#include "platform/foundation/DateFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::Date;
using platform::DateFormatter;

namespace {
const Date kSaturdayMorning{1797072674};  // 2026-12-12 10:51:14 UTC
}

TEST(DateFormatter, FormatsPatternsInTheZoneSet) {
    struct Case {
        const char* pattern;
        const char* zone;
        const char* expected;
    };
    // Kolkata is 5:30 ahead of UTC, so the minutes move too: 10:51 becomes 16:21, or 4:21 PM with
    // the unpadded h. Kiritimati, 14 hours ahead, carries the date over to the 13th.
    const Case cases[] = {
        {"yyyy:MM:dd h:mm a", "UTC", "2026:12:12 10:51 AM"},
        {"yyyy-MM-dd HH:mm:ss", "UTC", "2026-12-12 10:51:14"},
        {"yyyy-MM-dd HH:mm:ss", "Asia/Kolkata", "2026-12-12 16:21:14"},
        {"yyyy:MM:dd h:mm a", "Asia/Kolkata", "2026:12:12 4:21 PM"},
        {"yyyy-MM-dd HH:mm:ss ZZZZZ", "America/New_York", "2026-12-12 05:51:14 -05:00"},
        {"yyyy-MM-dd HH:mm:ss", "Pacific/Kiritimati", "2026-12-13 00:51:14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " in " + c.zone);
        DateFormatter formatter(c.pattern);
        formatter.setTimeZone(c.zone);
        EXPECT_EQ(formatter.stringFromDate(kSaturdayMorning), c.expected);
    }
}

TEST(DateFormatter, UsesTheLocaleGivenAndAStableOneOtherwise) {
    DateFormatter german("EEEE, d. MMMM", "de_DE");
    german.setTimeZone("UTC");
    EXPECT_EQ(german.stringFromDate(kSaturdayMorning), "Samstag, 12. Dezember");

    DateFormatter neutral("EEEE MMM");
    neutral.setTimeZone("UTC");
    EXPECT_EQ(neutral.stringFromDate(kSaturdayMorning), "Saturday Dec");
}

TEST(DateFormatter, UnknownZoneKeepsThePreviousOne) {
    DateFormatter formatter("HH:mm");
    formatter.setTimeZone("Asia/Kolkata");
    // Neither an unknown nor an empty name may reset the zone: a fall back to UTC would print
    // 10:51 here.
    formatter.setTimeZone("Mars/Olympus_Mons");
    formatter.setTimeZone("");
    EXPECT_EQ(formatter.stringFromDate(kSaturdayMorning), "16:21");
}

TEST(DateFormatter, ParsesWhatItFormats) {
    DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    formatter.setTimeZone("America/New_York");
    EXPECT_EQ(formatter.dateFromString("2026-12-12 05:51:14"), kSaturdayMorning);

    // No zone is set, so the round trip must hold in the default one. The pattern has seconds and
    // AM/PM because losing either would bring back a different instant.
    DateFormatter local("yyyy:MM:dd h:mm:ss a");
    const Date dates[] = {Date{0}, kSaturdayMorning, Date{-86400.0 * 365 * 30}, Date{4102444799}};
    for (Date date : dates) {
        SCOPED_TRACE(date.secondsSince1970);
        std::optional<Date> back = local.dateFromString(local.stringFromDate(date));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, date);
    }
}

TEST(DateFormatter, RejectsTextThatDoesNotMatchThePattern) {
    DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    formatter.setTimeZone("UTC");
    // 30 February has every field within its usual range, so it is refused only if the day is
    // checked against its month.
    const char* bad[] = {
        "",
        "yesterday",
        "2026-12-12",
        "2026-12-12 10:51:14 and more",
        "2026-13-12 10:51:14",
        "2026-02-30 10:51:14",
        "2026-12-12 25:00:00",
        "2026/12/12 10:51:14",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(formatter.dateFromString(text).has_value()) << '"' << text << '"';
    }
}

TEST(DateFormatter, NeutralDescriptionIsUtcAndLocaleFree) {
    struct Case {
        double seconds;
        const char* expected;
    };
    // Fractions go down to the whole second, not toward zero: .999 stays at :14, and -0.5 lands on
    // the last second of 1969.
    const Case cases[] = {
        {1797072674, "2026-12-12 10:51:14 +0000"},
        {1797072674.999, "2026-12-12 10:51:14 +0000"},
        {0, "1970-01-01 00:00:00 +0000"},
        {-0.5, "1969-12-31 23:59:59 +0000"},
        {951782400, "2000-02-29 00:00:00 +0000"},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {std::numeric_limits<double>::infinity(), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::neutralDateDescription(Date{c.seconds}), c.expected) << c.seconds;
    }
}
