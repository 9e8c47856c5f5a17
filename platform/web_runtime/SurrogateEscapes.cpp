#include "platform/web_runtime/SurrogateEscapes.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// The code unit of the escape "\uXXXX" at `at`, if one stands there.
std::optional<std::uint16_t> escapedUnit(std::string_view text, std::size_t at) {
    // Six bytes are needed: the backslash, the u and four hex digits. A shorter tail or any other
    // escape gives nothing.
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return std::nullopt;
    }
    std::uint16_t unit = 0;
    for (const char c : text.substr(at + 2, 4)) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // The digits are read most significant first, so "d83d" gives 0xd83d. Four digits can
        // never exceed 0xffff.
        unit = static_cast<std::uint16_t>(unit * 16 + digit);
    }
    return unit;
}

bool isHigh(std::uint16_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool isLow(std::uint16_t unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

}  // namespace

void replaceLoneSurrogateEscapes(std::span<char> jsonText) {
    const std::string_view text(jsonText.data(), jsonText.size());
    std::size_t at = text.find('\\');
    while (at != std::string_view::npos) {
        const auto unit = escapedUnit(text, at);
        if (!unit) {
            // Another escape, "\\" among them, whose second character is no escape's start.
            at = text.find('\\', at + 2);
            continue;
        }
        std::size_t next = at + 6;
        if (isHigh(*unit)) {
            if (const auto low = escapedUnit(text, next); low && isLow(*low)) {
                at = text.find('\\', next + 6);
                continue;
            }
        }
        if (isHigh(*unit) || isLow(*unit)) {
            // This writes through the span that `text` views. Only digits at or behind the current
            // escape change.
            std::memcpy(jsonText.data() + at + 2, "fffd", 4);
        }
        // The search goes on from `next`, so a high escape followed by a non-low escape has that
        // escape examined in turn.
        at = text.find('\\', next);
    }
}
