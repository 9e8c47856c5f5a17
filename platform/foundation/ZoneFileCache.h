#pragma once

#include <sys/stat.h>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

// Zone files read from their own bytes. A file is read again only when it changed (device,
// inode, size, modification time), so that asking for a zone read before costs one stat; the
// last few files are kept. Safe from several threads at once.
class ZoneFileCache {
  public:
    // The zone the file at the path holds, under the identifier (nothing: its closing rule's
    // text); nothing for a file that is missing, no regular file, cannot be read or is no sound
    // zone file.
    std::shared_ptr<const icu::TimeZone> zoneAt(const std::string& path,
                                                const std::optional<std::string>& identifier);

  private:
    struct FileState {
        dev_t device;
        ino_t inode;
        off_t size;
        struct timespec modified;
        bool operator==(const FileState& other) const;
    };
    struct Entry {
        std::string path;
        std::optional<std::string> identifier;
        FileState file;
        std::shared_ptr<const icu::TimeZone> zone;
    };

    static FileState stateOf(const struct stat& file);

    std::mutex mutex_;
    std::array<std::optional<Entry>, 4> entries_;
    std::size_t nextReplaced_ = 0;
};
