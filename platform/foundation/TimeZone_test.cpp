#include "platform/foundation/TimeZone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/testing/StartOfDay.h"
#include "platform/foundation/testing/TimeZoneOverride.h"

namespace {

constexpr Day summerDay{2024, 7, 1};
constexpr Day winterDay{2024, 1, 15};

void expectSameDaysAsTheCLibrary(const TimeZone& zone) {
    for (const Day day : {summerDay, winterDay}) {
        SCOPED_TRACE(day);
        EXPECT_EQ(calendarStartOfDay(zone, day), cLibraryStartOfDay(day));
    }
}

TEST(TimeZoneTest, CurrentStartsTheDayWhereTheCLibraryDoes) {
    const char* const values[] = {
        "Europe/Berlin",
        ":America/Sao_Paulo",
        "/usr/share/zoneinfo/Asia/Tokyo",
        "America/Argentina/Buenos_Aires",
        "posix/Europe/Berlin",
        "/usr/share/zoneinfo/posix/Europe/Berlin",
        ":posix/Australia/Sydney",
        "EST5EDT",
        "GMT+5",
        "JST-9",
        "<+0330>-3:30",
        "<-03>3",
        "<+0545>-5:45:30",
        "AAA-25",
        "CET-1CEST,M3.5.0,M10.5.0/3",
        "NZST-12NZDT,M9.5.0,M4.1.0/3",
        "AAA3BBB",
        "<+04>-4<+05>-5:30",
        "IST-2IDT,M3.4.4/26,M10.5.0",
        "<-02>2<-01>,M3.5.0/-1,M10.5.0/0",
        "AAA-3BBB,182/-1,300",
        "AAA-3BBB,J183/-1,J300",
        "AAA-3BBB,J10,J20/167",
        "Nowhere/Special",
        "",
    };
    TimeZoneOverride tz{std::nullopt};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        tz.change(std::string(value));
        expectSameDaysAsTheCLibrary(TimeZone::current());
    }
}

TEST(TimeZoneTest, ZonesChangedLatelyStartTheirDaysWhereTheCLibraryDoes) {
    const char* const zones[] = {
        "Africa/Cairo",
        "America/Mexico_City",
        "Asia/Almaty",
        "America/Asuncion",
        "America/Nuuk",
        "Pacific/Fiji",
        "Africa/Casablanca",
        "Asia/Gaza",
        "Asia/Qostanay",
        "America/Ciudad_Juarez",
        "America/Coyhaique",
        // Past its leap seconds' expiry the C library stays on the last offset.
        "right/Europe/Berlin",
    };
    TimeZoneOverride tz{std::nullopt};
    for (const char* zone : zones) {
        SCOPED_TRACE(zone);
        tz.change(std::string(zone));
        for (int year = 2023; year <= 2027; ++year) {
            for (const Day day : {Day{year, 1, 15}, Day{year, 4, 20}, Day{year, 7, 1}}) {
                SCOPED_TRACE(day);
                EXPECT_EQ(calendarStartOfDay(TimeZone::current(), day), cLibraryStartOfDay(day));
            }
        }
    }
    // A zone file by that name, and no rule: daylight saving time started in April then.
    tz.change(std::string("EST5EDT"));
    for (const Day day : {Day{2006, 3, 20}, Day{2006, 4, 10}, Day{2006, 11, 1}}) {
        SCOPED_TRACE(day);
        EXPECT_EQ(calendarStartOfDay(TimeZone::current(), day), cLibraryStartOfDay(day));
    }
}

TEST(TimeZoneTest, CurrentNamesTheZoneItRead) {
    struct Case {
        const char* tz;
        const char* identifier;
    } const cases[] = {
        {"Europe/Berlin", "Europe/Berlin"},
        {":America/Sao_Paulo", "America/Sao_Paulo"},
        {"/usr/share/zoneinfo/posix/Asia/Tokyo", "Asia/Tokyo"},
        {"JST-9", "JST-9"},
        {"", "UTC"},
        {"Nowhere/Special", "Etc/Unknown"},
    };
    TimeZoneOverride zone{std::nullopt};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        zone.change(std::string(c.tz));
        EXPECT_EQ(TimeZone::current().identifier(), c.identifier);
    }
}

