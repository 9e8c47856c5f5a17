#pragma once

#include <ctime>
#include <ostream>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/TimeZone.h"

// Test helpers: the start of a day as the C library's mktime gives it under the TZ now set,
// and as a Gregorian calendar in a zone gives it, in seconds since 1970.
struct Day {
    int year, month, day;
};

inline std::ostream& operator<<(std::ostream& out, const Day& day) {
    return out << day.year << "-" << day.month << "-" << day.day;
}

// With the daylight flag unknown (-1) the C library finds it; 0 or 1 read the day's midnight as
// standard or daylight time.
inline double cLibraryStartOfDay(Day day, int daylight = -1) {
    tzset();
    std::tm fields{};
    fields.tm_year = day.year - 1900;
    fields.tm_mon = day.month - 1;
    fields.tm_mday = day.day;
    fields.tm_isdst = daylight;
    return static_cast<double>(std::mktime(&fields));
}

inline double calendarStartOfDay(const TimeZone& zone, Day day) {
    Calendar calendar(Calendar::Identifier::gregorian);
    calendar.setTimeZone(zone);
    const auto date = calendar.dateFromComponents({day.year, day.month, day.day});
    return date ? date->timeIntervalSince1970() : -1.0;
}
