#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Test helper: sets or clears the TZ variable for its lifetime and restores the old value.
// Main thread only, while no other thread reads the environment.
class TimeZoneOverride {
  public:
    explicit TimeZoneOverride(const std::optional<std::string>& value) {
        if (const char* old = std::getenv("TZ")) {
            previous_ = old;
        }
        apply(value);
    }
    ~TimeZoneOverride() { apply(previous_); }
    TimeZoneOverride(const TimeZoneOverride&) = delete;
    TimeZoneOverride& operator=(const TimeZoneOverride&) = delete;

    void change(const std::optional<std::string>& value) { apply(value); }

  private:
    static void apply(const std::optional<std::string>& value) {
        if (value) {
            setenv("TZ", value->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
    }

    std::optional<std::string> previous_;
};
