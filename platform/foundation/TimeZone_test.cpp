#include "platform/foundation/TimeZone.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/foundation/testing/TimeZoneOverride.h"

namespace {

TEST(TimeZoneTest, CurrentFollowsTheTzVariableInItsCommonForms) {
    struct Case {
        const char* tz;
        const char* identifier;
    } const cases[] = {
        {"Europe/Berlin", "Europe/Berlin"},
        {":America/Sao_Paulo", "America/Sao_Paulo"},
        {"/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo"},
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

}  // namespace
