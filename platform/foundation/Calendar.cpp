#include "platform/foundation/Calendar.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include "platform/foundation/CivilDays.h"

namespace {

constexpr double millisPerDay = 86400000.0;
// ICU's calendar covers Julian days -0x7F000000 to +0x7F000000; its lenient arithmetic clamps
// or wraps around beyond that instead of failing.
constexpr double julianDayOf1970 = 2440588.0;
constexpr double earliestMillis = (-0x7F000000 - julianDayOf1970) * millisPerDay;
constexpr double latestMillis = (0x7F000000 - julianDayOf1970) * millisPerDay;

bool fitsField(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

// Building an ICU calendar loads locale data; each thread keeps one and resets it per use.
icu::Calendar& reusableGregorianCalendar() {
    thread_local const std::unique_ptr<icu::GregorianCalendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(),
                                                             icu::Locale::getRoot(), status);
        if (U_FAILURE(status)) {
            std::fprintf(stderr, "Gregorian calendar unavailable: %s\n", u_errorName(status));
            std::abort();
        }
        return made;
    }();
    return *calendar;
}

}  // namespace

TimeZone Calendar::timeZone() const { return timeZone_ ? *timeZone_ : TimeZone::current(); }

std::optional<Date> Calendar::dateFromComponents(const DateComponents& components) const {
    // ICU's own defaults for unset fields: 1970, January, the 1st.
    const std::int64_t year = components.year.value_or(1970);
    const std::int64_t monthIndex = components.month.value_or(1) - 1;  // ICU counts from 0
    const std::int64_t day = components.day.value_or(1);
    if (!fitsField(year) || !fitsField(monthIndex) || !fitsField(day)) {
        return std::nullopt;
    }

    icu::Calendar& calendar = reusableGregorianCalendar();
    // A zone never changes, so the one this thread's calendar holds is not set again; a zone
    // file read anew is another zone, even under the same name.
    const TimeZone zone = timeZone();
    thread_local std::shared_ptr<const icu::TimeZone> zoneHeld;
    if (zone.zone_ != zoneHeld) {
        calendar.setTimeZone(*zone.zone_);
        zoneHeld = zone.zone_;
    }
    calendar.clear();
    if (components.year) {
        calendar.set(UCAL_YEAR, static_cast<std::int32_t>(year));
    }
    if (components.month) {
        calendar.set(UCAL_MONTH, static_cast<std::int32_t>(monthIndex));
    }
    if (components.day) {
        calendar.set(UCAL_DATE, static_cast<std::int32_t>(day));
    }
    UErrorCode status = U_ZERO_ERROR;
    const double millis = calendar.getTime(status);
    if (U_FAILURE(status) || !(millis >= earliestMillis && millis <= latestMillis)) {
        return std::nullopt;
    }

    // ICU's 32-bit day arithmetic overflows silently on huge fields. Its answer must agree with
    // an independent 64-bit day count, give or take the Julian calendar's drift before 1582
    // (about a day per century) and the zone's offset.
    const std::int64_t extendedYear = year + floorDivide(monthIndex, 12);
    const std::int64_t month = monthIndex - floorDivide(monthIndex, 12) * 12 + 1;
    const std::int64_t expectedDay = daysFromCivil(extendedYear, month, 1) + day - 1;
    const std::int64_t tolerance = std::abs(extendedYear) / 80 + 5;
    const auto actualDay = static_cast<std::int64_t>(std::floor(millis / millisPerDay));
    if (std::abs(actualDay - expectedDay) > tolerance) {
        return std::nullopt;
    }
    return Date(millis / 1000.0 - Date::referenceDateSince1970);
}
