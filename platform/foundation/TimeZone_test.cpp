#include "platform/foundation/TimeZone.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/testing/TimeZoneOverride.h"

namespace {

struct Day {
    int year, month, day;
};
constexpr Day summerDay{2024, 7, 1};
constexpr Day winterDay{2024, 1, 15};

// The start of the day as the C library's mktime gives it under the TZ now set.
double cLibraryStartOfDay(Day day) {
    tzset();
    std::tm fields{};
    fields.tm_year = day.year - 1900;
    fields.tm_mon = day.month - 1;
    fields.tm_mday = day.day;
    fields.tm_isdst = -1;
    return static_cast<double>(std::mktime(&fields));
}

double calendarStartOfDay(const TimeZone& zone, Day day) {
    Calendar calendar(Calendar::Identifier::gregorian);
    calendar.setTimeZone(zone);
    const auto date = calendar.dateFromComponents({day.year, day.month, day.day});
    return date ? date->timeIntervalSince1970() : -1.0;
}

void expectSameDaysAsTheCLibrary(const TimeZone& zone) {
    for (const Day day : {summerDay, winterDay}) {
        SCOPED_TRACE(testing::Message() << day.year << "-" << day.month << "-" << day.day);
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

    std::string copyOf(const char* zone) {
        const auto path = folder_ / "localtime";
        std::filesystem::copy_file(std::filesystem::path("/usr/share/zoneinfo") / zone, path,
                                   std::filesystem::copy_options::overwrite_existing);
        return path.native();
    }

    // The C library reads a zone file named in TZ as it reads /etc/localtime when TZ is unset.
    void expectSameDaysAsTheCLibraryReadingIt(const std::string& path) {
        // The C library keeps the file it read while inode and modification second stay the
        // same, so a new file in a reused inode would pass for the old one: read another first.
        TimeZoneOverride tz{std::string("UTC")};
        tzset();
        for (const Day day : {summerDay, winterDay}) {
            tz.change(":" + path);
            const double expected = cLibraryStartOfDay(day);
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

// Zones of the same bytes are the same zone under several names (Europe/Berlin, Europe/Oslo):
// any one of them will do.
void expectNamesAZoneHolding(const TimeZone& zone, const std::string& copy) {
    EXPECT_EQ(contentsOf("/usr/share/zoneinfo/" + zone.identifier()), contentsOf(copy))
        << zone.identifier();
}

TEST_F(SystemZoneFileTest, ACopiedZoneFileIsFoundAmongTheZoneData) {
    const std::string path = copyOf("Europe/Berlin");
    expectSameDaysAsTheCLibraryReadingIt(path);
    const TimeZoneOverride tz{std::nullopt};
    expectNamesAZoneHolding(TimeZone::current(path), path);
}

TEST_F(SystemZoneFileTest, AReplacedCopyIsFoundAnew) {
    const TimeZoneOverride tz{std::nullopt};
    const std::string path = copyOf("Europe/Berlin");
    expectNamesAZoneHolding(TimeZone::current(path), path);
    std::filesystem::remove(path);
    copyOf("America/Sao_Paulo");
    expectNamesAZoneHolding(TimeZone::current(path), path);
}

TEST_F(SystemZoneFileTest, ALinkNamesItsZone) {
    const auto link = folder_ / "localtime";
    std::filesystem::create_symlink("/usr/share/zoneinfo/posix/Asia/Tokyo", link);
    expectSameDaysAsTheCLibraryReadingIt(link.native());
    const TimeZoneOverride tz{std::nullopt};
    EXPECT_EQ(TimeZone::current(link.native()).identifier(), "Asia/Tokyo");
}

TEST_F(SystemZoneFileTest, AZoneFileOfNoKnownZoneIsReadByItsClosingRule) {
    // A changed copy: an early change of its first, 32-bit table is a minute later.
    const std::string path = copyOf("Europe/Berlin");
    std::string bytes = contentsOf(path);
    ++bytes.at(44 + 3);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    expectSameDaysAsTheCLibraryReadingIt(path);
    const TimeZoneOverride tz{std::nullopt};
    EXPECT_EQ(TimeZone::current(path).identifier(), "CET-1CEST,M3.5.0,M10.5.0/3");
}

TEST_F(SystemZoneFileTest, AFileOfNoZoneOrNoneAtAllGivesUtc) {
    const auto strange = folder_ / "localtime";
    std::ofstream(strange) << "no zone file";
    const auto missing = folder_ / "missing";
    for (const auto& path : {strange, missing}) {
        SCOPED_TRACE(path.native());
        expectSameDaysAsTheCLibraryReadingIt(path.native());
        const TimeZoneOverride tz{std::nullopt};
        EXPECT_EQ(TimeZone::current(path.native()).identifier(), "UTC");
    }
}

TEST_F(SystemZoneFileTest, SeveralThreadsReadACopyAndLinksAtOnce) {
    const TimeZoneOverride tz{std::nullopt};
    const std::string copy = copyOf("America/Sao_Paulo");
    const std::string tokyo = (folder_ / "tokyo").native();
    const std::string berlin = (folder_ / "berlin").native();
    std::filesystem::create_symlink("/usr/share/zoneinfo/Asia/Tokyo", tokyo);
    std::filesystem::create_symlink("/usr/share/zoneinfo/Europe/Berlin", berlin);
    const std::string* const paths[] = {&copy, &tokyo, &berlin};
    std::vector<std::string> identifiers(9);
    std::vector<std::thread> threads;
    for (std::size_t thread = 0; thread < identifiers.size(); ++thread) {
        threads.emplace_back([&identifier = identifiers[thread], &path = *paths[thread % 3]] {
            for (int read = 0; read < 20; ++read) {
                identifier = TimeZone::current(path).identifier();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    expectNamesAZoneHolding(TimeZone::current(copy), copy);
    for (std::size_t thread = 0; thread < identifiers.size(); thread += 3) {
        EXPECT_EQ(identifiers[thread], TimeZone::current(copy).identifier());
        EXPECT_EQ(identifiers[thread + 1], "Asia/Tokyo");
        EXPECT_EQ(identifiers[thread + 2], "Europe/Berlin");
    }
}

}  // namespace