TEST(TimeZoneTest, OnlyATzOfNeitherAZoneNorARuleIsUnread) {
    struct Case {
        std::optional<std::string> tz;
        bool unread;
    } const cases[] = {
        {"Europe/berlin", true},
        {"Nowhere/Atlantis", true},
        {":Nowhere", true},
        {"/proc/self/mem", true},
        {"Europe/Berlin", false},
        {"JST-9", false},
        {"", false},
        {":", false},
        {std::nullopt, false},
    };
    TimeZoneOverride tz{std::nullopt};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz.value_or("unset"));
        tz.change(c.tz);
        EXPECT_EQ(TimeZone::unreadSetting(), c.unread ? c.tz : std::nullopt);
    }
}

TEST(TimeZoneTest, CurrentIsReadAnewOnEveryCall) {
    TimeZoneOverride zone{std::string("Europe/Berlin")};
    const TimeZone before = TimeZone::current();
    zone.change(std::string("Asia/Tokyo"));
    EXPECT_EQ(TimeZone::current().identifier(), "Asia/Tokyo");
    EXPECT_EQ(before.identifier(), "Europe/Berlin");
}

TEST(TimeZoneTest, WithoutTzTheSystemZoneIsAKnownOne) {
    const TimeZoneOverride zone{std::nullopt};
    EXPECT_NE(TimeZone::current().identifier(), "Etc/Unknown");
}

class SystemZoneFileTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("system-zone-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string copyOf(const char* zone, const char* name = "localtime") {
        const auto path = folder_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::copy_file(std::filesystem::path("/usr/share/zoneinfo") / zone, path,
                                   std::filesystem::copy_options::overwrite_existing);
        return path.native();
    }

    std::string fileOf(const std::string& bytes, const char* name = "localtime") {
        const auto path = folder_ / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path.native();
    }

    // The C library reads a zone file named in TZ as it reads /etc/localtime when TZ is unset.
    void expectSameDaysAsTheCLibraryReadingIt(const std::string& path,
                                              std::initializer_list<Day> days = {summerDay,
                                                                                 winterDay}) {
        // The C library keeps the file it read while inode and modification second stay the
        // same, so a new file in a reused inode would pass for the old one: read another first.
        TimeZoneOverride tz{std::string("UTC")};
        tzset();
        for (const Day day : days) {
            SCOPED_TRACE(day);
            tz.change(":" + path);
            const double expected = cLibraryStartOfDay(day);
            EXPECT_EQ(calendarStartOfDay(TimeZone::current(), day), expected);
            tz.change(std::nullopt);
            EXPECT_EQ(calendarStartOfDay(TimeZone::current(path), day), expected);
        }
    }

    std::filesystem::path folder_;
};

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(SystemZoneFileTest, ACopyIsReadFromItsBytesAndNamedByItsClosingRule) {
    const std::string path = copyOf("Europe/Berlin");
    expectSameDaysAsTheCLibraryReadingIt(path);
    const TimeZoneOverride tz{std::nullopt};
    EXPECT_EQ(TimeZone::current(path).identifier(), "CET-1CEST,M3.5.0,M10.5.0/3");
}

TEST_F(SystemZoneFileTest, AChangedCopyKeepsItsOwnChanges) {
    // Daylight saving time of 2024 starts a week early in the 64-bit data, which the C library
    // reads; the first, 32-bit data keep the old date.
    std::string bytes = contentsOf("/usr/share/zoneinfo/Europe/Berlin");
    const auto bigEndian = [](std::int64_t value) {
        std::string out;
        for (int byte = 7; byte >= 0; --byte) {
            out += static_cast<char>(value >> (8 * byte) & 0xFF);
        }
        return out;
    };
    const std::int64_t start2024 = 1711846800;  // 2024-03-31 01:00 UTC
    const auto at = bytes.find(bigEndian(start2024));
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 8, bigEndian(start2024 - 7 * 86400));
    expectSameDaysAsTheCLibraryReadingIt(fileOf(bytes), {{2024, 3, 27}, {2024, 4, 2}});
}

