#pragma once

#include <optional>

#include "platform/foundation/Date.h"
#include "platform/foundation/DateComponents.h"
#include "platform/foundation/TimeZone.h"

// A calendar that turns date components into points in time. The Gregorian one follows ICU's
// rules: lenient fields (month 13 is January of the next year) and the Julian calendar before
// October 1582.
class Calendar {
  public:
    enum class Identifier { gregorian };

    explicit Calendar(Identifier identifier) : identifier_(identifier) {}

    Identifier identifier() const { return identifier_; }

    // The zone dates are computed in: the one set, else the host's current zone at each use.
    TimeZone timeZone() const;
    void setTimeZone(TimeZone zone) { timeZone_ = std::move(zone); }

    // Midnight of the day the components name (unset fields take the calendar's defaults): the
    // later one where clocks went back to midnight; where they jumped over it, midnight as the
    // time before the jump counts it (01:00, the day's first instant, after an hour's jump at
    // midnight); nothing when a value does not fit the calendar's fields or the day lies
    // outside the calendar's range.
    std::optional<Date> dateFromComponents(const DateComponents& components) const;

  private:
    Identifier identifier_;
    std::optional<TimeZone> timeZone_;
};
