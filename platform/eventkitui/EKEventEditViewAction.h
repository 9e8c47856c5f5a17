#pragma once

#include <cstdint>

// How the user ended the event editor; the editor may report other values too.
enum class EKEventEditViewAction : std::int64_t {
    cancelled = 0,
    saved = 1,
    deleted = 2,
};
