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
    // The host's zone as it is now: the TZ variable when set, else the system's setting. Read
    // anew on every call, so a change shows at the next one.
    static TimeZone current();

    // The zone's identifier, such as "Europe/Berlin"; "Etc/Unknown" for a name the zone data
    // does not know.
    std::string identifier() const;

  private:
    friend class Calendar;
    explicit TimeZone(std::shared_ptr<const icu::TimeZone> zone) : zone_(std::move(zone)) {}

    std::shared_ptr<const icu::TimeZone> zone_;
};
