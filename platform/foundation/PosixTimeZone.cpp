#include "platform/foundation/PosixTimeZone.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/CivilDays.h"

// The reading and the arithmetic follow the C library's own, quirks included (hours of an
// offset held to 24, minutes and seconds to 59; years up to 1970 computed from 1970's start), so
// that what it makes of a text is what this zone makes of it.

namespace {

constexpr std::int64_t secondsPerDay = 86400;
using Change = PosixTimeZone::Change;

// Letters, at least three, or any run of letters, digits and signs in angle brackets.
bool readName(const char*& text) {
    const char* end = text;
    while (std::isalpha(static_cast<unsigned char>(*end))) {
        ++end;
    }
    if (end - text >= 3) {
        text = end;
        return true;
    }
    if (*text != '<') {
        return false;
    }
    const char* start = text + 1;
    end = start;
    while (std::isalnum(static_cast<unsigned char>(*end)) || *end == '+' || *end == '-') {
        ++end;
    }
    if (*end != '>' || end - start < 3) {
        return false;
    }
    text = end + 1;
    return true;
}

std::int64_t clampedSeconds(unsigned hours, unsigned minutes, unsigned seconds) {
    return std::min(seconds, 59U) + std::min(minutes, 59U) * 60 + std::min(hours, 24U) * 3600;
}

// An offset west of UTC; the standard one must be there, the daylight one defaults to an hour
// ahead of standard time.
bool readOffset(const char*& text, bool standard, std::int64_t& eastOfUtc,
                std::int64_t standardEastOfUtc) {
    if (standard && *text != '+' && *text != '-' &&
        !std::isdigit(static_cast<unsigned char>(*text))) {
        return false;
    }
    std::int64_t sign = -1;
    if (*text == '+' || *text == '-') {
        sign = *text++ == '-' ? 1 : -1;
    }
    unsigned short hours = 0, minutes = 0, seconds = 0;
    int consumed = 0;
    if (std::sscanf(text, "%hu%n:%hu%n:%hu%n", &hours, &consumed, &minutes, &consumed, &seconds,
                    &consumed) > 0) {
        eastOfUtc = sign * clampedSeconds(hours, minutes, seconds);
    } else if (standard) {
        return false;
    } else {
        eastOfUtc = standardEastOfUtc + 3600;
    }
    text += consumed;
    return true;
}

// "Jn", "n" or "Mm.w.d", then an optional "/time"; nothing gives the C library's default rule.
bool readChange(const char*& text, Change& change, bool toDaylight) {
    text += *text == ',' ? 1 : 0;
    if (*text == 'J' || std::isdigit(static_cast<unsigned char>(*text))) {
        change.kind = *text == 'J' ? Change::Kind::julianDay : Change::Kind::dayOfYear;
        if (change.kind == Change::Kind::julianDay &&
            !std::isdigit(static_cast<unsigned char>(*++text))) {
            return false;
        }
        char* end = nullptr;
        const unsigned long day = std::strtoul(text, &end, 10);
        if (end == text || day > 365 || (change.kind == Change::Kind::julianDay && day == 0)) {
            return false;
        }
        change.day = static_cast<int>(day);
        text = end;
    } else if (*text == 'M') {
        // What was read before a fault stays, as the C library keeps it, at midnight; only a
        // month outside the year, which would have it read beyond its tables, is dropped.
        unsigned short month = 0, week = 0, day = 0;
        int consumed = 0;
        const int read = std::sscanf(text, "M%hu.%hu.%hu%n", &month, &week, &day, &consumed);
        if (month >= 1 && month <= 12) {
            change = {Change::Kind::monthWeekDay, day, week, month, 0, change.offset};
        }
        if (read != 3 || month < 1 || month > 12 || week < 1 || week > 5 || day > 6) {
            return false;
        }
        text += consumed;
    } else if (*text == '\0') {
        // Second Sunday in March, first Sunday in November.
        change = {Change::Kind::monthWeekDay, 0, toDaylight ? 2 : 1,
                  toDaylight ? 3 : 11,        0, change.offset};
    } else {
        return false;
    }
    if (*text != '\0' && *text != '/' && *text != ',') {
        return false;
    }
    if (*text != '/') {
        change.secondsIntoDay = 2 * 3600;
    } else {
        ++text;
        if (*text == '\0') {
            return false;
        }
        const bool negative = *text == '-';
        text += negative ? 1 : 0;
        unsigned short hours = 2, minutes = 0, seconds = 0;
        int consumed = 0;
        std::sscanf(text, "%hu%n:%hu%n:%hu%n", &hours, &consumed, &minutes, &consumed, &seconds,
                    &consumed);
        text += consumed;
        change.secondsIntoDay = (negative ? -1 : 1) * (hours * 3600 + minutes * 60 + seconds);
    }
    return true;
}

bool isLeap(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

constexpr int daysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// The instant of the change in the given year, in seconds since 1970.
std::int64_t changeInstant(const Change& change, std::int64_t year) {
    std::int64_t day = 0;
    if (year > 1970) {
        day = (year - 1970) * 365 + ((year - 1) / 4 - 1970 / 4) - ((year - 1) / 100 - 1970 / 100) +
              ((year - 1) / 400 - 1970 / 400);
    }
    const int leap = isLeap(year) ? 1 : 0;
    switch (change.kind) {
        case Change::Kind::julianDay:
            day += change.day - 1 + (change.day >= 60 && leap ? 1 : 0);
            break;
        case Change::Kind::dayOfYear:
            day += change.day;
            break;
        case Change::Kind::monthWeekDay: {
            day += daysBeforeMonth[leap][change.month - 1];
            // Zeller's congruence: the weekday of the month's first day.
            const std::int64_t shiftedMonth = (change.month + 9) % 12 + 1;
            const std::int64_t marchBasedYear = change.month <= 2 ? year - 1 : year;
            const std::int64_t century = marchBasedYear / 100, yearOfCentury = marchBasedYear % 100;
            std::int64_t firstWeekday = ((26 * shiftedMonth - 2) / 10 + 1 + yearOfCentury +
                                         yearOfCentury / 4 + century / 4 - 2 * century) %
                                        7;
            firstWeekday += firstWeekday < 0 ? 7 : 0;
            std::int64_t dayOfMonth = change.day - firstWeekday;
            dayOfMonth += dayOfMonth < 0 ? 7 : 0;
            const int monthLength =
                daysBeforeMonth[leap][change.month] - daysBeforeMonth[leap][change.month - 1];
            for (int week = 1; week < change.week && dayOfMonth + 7 < monthLength; ++week) {
                dayOfMonth += 7;
            }
            day += dayOfMonth;
            break;
        }
    }
    return day * secondsPerDay - change.offset + change.secondsIntoDay;
}

}  // namespace

std::int64_t secondsOf(UDate date) {
    // Held to some thirty million years either side, far beyond any calendar date, so that the
    // seconds fit.
    constexpr double farthest = 1e15;
    return static_cast<std::int64_t>(
        std::floor(std::isnan(date) ? 0.0 : std::clamp(date / 1000.0, -farthest, farthest)));
}

UOBJECT_DEFINE_RTTI_IMPLEMENTATION(PosixTimeZone)

std::unique_ptr<PosixTimeZone> PosixTimeZone::fromRule(const std::string& rule) {
    std::unique_ptr<PosixTimeZone> zone(new PosixTimeZone(rule));
    const char* text = rule.c_str();
    Change& toDaylight = zone->toDaylight_;
    Change& toStandard = zone->toStandard_;
    if (!readName(text) || !readOffset(text, true, toDaylight.offset, 0)) {
        return nullptr;
    }
    if (*text == '\0') {
        toStandard.offset = toDaylight.offset;  // no daylight saving time
        return zone;
    }
    // A daylight name without rules has the C library look for a "posixrules" zone file first
    // and take its changes; the default rule below is what it falls back to, and agrees with
    // that file (America/New_York) from 2007 to 2037.
    if (readName(text)) {
        readOffset(text, false, toStandard.offset, toDaylight.offset);
    }
    if (readChange(text, toDaylight, true)) {
        readChange(text, toStandard, false);
    }
    return zone;
}

bool PosixTimeZone::isDaylightAt(std::int64_t utcSeconds) const {
    const std::int64_t year = yearOfDay(floorDivide(utcSeconds, secondsPerDay));
    const std::int64_t daylightStarts = changeInstant(toDaylight_, year);
    const std::int64_t daylightEnds = changeInstant(toStandard_, year);
    // Daylight saving time that spans the new year (southern hemisphere) starts after it ends.
    return daylightStarts > daylightEnds
               ? utcSeconds < daylightEnds || utcSeconds >= daylightStarts
               : utcSeconds >= daylightStarts && utcSeconds < daylightEnds;
}

std::int64_t PosixTimeZone::offsetAt(std::int64_t utcSeconds) const {
    return isDaylightAt(utcSeconds) ? toStandard_.offset : toDaylight_.offset;
}

std::int64_t PosixTimeZone::nextChangeAfter(std::int64_t utcSeconds) const {
    // Each instant is judged by its own year's two changes, so the start of the next year may
    // change it too.
    const std::int64_t year = yearOfDay(floorDivide(utcSeconds, secondsPerDay));
    std::int64_t next = daysFromCivil(year + 1, 1, 1) * secondsPerDay;
    for (const Change* change : {&toDaylight_, &toStandard_}) {
        const std::int64_t instant = changeInstant(*change, year);
        if (instant > utcSeconds && instant < next) {
            next = instant;
        }
    }
    return next;
}

std::int64_t PosixTimeZone::standardOffset() const { return toDaylight_.offset; }

int32_t PosixTimeZone::getOffset(uint8_t era, int32_t year, int32_t month, int32_t day,
                                 uint8_t /*dayOfWeek*/, int32_t millis, UErrorCode& status) const {
    if (U_FAILURE(status)) {
        return 0;
    }
    const std::int64_t localStandardSeconds = secondsOfFields(era, year, month, day, millis);
    return static_cast<int32_t>(offsetAt(localStandardSeconds - toDaylight_.offset) * 1000);
}

int32_t PosixTimeZone::getOffset(uint8_t era, int32_t year, int32_t month, int32_t day,
                                 uint8_t dayOfWeek, int32_t millis, int32_t /*monthLength*/,
                                 UErrorCode& status) const {
    return getOffset(era, year, month, day, dayOfWeek, millis, status);
}

void PosixTimeZone::getOffset(UDate date, UBool local, int32_t& rawOffset, int32_t& dstOffset,
                              UErrorCode& status) const {
    if (U_FAILURE(status)) {
        return;
    }
    const std::int64_t seconds = secondsOf(date);
    std::int64_t offset = offsetAt(seconds);
    if (local) {
        const std::int64_t asStandard = seconds - toDaylight_.offset;
        const std::int64_t asDaylight = seconds - toStandard_.offset;
        const bool standardFits = offsetAt(asStandard) == toDaylight_.offset;
        const bool daylightFits = offsetAt(asDaylight) == toStandard_.offset;
        const std::int64_t instant = standardFits != daylightFits
                                         ? (standardFits ? asStandard : asDaylight)
                                         : std::max(asStandard, asDaylight);
        offset = seconds - instant;
    }
    rawOffset = static_cast<int32_t>(toDaylight_.offset * 1000);
    dstOffset = static_cast<int32_t>((offset - toDaylight_.offset) * 1000);
}

void PosixTimeZone::setRawOffset(int32_t offsetMillis) {
    const std::int64_t shift = offsetMillis / 1000 - toDaylight_.offset;
    toDaylight_.offset += shift;
    toStandard_.offset += shift;
}

int32_t PosixTimeZone::getRawOffset() const {
    return static_cast<int32_t>(toDaylight_.offset * 1000);
}

UBool PosixTimeZone::useDaylightTime() const { return toDaylight_.offset != toStandard_.offset; }

UBool PosixTimeZone::inDaylightTime(UDate date, UErrorCode& status) const {
    if (U_FAILURE(status)) {
        return false;
    }
    return isDaylightAt(secondsOf(date));
}