TEST_F(SystemZoneFileTest, AReplacedOrRewrittenFileIsReadAnew) {
    const std::string path = copyOf("Europe/Berlin");
    expectSameDaysAsTheCLibraryReadingIt(path);
    std::filesystem::remove(path);
    copyOf("America/Sao_Paulo");
    expectSameDaysAsTheCLibraryReadingIt(path);
    // The same inode, another size.
    fileOf(contentsOf("/usr/share/zoneinfo/Asia/Tokyo"));
    expectSameDaysAsTheCLibraryReadingIt(path);
}

TEST_F(SystemZoneFileTest, ALinkNamesItsZone) {
    const auto link = folder_ / "localtime";
    std::filesystem::create_symlink("/usr/share/zoneinfo/posix/Asia/Tokyo", link);
    expectSameDaysAsTheCLibraryReadingIt(link.native());
    const TimeZoneOverride tz{std::nullopt};
    EXPECT_EQ(TimeZone::current(link.native()).identifier(), "Asia/Tokyo");
}

TEST_F(SystemZoneFileTest, APathNamesTheZoneAndItsBytesGiveTheRules) {
    const std::string path = copyOf("Asia/Tokyo", "zoneinfo/Europe/Berlin");
    expectSameDaysAsTheCLibraryReadingIt(path);
    const TimeZoneOverride tz{std::nullopt};
    EXPECT_EQ(TimeZone::current(path).identifier(), "Europe/Berlin");
}

TEST_F(SystemZoneFileTest, AFileThatIsNoSoundZoneFileGivesUtc) {
    const std::string berlin = contentsOf("/usr/share/zoneinfo/Europe/Berlin");
    std::string overrun = berlin;
    // The count of changes in the 64-bit data's header.
    overrun.replace(overrun.find("TZif", 4) + 32, 4, "\x7F\xFF\xFF\xFF");
    const std::string paths[] = {
        fileOf("no zone file", "text"),
        fileOf(berlin.substr(0, berlin.size() / 2), "truncated"),
        fileOf(overrun, "overrun"),
        (folder_ / "missing").native(),
        folder_.native(),
        "/proc/self/mem",
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        expectSameDaysAsTheCLibraryReadingIt(path);
        TimeZoneOverride tz{std::nullopt};
        EXPECT_EQ(TimeZone::current(path).identifier(), "UTC");
        tz.change(path);
        EXPECT_EQ(TimeZone::current().identifier(), "Etc/Unknown");
    }
}

// The later of the instants at which the day's wall clock shows midnight, as the C library
// reads the TZ now set.
double laterMidnightOf(Day day) {
    double later = -1;
    for (const int daylight : {0, 1}) {
        const double start = cLibraryStartOfDay(day, daylight);
        const auto instant = static_cast<std::time_t>(start);
        std::tm fields{};
        localtime_r(&instant, &fields);
        if (fields.tm_mday == day.day && fields.tm_hour == 0 && fields.tm_min == 0 &&
            fields.tm_sec == 0) {
            later = std::max(later, start);
        }
    }
    return later;
}

