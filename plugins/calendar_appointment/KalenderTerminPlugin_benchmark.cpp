#include <benchmark/benchmark.h>

#include "platform/foundation/TimeZone.h"
#include "plugins/calendar_appointment/KalenderTerminPlugin.h"

namespace {

void currentZoneRead(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(TimeZone::current());
    }
}
BENCHMARK(currentZoneRead);

void parse(benchmark::State& state, const char* text) {
    const auto plugin = std::make_shared<KalenderTerminPlugin>();
    const std::string isoTag = text;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plugin->datumAusIsoTag(isoTag));
    }
}
BENCHMARK_CAPTURE(parse, ascii, "2024-05-07");
BENCHMARK_CAPTURE(parse, nonAscii, "2024-05-07-Zahnärztin-\xF0\x9F\xA6\xB7");

}  // namespace
