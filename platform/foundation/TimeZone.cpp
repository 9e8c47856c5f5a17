#include "platform/foundation/TimeZone.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <string_view>

#include <unicode/simpletz.h>
#include <unicode/timezone.h>

#include "platform/foundation/PosixTimeZone.h"
#include "platform/foundation/ZoneFileCache.h"

namespace {

// The zone data's folder, as the C library finds it.
std::string zoneFolder() {
    const char* folder = std::getenv("TZDIR");
    return folder && *folder ? folder : "/usr/share/zoneinfo";
}

// The zone a path in the zone data names: what follows the folder or a "zoneinfo/", without a
// "posix/" or "right/" folder.
std::optional<std::string> zoneNameIn(std::string_view path, std::string_view folder) {
    std::string_view name;
    if (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/') {
        name = path.substr(folder.size() + 1);
    } else if (const auto at = path.rfind("zoneinfo/"); at != std::string_view::npos) {
        name = path.substr(at + std::string_view("zoneinfo/").size());
    } else {
        return std::nullopt;
    }
    for (const std::string_view variant : {"posix/", "right/"}) {
        if (name.starts_with(variant)) {
            name.remove_prefix(variant.size());
        }
    }
    return std::string(name);
}

// The identifier a zone file has by its path or, for a link, by its target; its bytes alone
// name no zone.
std::optional<std::string> identifierOf(const std::string& path, std::string_view folder) {
    if (auto name = zoneNameIn(path, folder)) {
        return name;
    }
    // readlink alone: the library's read_symlink costs a further system call.
    std::array<char, PATH_MAX> target{};
    const auto length = readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
        return std::nullopt;
    }
    return zoneNameIn(std::string_view(target.data(), static_cast<std::size_t>(length)), folder);
}

std::shared_ptr<const icu::TimeZone> zoneInFile(const std::string& path, std::string_view folder) {
    static ZoneFileCache files;
    return files.zoneAt(path, identifierOf(path, folder));
}

const std::shared_ptr<const icu::TimeZone>& utc() {
    static const std::shared_ptr<const icu::TimeZone> zone =
        std::make_shared<icu::SimpleTimeZone>(0, icu::UnicodeString(u"UTC"));
    return zone;
}

// UTC under the name ICU gives a zone it does not know, for a TZ that names neither a zone nor
// a rule.
const std::shared_ptr<const icu::TimeZone>& unknown() {
    static const std::shared_ptr<const icu::TimeZone> zone(icu::TimeZone::getUnknown().clone());
    return zone;
}

// Read the way the C library reads it, without ICU's own host detection, which caches the
// system zone in unguarded state and so may not be called from several threads at once.
std::shared_ptr<const icu::TimeZone> hostZone(const std::string& systemSetting) {
    const std::string folder = zoneFolder();
    const char* variable = std::getenv("TZ");
    if (!variable) {
        auto zone = zoneInFile(systemSetting, folder);
        return zone ? zone : utc();
    }
    std::string_view value = variable;
    if (value.starts_with(':')) {
        value.remove_prefix(1);
    }
    if (value.empty()) {
        return utc();
    }
    // A zone file first, relative to the zone data unless the path is absolute, then a rule.
    const std::string path =
        value.starts_with('/') ? std::string(value) : folder + "/" + std::string(value);
    if (auto zone = zoneInFile(path, folder)) {
        return zone;
    }
    if (auto zone = PosixTimeZone::fromRule(std::string(value))) {
        return zone;
    }
    return unknown();
}

}  // namespace

TimeZone TimeZone::current() { return current("/etc/localtime"); }

TimeZone TimeZone::current(const std::string& systemSetting) {
    return TimeZone(hostZone(systemSetting));
}

std::optional<std::string> TimeZone::unreadSetting() {
    const char* variable = std::getenv("TZ");
    if (!variable || current().zone_ != unknown()) {
        return std::nullopt;
    }
    return variable;
}

std::string TimeZone::identifier() const {
    icu::UnicodeString identifier;
    zone_->getID(identifier);
    std::string utf8;
    identifier.toUTF8String(utf8);
    return utf8;
}