TEST_F(SystemZoneFileTest, AZoneMadeWithZicReadsAsTheCLibraryReadsIt) {
    // Central European rules, but clocks go back from 01:00 daylight time to midnight, so that
    // midnight comes twice on that day; from mid-2027 on, +03 for good.
    std::ofstream(folder_ / "source") << "Rule Test 2000 max - Mar lastSun 2:00 1:00 S\n"
                                         "Rule Test 2000 max - Oct lastSun 1:00 0 -\n"
                                         "Zone Test/Zone 1:00 Test CE%sT 2027 Jul 1 12:00\n"
                                         "               3:00 - +03\n";
    const auto zones = folder_ / "zones";
    const std::string command = "PATH=\"$PATH:/usr/sbin\" zic -b fat -d '" + zones.native() +
                                "' '" + (folder_ / "source").native() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string made = (zones / "Test/Zone").native();
    // The same file as version 1 alone: its first, 32-bit data with the version byte cleared.
    std::string firstData = contentsOf(made);
    firstData.resize(firstData.find("TZif", 4));
    firstData[4] = '\0';
    const std::string versionOne = fileOf(firstData, "version-one");

    std::vector<Day> days;
    for (int year = 2020; year <= 2030; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31; ++day) {
                days.push_back({year, month, day});
            }
        }
    }
    TimeZoneOverride tz{std::nullopt};
    for (const std::string& path : {made, versionOne}) {
        SCOPED_TRACE(path);
        tz.change(":" + path);
        std::vector<double> expected;
        for (const Day day : days) {
            expected.push_back(laterMidnightOf(day));
        }
        const TimeZone byTz = TimeZone::current();
        tz.change(std::nullopt);
        const TimeZone bySystemSetting = TimeZone::current(path);
        for (std::size_t day = 0; day < days.size(); ++day) {
            if (expected[day] < 0) {
                continue;  // no such day, such as April 31
            }
            SCOPED_TRACE(days[day]);
            EXPECT_EQ(calendarStartOfDay(byTz, days[day]), expected[day]);
            EXPECT_EQ(calendarStartOfDay(bySystemSetting, days[day]), expected[day]);
        }
    }
    // TZDIR names the zone folder, for the C library as here.
    tz.change(std::string("Test/Zone"));
    setenv("TZDIR", zones.c_str(), 1);
    const TimeZone byName = TimeZone::current();
    const double expected = laterMidnightOf({2028, 1, 15});
    unsetenv("TZDIR");
    tzset();
    EXPECT_EQ(byName.identifier(), "Test/Zone");
    EXPECT_EQ(calendarStartOfDay(byName, {2028, 1, 15}), expected);
}

TEST_F(SystemZoneFileTest, SeveralThreadsReadACopyAndLinksAtOnce) {
    const TimeZoneOverride tz{std::nullopt};
    const std::string copy = copyOf("America/Sao_Paulo");
    const std::string tokyo = (folder_ / "tokyo").native();
    const std::string berlin = (folder_ / "berlin").native();
    std::filesystem::create_symlink("/usr/share/zoneinfo/Asia/Tokyo", tokyo);
    std::filesystem::create_symlink("/usr/share/zoneinfo/Europe/Berlin", berlin);
    const std::string* const paths[] = {&copy, &tokyo, &berlin};
    // Computed first, which also has ICU set up its calendars once before the threads start.
    double expected[3];
    for (std::size_t zone = 0; zone < 3; ++zone) {
        expected[zone] = calendarStartOfDay(TimeZone::current(*paths[zone]), winterDay);
    }
    std::vector<std::string> identifiers(9);
    std::vector<double> starts(9);
    std::vector<std::thread> threads;
    for (std::size_t thread = 0; thread < identifiers.size(); ++thread) {
        threads.emplace_back([&identifier = identifiers[thread], &start = starts[thread],
                              &path = *paths[thread % 3]] {
            for (int read = 0; read < 20; ++read) {
                const TimeZone zone = TimeZone::current(path);
                identifier = zone.identifier();
                start = calendarStartOfDay(zone, winterDay);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const char* const names[] = {"<-03>3", "Asia/Tokyo", "Europe/Berlin"};
    for (std::size_t thread = 0; thread < identifiers.size(); ++thread) {
        EXPECT_EQ(identifiers[thread], names[thread % 3]);
        EXPECT_EQ(starts[thread], expected[thread % 3]);
    }
}

}  // namespace
