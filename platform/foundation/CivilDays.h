#pragma once

#include <cstdint>

// Day counts of the proleptic Gregorian calendar in 64 bits, for dates far beyond what the C
// library's or ICU's 32-bit fields hold.

inline std::int64_t floorDivide(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t quotient = numerator / denominator;
    return quotient * denominator > numerator ? quotient - 1 : quotient;
}

// Days from 1970-01-01 to the given date; month 1 to 12, any day.
inline std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floorDivide(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The year in which the given day from 1970-01-01 lies.
inline std::int64_t yearOfDay(std::int64_t days) {
    days += 719468;
    const std::int64_t era = floorDivide(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 is March
    return yearOfEra + era * 400 + (shiftedMonth >= 10 ? 1 : 0);
}

// Seconds from 1970-01-01 00:00 to a wall time given as ICU's calendar fields: era 0 counts its
// years backwards, months run from 0.
inline std::int64_t secondsOfFields(int era, std::int64_t year, std::int64_t month,
                                    std::int64_t day, std::int64_t millis) {
    const std::int64_t extendedYear = era == 0 ? 1 - year : year;
    return daysFromCivil(extendedYear, month + 1, day) * 86400 + floorDivide(millis, 1000);
}
