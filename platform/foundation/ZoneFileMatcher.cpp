#include "platform/foundation/ZoneFileMatcher.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/foundation/PosixTimeZone.h"

namespace {

// Zone files are a few kilobytes; anything far larger is no zone file.
constexpr off_t largestZoneFile = 1 << 20;

std::optional<std::string> contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        return std::nullopt;
    }
    return bytes;
}

// A zone file from version 2 on ends with a line holding the rule for times after its last
// listed change.
std::string ruleAtEndOf(std::string_view zoneFile) {
    if (!zoneFile.starts_with("TZif") || zoneFile.size() < 6 || zoneFile[4] < '2' ||
        !zoneFile.ends_with('\n')) {
        return {};
    }
    zoneFile.remove_suffix(1);
    const auto start = zoneFile.rfind('\n');
    return start == std::string_view::npos ? std::string()
                                           : std::string(zoneFile.substr(start + 1));
}

}  // namespace

std::shared_ptr<const icu::TimeZone> ZoneFileMatcher::zoneNamedBy(std::string_view path) {
    constexpr std::string_view folder = "zoneinfo/";
    const auto at = path.rfind(folder);
    if (at == std::string_view::npos) {
        return nullptr;
    }
    std::string_view name = path.substr(at + folder.size());
    for (const std::string_view variant : {"posix/", "right/"}) {
        if (name.starts_with(variant)) {
            name.remove_prefix(variant.size());
        }
    }
    // ICU's zone data do not change while the process runs, so the zone last looked up is kept:
    // a lookup costs more than the system calls that read the setting.
    static std::mutex mutex;
    static std::string lastName;
    static std::shared_ptr<const icu::TimeZone> lastZone;
    {
        const std::lock_guard lock(mutex);
        if (lastZone && name == lastName) {
            return lastZone;
        }
    }
    const auto identifier =
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), name.size()));
    std::shared_ptr<const icu::TimeZone> zone(icu::TimeZone::createTimeZone(identifier));
    icu::UnicodeString found;
    // An unknown name gives "Etc/Unknown", and "GMT+5" a custom zone with an ID of its own.
    if (zone->getID(found) != identifier) {
        return nullptr;
    }
    const std::lock_guard lock(mutex);
    lastName = name;
    lastZone = zone;
    return zone;
}

bool ZoneFileMatcher::FileState::operator==(const FileState& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

std::shared_ptr<const icu::TimeZone> ZoneFileMatcher::zoneOf(const std::string& path,
                                                             const struct stat& file) {
    const FileState state{file.st_dev, file.st_ino, file.st_size, file.st_mtim};
    const std::lock_guard lock(mutex_);
    if (matchedFile_ != state) {
        matchedZone_ = search(path, file.st_size);
        matchedFile_ = state;
    }
    return matchedZone_;
}

std::shared_ptr<const icu::TimeZone> ZoneFileMatcher::search(const std::string& path,
                                                             off_t size) const {
    if (size > largestZoneFile) {
        return nullptr;
    }
    const auto wanted = contentsOf(path);
    if (!wanted || static_cast<off_t>(wanted->size()) != size) {
        return nullptr;
    }
    std::error_code error;
    std::filesystem::recursive_directory_iterator entry(
        zoneFolder_, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && entry != std::filesystem::recursive_directory_iterator();
         entry.increment(error)) {
        std::error_code ignored;
        if (!entry->is_regular_file(ignored) ||
            entry->file_size(ignored) != static_cast<std::uintmax_t>(size)) {
            continue;
        }
        if (contentsOf(entry->path()) != wanted) {
            continue;
        }
        if (auto zone = zoneNamedBy(entry->path().native())) {
            return zone;
        }
    }
    return PosixTimeZone::fromRule(ruleAtEndOf(*wanted));
}
