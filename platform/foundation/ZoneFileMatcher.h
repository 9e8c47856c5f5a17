#pragma once

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

// Finds which zone of the zone data a zone file holds when its path does not say, as for a copy
// of a zone file, by comparing bytes; a file of no zone there is read by the rule at its end,
// which holds for times after its last listed change. The answer is kept for the file as it is
// (device, inode, size, modification time), so only a changed file has the zone data searched
// again.
class ZoneFileMatcher {
  public:
    explicit ZoneFileMatcher(std::string zoneFolder) : zoneFolder_(std::move(zoneFolder)) {}

    // The ICU zone a path in the zone data names by what follows "zoneinfo/", looked up without
    // a "posix/" or "right/" folder (ICU counts no leap seconds); nothing when ICU does not know
    // it under that name.
    static std::shared_ptr<const icu::TimeZone> zoneNamedBy(std::string_view path);

    // The zone the file holds; nothing for a file that is no zone file. Safe from several
    // threads at once.
    std::shared_ptr<const icu::TimeZone> zoneOf(const std::string& path, const struct stat& file);

  private:
    struct FileState {
        dev_t device;
        ino_t inode;
        off_t size;
        struct timespec modified;
        bool operator==(const FileState& other) const;
    };

    std::shared_ptr<const icu::TimeZone> search(const std::string& path, off_t size) const;

    const std::string zoneFolder_;
    std::mutex mutex_;
    std::optional<FileState> matchedFile_;
    std::shared_ptr<const icu::TimeZone> matchedZone_;
};
