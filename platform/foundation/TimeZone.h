#pragma once

#include <memory>
#include <optional>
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
    // zone file /etc/localtime, a link or a copy; a zone file's rules are read from its bytes,
    // under TZDIR when set. Read anew on every call, so a change shows at the next one; UTC when
    // nothing is set.
    static TimeZone current();
    // The same with another file in place of /etc/localtime, for tests.
    static TimeZone current(const std::string& systemSetting);

    // TZ's value when it names neither a zone file nor a rule, so that the current zone is UTC
    // although TZ asks for another.
    static std::optional<std::string> unreadSetting();

    // The zone's identifier: the name of the zone file in the zone data (by its path or its
    // link's target), else its closing rule's text, or the rule's text; "Etc/Unknown" for a
    // setting that names neither a zone nor a rule, and for a zone file of no name or rule.
    std::string identifier() const;

  private:
    friend class Calendar;
    explicit TimeZone(std::shared_ptr<const icu::TimeZone> zone) : zone_(std::move(zone)) {}

    std::shared_ptr<const icu::TimeZone> zone_;
};
