/*
 * Times three ways of looking up the host time zone: the plain call, and reading it from a linked
 * or a copied zone file. It also times the calendar plugin's date parsing for an ASCII and a
 * non-ASCII text.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/TimeZone.h"
#include "platform/foundation/testing/TimeZoneOverride.h"
#include "plugins/calendar_appointment/KalenderTerminPlugin.h"

namespace {

void currentZoneRead(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(TimeZone::current());
    }
}
BENCHMARK(currentZoneRead);

// With TZ unset, the zone read from a file in place of /etc/localtime: a link into the zone
// data, or a copy of a zone file as container images have it.
void currentZoneReadFromSystemFile(benchmark::State& state, bool copied) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("zone-benchmark-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "localtime";
    const std::filesystem::path zone = "/usr/share/zoneinfo/Etc/UTC";
    if (copied) {
        std::filesystem::copy_file(zone, file);
    } else {
        std::filesystem::create_symlink(zone, file);
    }
    {
        const TimeZoneOverride tz{std::nullopt};
        for (auto _ : state) {
            // Passes the prepared file in place of the system one.
            benchmark::DoNotOptimize(TimeZone::current(file.native()));
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK_CAPTURE(currentZoneReadFromSystemFile, link, false);
BENCHMARK_CAPTURE(currentZoneReadFromSystemFile, copy, true);

void parse(benchmark::State& state, const char* text) {
    const auto plugin = std::make_shared<KalenderTerminPlugin>();
    const std::string isoTag = text;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plugin->datumAusIsoTag(isoTag));
    }
}
BENCHMARK_CAPTURE(parse, ascii, "2024-05-07");
// Only ASCII text takes the plugin's fast path, so this text runs the grapheme break rules. Its
// two trailing pieces are no numbers and are skipped, so it still parses to a date.
BENCHMARK_CAPTURE(parse, nonAscii, "2024-05-07-Zahnärztin-\xF0\x9F\xA6\xB7");

}  // namespace
