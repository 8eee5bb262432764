// What the client does with a reply before touching the clock, and what the
// server computes for each request.
#include "timeproto.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ReplyToLocalDateTime(benchmark::State& state) {
    timeproto::TimeReply reply{0xBC, 0x17, 0xC2, 0x00};
    const TimeZoneInfo zone{2, 300, -60};
    const LocalDateTime now{2000, 1, 1, 0, 0, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(reply);
        const std::int64_t local = timeproto::localSeconds(timeproto::decodeReply(reply), zone);
        bool differs = timeproto::clockDiffers(local, timeproto::secondsSince1900(now));
        LocalDateTime received = timeproto::dateTimeFromSeconds(local);
        double value = timeproto::dateValue(local);
        benchmark::DoNotOptimize(differs);
        benchmark::DoNotOptimize(received);
        benchmark::DoNotOptimize(value);
        reply[3]++;
    }
}
BENCHMARK(BM_ReplyToLocalDateTime);

void BM_ServerReply(benchmark::State& state) {
    LocalDateTime now{2026, 12, 24, 1, 0, 0};
    const TimeZoneInfo zone{1, -60, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(now);
        benchmark::DoNotOptimize(timeproto::serverReply(now, zone));
        now.second = (now.second + 1) % 60;
    }
}
BENCHMARK(BM_ServerReply);

// Why the server asks the zone once per second and not per request.
void BM_SystemTimeZoneQuery(benchmark::State& state) {
    SystemTimeZone zone;
    for (auto _ : state) benchmark::DoNotOptimize(zone.query());
}
BENCHMARK(BM_SystemTimeZoneQuery);

}  // namespace

BENCHMARK_MAIN();
