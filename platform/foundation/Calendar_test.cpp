/*
 * Checks dateFromComponents in several zones against dates ICU computes itself, against known UTC
 * instants for days whose midnight repeats or is skipped, and against the reference date. It also
 * checks that a calendar with no zone of its own follows the host zone when that changes. Cases
 * that give no date lie past the calendar's range or have a field wider than 32 bits.
 */
#include "platform/foundation/Calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

#include "platform/foundation/testing/TimeZoneOverride.h"
#include "platform/foundation/testing/icuReferenceDate.h"

namespace {

constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();

struct CalendarCase {
    const char* what;
    std::int64_t year, month, day;
    bool givesDate;
};

// givesDate false marks cases whose result must be empty: a year past the range, a field that does
// not fit 32 bits, or the largest 32-bit year, which ICU wraps around.
const CalendarCase calendarCases[] = {
    {"plain date", 2024, 5, 7, true},
    {"midnight skipped by a daylight saving switch", 2018, 11, 4, true},
    {"month and day carried into the next year", 2024, 13, 45, true},
    {"year, month and day zero", 0, 0, 0, true},
    {"far future inside the range", 5000000, 1, 1, true},
    {"far past inside the range", -5000000, 1, 1, true},
    {"huge day counted from a Julian year", 1000, 1, 2000000000, true},
    {"huge negative day counted from a Gregorian year", 2024, 1, -2000000000, true},
    {"year past the calendar's range", 10000000, 1, 1, false},
    {"largest 32-bit year, which wraps around inside the calendar", int32Max, 5, 7, false},
    {"every field at the 32-bit limit", int32Max, int32Max, int32Max, false},
    {"year wider than 32 bits", int32Max + 1, 1, 1, false},
    {"month index wider than 32 bits", 2024, int32Max + 2, 1, false},
    {"day wider than 32 bits", 2024, 1, -int32Max - 2, false},
    {"largest 64-bit year", std::numeric_limits<std::int64_t>::max(), 5, 7, false},
};

class CalendarInZoneTest : public testing::TestWithParam<const char*> {};

TEST_P(CalendarInZoneTest, AgreesWithIcuOrGivesNoDate) {
    const TimeZoneOverride zone{std::string(GetParam())};
    // The calendar takes the overridden host zone as its own, so the test runs with a set zone
    // rather than a floating one.
    Calendar calendar(Calendar::Identifier::gregorian);
    calendar.setTimeZone(TimeZone::current());
    for (const auto& c : calendarCases) {
        SCOPED_TRACE(c.what);
        const auto date = calendar.dateFromComponents({c.year, c.month, c.day});
        if (!c.givesDate) {
            EXPECT_EQ(date, std::nullopt);
            continue;
        }
        // The casts lose nothing, since every case that gives a date has fields within 32 bits,
        // the largest being the day of 2000000000.
        const auto expected =
            icuReferenceDate(GetParam(), static_cast<std::int32_t>(c.year),
                             static_cast<std::int32_t>(c.month), static_cast<std::int32_t>(c.day));
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(date, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, CalendarInZoneTest,
                         testing::Values("America/Sao_Paulo", "Asia/Tokyo", "UTC"));

// Seconds since 1970 of a time of day in UTC.
double utcSeconds(int year, int month, int day, int hour) {
    // timegm reads the fields as UTC, unlike mktime, which would apply the host zone.
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    return static_cast<double>(timegm(&fields));
}

// Havana changes its clocks at midnight, so both days give 05:00 UTC: the later midnight at UTC-5,
// and the skipped one counted at the offset before the jump.
TEST(CalendarTest, ADayWithTwoMidnightsOrNoneStartsAtTheLaterOrTheFirstInstant) {
    const TimeZoneOverride zone{std::string("America/Havana")};
    const Calendar calendar(Calendar::Identifier::gregorian);
    // Clocks went back from 01:00 daylight time to midnight: 00:00 standard time (UTC-5).
    EXPECT_EQ(calendar.dateFromComponents({2023, 11, 5})->timeIntervalSince1970(),
              utcSeconds(2023, 11, 5, 5));
    // Clocks jumped from midnight to 01:00 daylight time (UTC-4).
    EXPECT_EQ(calendar.dateFromComponents({2023, 3, 12})->timeIntervalSince1970(),
              utcSeconds(2023, 3, 12, 5));
}

TEST(CalendarTest, TheReferenceDateIsTheStartOf2001InUtc) {
    const TimeZoneOverride zone{std::string("UTC")};
    const auto date = Calendar(Calendar::Identifier::gregorian).dateFromComponents({2001, 1, 1});
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(date->timeIntervalSinceReferenceDate(), 0.0);
    // 978307200 seconds are the 11323 days from 1970 to 2001, eight of whose years are leap years,
    // times 86400.
    EXPECT_EQ(date->timeIntervalSince1970(), 978307200.0);
}

TEST(CalendarTest, WithoutAZoneOfItsOwnUsesTheHostZoneAtEachUse) {
    // Not const, since the test changes the host zone partway through.
    TimeZoneOverride zone{std::string("Asia/Tokyo")};
    const Calendar floating(Calendar::Identifier::gregorian);
    Calendar fixed(Calendar::Identifier::gregorian);
    // fixed takes Tokyo now and keeps it; floating asks for the host zone at each use, so after
    // the change only floating moves to Sao Paulo.
    fixed.setTimeZone(TimeZone::current());

    zone.change(std::string("America/Sao_Paulo"));
    EXPECT_EQ(floating.timeZone().identifier(), "America/Sao_Paulo");
    EXPECT_EQ(floating.dateFromComponents({2024, 5, 7}),
              icuReferenceDate("America/Sao_Paulo", 2024, 5, 7));
    EXPECT_EQ(fixed.timeZone().identifier(), "Asia/Tokyo");
    EXPECT_EQ(fixed.dateFromComponents({2024, 5, 7}), icuReferenceDate("Asia/Tokyo", 2024, 5, 7));
}

}  // namespace
