/*
 * Checks datumAusIsoTag against a table of texts, each paired with the year, month and day the
 * calendar should be asked for. Every row is checked in two zones and compared with a reference
 * date for that zone. Further tests check that the host zone is read anew at each call, and that
 * parsing on several threads at once gives the same answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/testing/TimeZoneOverride.h"
#include "platform/foundation/testing/icuReferenceDate.h"
#include "plugins/calendar_appointment/KalenderTerminPlugin.h"

namespace {

using Components = std::array<std::int32_t, 3>;

struct ParseCase {
    const char* what;
    std::string text;
    std::optional<Components> date;  // year, month, day the calendar is asked for; none: no date
};

// Pieces that are empty or no number are skipped rather than refused; only exactly three numbers
// give a date. For example, "2024-05-07\r\n" splits into 2024, 05 and "07\r\n". The last is no
// number, so only two remain and there is no date. The largest 64-bit year is read as a number,
// and only the calendar refuses it.
const ParseCase parseCases[] = {
    {"plain", "2024-05-07", Components{2024, 5, 7}},
    {"single digits", "2024-5-7", Components{2024, 5, 7}},
    {"leading zeros", "0002024-005-0007", Components{2024, 5, 7}},
    {"leading plus", "+2024-05-07", Components{2024, 5, 7}},
    {"leading hyphen only cuts", "-2024-05-07", Components{2024, 5, 7}},
    {"doubled hyphen", "2024--05-07", Components{2024, 5, 7}},
    {"trailing hyphen", "2024-05-07-", Components{2024, 5, 7}},
    {"piece that is no number is skipped", "2024-05-x-07", Components{2024, 5, 7}},
    {"plus alone is skipped", "+-2024-05-07", Components{2024, 5, 7}},
    {"trailing word", "2024-05-07-Mo", Components{2024, 5, 7}},
    {"trailing non-ASCII word", "2024-05-07-Dienstag-\xC3\xBC\xF0\x9F\x99\x82",
     Components{2024, 5, 7}},
    {"invalid UTF-8 forms a piece that is no number", "\xFF\xC3-2024-05-07",
     Components{2024, 5, 7}},
    {"midnight skipped by daylight saving in Sao Paulo", "2018-11-04", Components{2018, 11, 4}},
    {"month and day out of range reach the calendar", "2024-13-45", Components{2024, 13, 45}},
    {"all zero", "0-0-0", Components{0, 0, 0}},
    {"no reordering", "07-05-2024", Components{7, 5, 2024}},
    {"short year stays short", "24-05-07", Components{24, 5, 7}},
    {"largest 64-bit year: the calendar gives none", "9223372036854775807-05-07", std::nullopt},
    {"leading blank", " 2024-05-07", std::nullopt},
    {"trailing blank", "2024-05-07 ", std::nullopt},
    {"trailing line break", "2024-05-07\n", std::nullopt},
    {"trailing CR LF", "2024-05-07\r\n", std::nullopt},
    {"time of day", "2024-05-07T10:30", std::nullopt},
    {"two numbers", "2024-05", std::nullopt},
    {"four numbers", "2024-05-07-08", std::nullopt},
    {"fourth number far behind", "2024-05-07-x-y-8", std::nullopt},
    {"no separators", "20240507", std::nullopt},
    {"slashes", "2024/05/07", std::nullopt},
    {"empty", "", std::nullopt},
    {"hyphens only", "---", std::nullopt},
    {"plus in the middle", "20+24-05-07", std::nullopt},
    {"doubled plus", "++2024-05-07", std::nullopt},
    {"fullwidth digits", "\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94-05-07", std::nullopt},
    {"first piece beyond 64 bits", "99999999999999999999-05-07", std::nullopt},
    {"first piece one above the 64-bit limit", "9223372036854775808-05-07", std::nullopt},
    // A hyphen that the grapheme rules join to a neighbour is no separator.
    {"combining accent after a hyphen",
     "2024-\xCC\x81"
     "05-07",
     std::nullopt},
    {"zero-width joiner after a hyphen",
     "2024-05-\xE2\x80\x8D"
     "07",
     std::nullopt},
    {"prepended mark before a hyphen", "2024\xD8\x80-05-07", std::nullopt},
    // Other dashes and minus signs do not cut.
    {"en dashes",
     "2024\xE2\x80\x93"
     "05\xE2\x80\x93"
     "07",
     std::nullopt},
    {"hyphens",
     "2024\xE2\x80\x90"
     "05\xE2\x80\x90"
     "07",
     std::nullopt},
    {"non-breaking hyphens",
     "2024\xE2\x80\x91"
     "05\xE2\x80\x91"
     "07",
     std::nullopt},
    {"em dashes",
     "2024\xE2\x80\x94"
     "05\xE2\x80\x94"
     "07",
     std::nullopt},
    {"minus signs",
     "2024\xE2\x88\x92"
     "05\xE2\x88\x92"
     "07",
     std::nullopt},
    {"small hyphen-minus",
     "2024\xEF\xB9\xA3"
     "05\xEF\xB9\xA3"
     "07",
     std::nullopt},
    {"fullwidth hyphen-minus",
     "2024\xEF\xBC\x8D"
     "05\xEF\xBC\x8D"
     "07",
     std::nullopt},
};

class DatumAusIsoTagTest : public testing::TestWithParam<const char*> {
  protected:
    // Members are set up in order, so the zone override is in place before the plugin exists and
    // lasts for the whole test.
    const TimeZoneOverride zone_{std::string(GetParam())};
    const std::shared_ptr<KalenderTerminPlugin> plugin_ = std::make_shared<KalenderTerminPlugin>();
};

TEST_P(DatumAusIsoTagTest, GivesTheCalendarsDateForExactlyThreeNumbers) {
    for (const auto& c : parseCases) {
        SCOPED_TRACE(c.what);
        // A row without components expects nothing and never asks the reference.
        const std::optional<Date> expected =
            c.date ? icuReferenceDate(GetParam(), (*c.date)[0], (*c.date)[1], (*c.date)[2])
                   : std::nullopt;
        // Stops the test if the reference gives no date for components a row lists. Without it,
        // such a row would pass by comparing nothing with nothing.
        ASSERT_EQ(expected.has_value(), c.date.has_value());
        EXPECT_EQ(plugin_->datumAusIsoTag(c.text), expected);
    }
}

// Sao Paulo supplies the skipped midnight of one row. The name generator replaces "/" because
// parameterised test names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Zones, DatumAusIsoTagTest,
                         testing::Values("America/Sao_Paulo", "Europe/Berlin"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

TEST(DatumAusIsoTagZoneTest, ReadsTheHostZoneAtEachCall) {
    TimeZoneOverride zone{std::string("Asia/Tokyo")};
    const auto plugin = std::make_shared<KalenderTerminPlugin>();
    const auto inTokyo = plugin->datumAusIsoTag("2024-05-07");
    EXPECT_EQ(inTokyo, icuReferenceDate("Asia/Tokyo", 2024, 5, 7));
    // Asking twice in Tokyo gives the same date. After the zone changes, the same text gives Sao
    // Paulo's midnight, so the plugin keeps no zone between calls.
    EXPECT_EQ(plugin->datumAusIsoTag("2024-05-07"), inTokyo);
    zone.change(std::string("America/Sao_Paulo"));
    EXPECT_EQ(plugin->datumAusIsoTag("2024-05-07"),
              icuReferenceDate("America/Sao_Paulo", 2024, 5, 7));
}

TEST(DatumAusIsoTagZoneTest, ParsesOnSeveralThreadsAtOnce) {
    const TimeZoneOverride zone{std::string("Europe/Berlin")};
    const auto plugin = std::make_shared<KalenderTerminPlugin>();
    const auto expected = icuReferenceDate("Europe/Berlin", 2024, 5, 7);
    std::vector<std::future<bool>> parsers;
    for (int thread = 0; thread < 4; ++thread) {
        // Each thread holds references to the plugin and the expected date. Both stay alive
        // because every future is waited for below.
        parsers.push_back(std::async(std::launch::async, [&] {
            bool same = true;
            for (int round = 0; round < 50; ++round) {
                // The trailing non-ASCII piece forces the break rules, so each thread works with
                // its own iterator. The second text, whose first hyphen is joined to a combining
                // mark, must give nothing. Once one round fails, && skips the calls of the rest.
                same = same && plugin->datumAusIsoTag("2024-05-07-\xC3\xBC") == expected &&
                       !plugin->datumAusIsoTag(
                           "2024-\xCC\x81"
                           "05-07");
            }
            return same;
        }));
    }
    for (auto& parser : parsers) {
        EXPECT_TRUE(parser.get());
    }
}

}  // namespace
