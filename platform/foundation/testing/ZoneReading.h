#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <ostream>

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include "platform/foundation/CivilDays.h"

// Test helpers: what the C library, under the TZ now set, and an ICU zone make of an instant in
// seconds since 1970.

// An instant's offset from UTC as its wall time shows it (leap seconds included), and whether
// it is daylight saving time.
struct Reading {
    std::int64_t offset;
    bool daylight;
    bool operator==(const Reading&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Reading& reading) {
    return out << reading.offset << (reading.daylight ? " daylight" : " standard");
}

// What the C library makes of an instant under the TZ now set.
inline Reading cLibraryReading(std::int64_t instant) {
    const auto time = static_cast<std::time_t>(instant);
    std::tm fields{};
    localtime_r(&time, &fields);
    // The C library names an inserted leap second :60; a zone that counts none calls it :59.
    const std::int64_t wall =
        daysFromCivil(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday) * 86400 +
        fields.tm_hour * 3600 + fields.tm_min * 60 + std::min(fields.tm_sec, 59);
    return {wall - instant, fields.tm_isdst > 0};
}

inline Reading zoneReading(const icu::TimeZone& zone, std::int64_t instant) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t rawOffset = 0, dstOffset = 0;
    zone.getOffset(static_cast<double>(instant) * 1000.0, false, rawOffset, dstOffset, status);
    const bool daylight = zone.inDaylightTime(static_cast<double>(instant) * 1000.0, status);
    EXPECT_TRUE(U_SUCCESS(status));
    return {(rawOffset + dstOffset) / 1000, daylight};
}
