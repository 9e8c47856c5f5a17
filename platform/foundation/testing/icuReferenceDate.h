#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include "platform/foundation/Date.h"

// Test helper: what a fresh ICU Gregorian calendar in `zone` answers for year, month (from 1)
// and day, with nothing else set. The expected value for dates well inside ICU's range.
inline std::optional<Date> icuReferenceDate(const std::string& zone, std::int32_t year,
                                            std::int32_t month, std::int32_t day) {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)), icu::Locale::getRoot(),
        status);
    calendar.clear();
    calendar.set(UCAL_YEAR, year);
    calendar.set(UCAL_MONTH, month - 1);
    calendar.set(UCAL_DATE, day);
    const double millis = calendar.getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return Date(millis / 1000.0 - Date::referenceDateSince1970);
}
