#include "platform/foundation/TimeZone.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {

// A zone file path names its zone by what follows the zone data folder.
std::string_view zoneNameInPath(std::string_view path) {
    constexpr std::string_view folder = "zoneinfo/";
    const auto at = path.rfind(folder);
    return at == std::string_view::npos ? path : path.substr(at + folder.size());
}

// Read without ICU's own host detection, which caches the system zone in unguarded state and
// so may not be called from several threads at once.
std::string hostZoneIdentifier() {
    if (const char* variable = std::getenv("TZ")) {
        std::string_view value = variable;
        if (value.starts_with(':')) {
            value.remove_prefix(1);
        }
        // An empty TZ means UTC to the C library as well.
        return value.empty() ? "UTC" : std::string(zoneNameInPath(value));
    }
    std::error_code error;
    const auto target = std::filesystem::read_symlink("/etc/localtime", error);
    if (error) {
        return "UTC";  // no zone configured: the C library falls back to UTC too
    }
    return std::string(zoneNameInPath(target.native()));
}

}  // namespace

TimeZone TimeZone::current() {
    const auto identifier = icu::UnicodeString::fromUTF8(hostZoneIdentifier());
    return TimeZone(
        std::shared_ptr<const icu::TimeZone>(icu::TimeZone::createTimeZone(identifier)));
}

std::string TimeZone::identifier() const {
    icu::UnicodeString identifier;
    zone_->getID(identifier);
    std::string utf8;
    identifier.toUTF8String(utf8);
    return utf8;
}
