#pragma once

#include <optional>
#include <string>
#include <string_view>

// Reads a call line's ID without building the line's value, so a line too large to parse into
// memory can still be answered under its ID.
class CallIdReader {
  public:
    // The top-level "call" field's string or integer as JSON text, when the text up to it and
    // the ID itself are well-formed JSON; nothing otherwise.
    static std::optional<std::string> read(std::string_view line);
};
