/*
 * Each rule below, well formed or with a fault the C library still accepts, must give a zone from
 * fromRule whose reading matches the C library's at every hour checked. The cases cover changes
 * before and at midnight, daylight saving time spanning the new year, equal offsets, and faulty
 * parts of a change that are kept or dropped.
 */
#include "platform/foundation/PosixTimeZone.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/foundation/testing/TimeZoneOverride.h"
#include "platform/foundation/testing/ZoneReading.h"

namespace {

// Hour by hour through 2023 to 2025, against the C library under the same TZ.
TEST(PosixTimeZoneTest, ReadsEachRuleAsTheCLibraryReadsIt) {
    // The description appears through SCOPED_TRACE in any failure, and the rule text goes
    // unchanged to both fromRule and the C library.
    struct Case {
        const char* what;
        const char* rule;
    } const cases[] = {
        {"well formed", "CET-1CEST,M3.5.0,M10.5.0/3"},
        {"changes before midnight and at it", "<-02>2<-01>,M3.5.0/-1,M10.5.0/0"},
        {"daylight saving time in winter", "IST-1GMT0,M10.5.0,M3.5.0/1"},
        {"daylight saving time of the standard offset", "AAA-1BBB-1,M3.5.0,M10.5.0/3"},
        {"week 0, kept as read, at midnight", "CET-1CEST,M3.0.0,M10.5.0/3"},
        {"no weekday, kept as read, at midnight", "CET-1CEST,M3.5,M10.5.0/3"},
        {"a weekday past Saturday, kept as read", "CET-1CEST,M3.5.9,M10.5.0"},
        {"no weekday in the second change", "CET-1CEST,M3.5.0,M10.5/3"},
        {"nothing after the slash: at midnight", "CET-1CEST,M3.5.0,M10.5.0/"},
        {"a second change that cannot be read", "CET-1CEST,M3.5.0,x"},
        {"Julian day 0", "CET-1CEST,J0,M10.5.0"},
        {"a day of the year past 365", "CET-1CEST,400,M10.5.0"},
    };
    TimeZoneOverride tz{std::nullopt};
    // Unix seconds at the start of 2023 and of 2026 in UTC: 1096 days apart, so the loop checks
    // 26304 hours for each case.
    constexpr std::int64_t start2023 = 1672531200, end2025 = 1767225600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto zone = PosixTimeZone::fromRule(c.rule);
        // Every rule here starts with a name and an offset, so fromRule must give a zone; a null
        // ends the whole test.
        ASSERT_NE(zone, nullptr);
        tz.change(std::string(c.rule));
        // tzset makes the C library read TZ again, so its reading uses this case's rule and not
        // the previous one.
        tzset();
        for (std::int64_t instant = start2023; instant < end2025; instant += 3600) {
            if (zoneReading(*zone, instant) != cLibraryReading(instant)) {
                ADD_FAILURE() << "at " << instant << ": " << zoneReading(*zone, instant)
                              << ", the C library " << cLibraryReading(instant);
                // Stopping at the first mismatch reports one instant for a faulty rule; the
                // remaining cases still run.
                break;
            }
        }
    }
}

}  // namespace
