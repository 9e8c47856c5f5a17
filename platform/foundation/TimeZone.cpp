#include "platform/foundation/TimeZone.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <string_view>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/foundation/PosixTimeZone.h"
#include "platform/foundation/ZoneFileMatcher.h"

namespace {

constexpr std::string_view zoneFolder = "/usr/share/zoneinfo";

std::unique_ptr<icu::TimeZone> zoneNamed(std::string_view identifier) {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(identifier.data(), identifier.size()))));
}

// The zone a zone file holds: the one its path or its link names, else the one whose file has
// the same bytes. Nothing for a missing file or one that matches no zone.
std::shared_ptr<const icu::TimeZone> zoneInFile(const std::string& path) {
    struct stat file {};
    if (stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
        return nullptr;
    }
    if (auto zone = ZoneFileMatcher::zoneNamedBy(path)) {
        return zone;
    }
    // readlink alone: the library's read_symlink costs a further system call.
    std::array<char, PATH_MAX> target{};
    const auto length = readlink(path.c_str(), target.data(), target.size());
    if (length > 0 && static_cast<std::size_t>(length) < target.size()) {
        if (auto zone = ZoneFileMatcher::zoneNamedBy(
                std::string_view(target.data(), static_cast<std::size_t>(length)))) {
            return zone;
        }
    }
    static ZoneFileMatcher matcher{std::string(zoneFolder)};
    return matcher.zoneOf(path, file);
}

// Read the way the C library reads it, without ICU's own host detection, which caches the
// system zone in unguarded state and so may not be called from several threads at once.
std::shared_ptr<const icu::TimeZone> hostZone(const std::string& systemSetting) {
    const char* variable = std::getenv("TZ");
    if (!variable) {
        auto zone = zoneInFile(systemSetting);
        return zone ? zone : zoneNamed("UTC");
    }
    std::string_view value = variable;
    if (value.starts_with(':')) {
        value.remove_prefix(1);
    }
    if (value.empty()) {
        return zoneNamed("UTC");
    }
    // A zone file first, relative to the zone data unless the path is absolute, then a rule.
    const std::string path = value.starts_with('/')
                                 ? std::string(value)
                                 : std::string(zoneFolder) + "/" + std::string(value);
    if (auto zone = zoneInFile(path)) {
        return zone;
    }
    if (auto zone = PosixTimeZone::fromRule(std::string(value))) {
        return zone;
    }
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::getUnknown().clone());
}

}  // namespace

TimeZone TimeZone::current() { return current("/etc/localtime"); }

TimeZone TimeZone::current(const std::string& systemSetting) {
    return TimeZone(hostZone(systemSetting));
}

std::string TimeZone::identifier() const {
    icu::UnicodeString identifier;
    zone_->getID(identifier);
    std::string utf8;
    identifier.toUTF8String(utf8);
    return utf8;
}
