#pragma once

#include <cstdint>
#include <optional>

// Calendar fields naming a date; an unset field is left to the calendar. Values are not
// range-checked: the calendar decides what an out-of-range month or day means.
struct DateComponents {
    std::optional<std::int64_t> year;
    std::optional<std::int64_t> month;  // 1 is January
    std::optional<std::int64_t> day;
};
