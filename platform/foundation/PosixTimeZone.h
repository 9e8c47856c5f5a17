#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <unicode/timezone.h>

// An ICU date in whole seconds since 1970, held to far beyond any calendar date so that it fits.
std::int64_t secondsOf(UDate date);

// A zone given as a POSIX TZ rule such as "CET-1CEST,M3.5.0,M10.5.0/3", read and evaluated the
// way the C library does, so that its dates agree with mktime under the same TZ. ICU's
// SimpleTimeZone cannot hold every such rule: not the "n" form, which counts February 29 in leap
// years, nor change times outside 0 to 24 hours, which real rules use ("M3.5.0/-1").
class PosixTimeZone : public icu::TimeZone {
  public:
    // Nothing unless the text starts with a zone name and an offset, as the C library needs.
    static std::unique_ptr<PosixTimeZone> fromRule(const std::string& rule);

    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                      int32_t millis, UErrorCode& status) const override;
    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                      int32_t millis, int32_t monthLength, UErrorCode& status) const override;
    // A wall time that comes twice, or falls into a gap, gives the later instant, as ICU's own
    // zones do by default.
    void getOffset(UDate date, UBool local, int32_t& rawOffset, int32_t& dstOffset,
                   UErrorCode& status) const override;
    void setRawOffset(int32_t offsetMillis) override;
    int32_t getRawOffset() const override;
    UBool useDaylightTime() const override;
    UBool inDaylightTime(UDate date, UErrorCode& status) const override;
    PosixTimeZone* clone() const override { return new PosixTimeZone(*this); }

    // The rule at an instant in seconds since 1970: the offset east of UTC in seconds, whether
    // it is daylight saving time (also where both offsets are the same), and the first instant
    // after it at which either may change.
    std::int64_t offsetAt(std::int64_t utcSeconds) const;
    bool isDaylightAt(std::int64_t utcSeconds) const;
    std::int64_t nextChangeAfter(std::int64_t utcSeconds) const;
    std::int64_t standardOffset() const;

    static UClassID getStaticClassID();
    UClassID getDynamicClassID() const override;

    // One of the two yearly changes, as the C library keeps it.
    struct Change {
        enum class Kind { dayOfYear, julianDay, monthWeekDay } kind = Kind::dayOfYear;
        int day = 0, week = 0, month = 0;
        std::int64_t secondsIntoDay = 0;
        std::int64_t offset = 0;  // seconds east of UTC in effect before the change
    };

  private:
    explicit PosixTimeZone(const std::string& rule)
        : icu::TimeZone(icu::UnicodeString::fromUTF8(rule)) {}

    Change toDaylight_, toStandard_;
};
