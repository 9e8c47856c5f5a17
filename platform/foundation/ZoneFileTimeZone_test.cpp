#include "platform/foundation/ZoneFileTimeZone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/testing/TimeZoneOverride.h"
#include "platform/foundation/testing/ZoneReading.h"

namespace {

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// Compares weekly from 1970 to 2037 and, where the reading changed within a week, one second
// before and at the change. The change is sought in the zone, the C library only asked to
// confirm it: its own readings cost more (it searches all zone names it has seen at each). The
// first difference ends the comparison.
void expectReadingsOfTheCLibrary(const icu::TimeZone& zone, const std::string& what) {
    constexpr std::int64_t week = 7 * 86400, latest = 2147483647;
    const auto differs = [&](std::int64_t instant, const Reading& expected) {
        const Reading actual = zoneReading(zone, instant);
        if (actual == expected) {
            return false;
        }
        ADD_FAILURE() << what << " at " << instant << ": " << actual << ", the C library "
                      << expected;
        return true;
    };
    Reading before = cLibraryReading(0);
    if (differs(0, before)) {
        return;
    }
    for (std::int64_t from = 0; from < latest; from = std::min(from + week, latest)) {
        const std::int64_t to = std::min(from + week, latest);
        const Reading after = cLibraryReading(to);
        if (after != before) {
            std::int64_t unchanged = from, changed = to;
            while (changed - unchanged > 1) {
                const std::int64_t middle = unchanged + (changed - unchanged) / 2;
                (zoneReading(zone, middle) == before ? unchanged : changed) = middle;
            }
            if (differs(unchanged, cLibraryReading(unchanged)) ||
                differs(changed, cLibraryReading(changed))) {
                return;
            }
        }
        if (differs(to, after)) {
            return;
        }
        before = after;
    }
}

// The sanitizers make the sweep some ten (AddressSanitizer) or thirty (ThreadSanitizer) times
// slower: under them a sample of the files is read, so that it stays within seconds; the plain
// build reads them all.
#if defined(__SANITIZE_THREAD__)
constexpr std::size_t fileStride = 15;
#elif defined(__SANITIZE_ADDRESS__)
constexpr std::size_t fileStride = 5;
#else
constexpr std::size_t fileStride = 1;
#endif

TEST(ZoneFileTimeZoneTest, EveryZoneFileOfTheHostReadsAsTheCLibraryReadsIt) {
    TimeZoneOverride tz{std::nullopt};
    std::size_t files = 0, zonesRead = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/zoneinfo")) {
        if (entry.is_symlink() || !entry.is_regular_file() || files++ % fileStride != 0) {
            continue;
        }
        const std::string bytes = contentsOf(entry.path());
        if (!bytes.starts_with("TZif")) {
            continue;
        }
        const auto zone = ZoneFileTimeZone::fromBytes(bytes, std::nullopt);
        if (!zone) {
            ADD_FAILURE() << entry.path() << " is read as no zone file";
            continue;
        }
        tz.change(":" + entry.path().native());
        tzset();
        expectReadingsOfTheCLibrary(*zone, entry.path().native());
        ++zonesRead;
    }
    EXPECT_NE(zonesRead, 0U);
}

// A zone file of the given changes (to types by index) and types, with one designation "AAA"
// for all, the closing rule after the 64-bit data unless the version is 1 ('\0').
struct LocalTime {
    std::int32_t offset;
    bool daylight;
};
std::string zoneFile(const std::vector<std::int64_t>& changes, const std::vector<int>& typeOf,
                     const std::vector<LocalTime>& types, const std::string& rule,
                     char version = '2') {
    const auto bigEndian = [](std::string& out, std::uint64_t value, int width) {
        for (int byte = width - 1; byte >= 0; --byte) {
            out += static_cast<char>(value >> (8 * byte) & 0xFF);
        }
    };
    const auto block = [&](int width) {
        std::string out = "TZif";
        out += version;
        out.append(15, '\0');
        for (const std::size_t count : {std::size_t{0}, std::size_t{0}, std::size_t{0},
                                        changes.size(), types.size(), std::size_t{4}}) {
            bigEndian(out, count, 4);
        }
        for (const auto change : changes) {
            bigEndian(out, static_cast<std::uint64_t>(change), width);
        }
        for (const int type : typeOf) {
            out += static_cast<char>(type);
        }
        for (const auto& type : types) {
            bigEndian(out, static_cast<std::uint32_t>(type.offset), 4);
            out += type.daylight ? '\1' : '\0';
            out += '\0';
        }
        return out + std::string("AAA\0", 4);
    };
    return version == '\0' ? block(4) : block(4) + block(8) + "\n" + rule + "\n";
}

