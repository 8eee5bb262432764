// What the book password costs: storing its hash (the password window's
// "&Ok") and checking a login against it, and a clear legacy check.
#include "bookpassword.h"

#include <benchmark/benchmark.h>

static void BM_HashPassword(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(password::Hash("Gz7q"));
}
BENCHMARK(BM_HashPassword)->Unit(benchmark::kMillisecond);

static void BM_CheckLogin(benchmark::State& state) {
    const std::string stored = *password::Hash("Gz7q");
    for (auto _ : state) benchmark::DoNotOptimize(password::CheckLogin(stored, "Gz7q"));
}
BENCHMARK(BM_CheckLogin)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
