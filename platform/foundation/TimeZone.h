#pragma once

#include <memory>
#include <string>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

// A geopolitical time zone. Copies share one immutable zone.
class TimeZone {
  public:
    // The host's zone as it is now, the one the C library uses: the TZ variable when set (a zone
    // name, a zone file's path or a POSIX rule such as "CET-1CEST,M3.5.0,M10.5.0/3"), else the
    // zone file /etc/localtime, a link or a copy. Read anew on every call, so a change shows at
    // the next one; UTC when nothing is set.
    static TimeZone current();
    // The same with another file in place of /etc/localtime, for tests.
    static TimeZone current(const std::string& systemSetting);

    // The zone's identifier, such as "Europe/Berlin", or the rule's text; "Etc/Unknown" for a
    // name the zone data does not know.
    std::string identifier() const;

  private:
    friend class Calendar;
    explicit TimeZone(std::shared_ptr<const icu::TimeZone> zone) : zone_(std::move(zone)) {}

    std::shared_ptr<const icu::TimeZone> zone_;
};