std::string withCountAt(std::string file, std::size_t at, std::uint32_t count) {
    for (int byte = 0; byte < 4; ++byte) {
        file[at + byte] = static_cast<char>(count >> (8 * (3 - byte)) & 0xFF);
    }
    return file;
}

TEST(ZoneFileTimeZoneTest, HandMadeFilesReadAsTheCLibraryReadsThem) {
    constexpr std::int64_t change = 1719792000;  // 2024-07-01
    const std::vector<LocalTime> standardThenDaylight = {{3600, false}, {7200, true}};
    const std::string plain = zoneFile({change}, {1}, standardThenDaylight, "");
    // The second header's count of changes, and the last type's daylight flag, before the
    // designations and the two newlines.
    const std::size_t secondChanges = plain.find("TZif", 4) + 32;
    const std::size_t lastTypeFlag = plain.size() - 2 - 4 - 6 + 4;
    struct Case {
        const char* what;
        std::string bytes;
        bool sound;
    } const cases[] = {
        {"before the first change, the first standard type",
         zoneFile({change}, {1}, {{7200, true}, {3600, false}, {0, false}}, ""), true},
        {"without changes the closing rule is not used",
         zoneFile({}, {}, {{3600, false}}, "CET-1CEST,M3.5.0,M10.5.0/3"), true},
        {"from the last change on, the closing rule",
         zoneFile({change}, {0}, {{18000, false}}, "CET-1CEST,M3.5.0,M10.5.0/3"), true},
        {"a closing rule that cannot be read gives UTC after the last change",
         zoneFile({change}, {0}, {{3600, false}}, "!!"), true},
        {"the byte after the closing rule is dropped unread, newline or not",
         zoneFile({change}, {0}, {{3600, false}}, "CET-1CEST,M3.5.0,M10.5.0/3")
             .substr(0, plain.size()),
         true},
        {"version 1 alone", zoneFile({change}, {1}, standardThenDaylight, "", '\0'), true},
        {"counts that overrun the file", withCountAt(plain, secondChanges, 0x7fffffff), false},
        {"cut short in the 64-bit data", plain.substr(0, plain.size() - 8), false},
        {"cut short in the first data", plain.substr(0, 50), false},
        {"a change to a type that is not there", zoneFile({change}, {2}, standardThenDaylight, ""),
         false},
        {"a daylight flag other than 0 or 1", std::string(plain).replace(lastTypeFlag, 1, 1, '\2'),
         false},
    };
    const auto folder =
        std::filesystem::temp_directory_path() / ("hand-made-zones-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    TimeZoneOverride tz{std::nullopt};
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each in a file of its own: the C library takes a file of the same inode and
        // modification second for the one it read before.
        const auto path = folder / std::to_string(file++);
        std::ofstream(path, std::ios::binary) << c.bytes;
        tz.change(":" + path.native());
        tzset();
        const auto zone = ZoneFileTimeZone::fromBytes(c.bytes, std::nullopt);
        ASSERT_EQ(zone != nullptr, c.sound);
        for (const std::int64_t instant : {change - 86400 * 120, change - 1, change, change + 1,
                                           change + 86400 * 200, change + 86400 * 365}) {
            SCOPED_TRACE(instant);
            const Reading expected = cLibraryReading(instant);
            const Reading utc{0, false};
            EXPECT_EQ(zone ? zoneReading(*zone, instant) : utc, expected);
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
