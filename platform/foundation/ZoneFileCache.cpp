#include "platform/foundation/ZoneFileCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <unicode/timezone.h>

#include "platform/foundation/ZoneFileTimeZone.h"

namespace {

// Zone files are a few kilobytes; anything far larger is no zone file.
constexpr std::size_t largestZoneFile = 1 << 20;

// The bytes of a regular file and its state as read; nothing for anything else (a FIFO would
// wait for a writer) or a failed read.
std::optional<std::string> contentsOf(const std::string& path, struct stat& file) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    if (fstat(descriptor, &file) == 0 && S_ISREG(file.st_mode)) {
        // Files of /proc give no size: read to the end, or one chunk past the limit.
        std::string read;
        std::array<char, 8192> chunk;
        ssize_t got = 0;
        while (read.size() <= largestZoneFile &&
               ((got = ::read(descriptor, chunk.data(), chunk.size())) > 0 ||
                (got < 0 && errno == EINTR))) {
            read.append(chunk.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
        }
        if (got >= 0 && read.size() <= largestZoneFile) {
            bytes = std::move(read);
        }
    }
    close(descriptor);
    return bytes;
}

}  // namespace

bool ZoneFileCache::FileState::operator==(const FileState& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

ZoneFileCache::FileState ZoneFileCache::stateOf(const struct stat& file) {
    return {file.st_dev, file.st_ino, file.st_size, file.st_mtim};
}

std::shared_ptr<const icu::TimeZone> ZoneFileCache::zoneAt(
    const std::string& path, const std::optional<std::string>& identifier) {
    struct stat file {};
    if (stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
        return nullptr;
    }
    {
        const std::lock_guard lock(mutex_);
        for (const auto& entry : entries_) {
            if (entry && entry->file == stateOf(file) && entry->path == path &&
                entry->identifier == identifier) {
                return entry->zone;
            }
        }
    }
    // Read without the lock, so that a slow file holds up no other reader. A file that is no
    // zone is kept too: it is not read again until it changes.
    const auto bytes = contentsOf(path, file);
    if (!bytes) {
        return nullptr;
    }
    std::shared_ptr<const icu::TimeZone> zone = ZoneFileTimeZone::fromBytes(*bytes, identifier);
    const std::lock_guard lock(mutex_);
    entries_[nextReplaced_] = Entry{path, identifier, stateOf(file), zone};
    nextReplaced_ = (nextReplaced_ + 1) % entries_.size();
    return zone;
}
