// 100,000 contacts as vCard (a phone's or mail service's export, about
// 42 MB): reading them into entries, adding them to a full book, and
// writing a book of that size out again.
//
//   build/bench/bench_dialer_vcard
#include "book.h"
#include "vcardbook.h"
#include "vcardcards.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using benchcards::cards;
using benchcards::kCards;

const CustomCaptions kCaptions = {"Birthday", "Spouse", ""};

void BM_ImportContacts(benchmark::State& state) {
    const std::string& text = cards();
    for (auto _ : state) {
        ImportResult r = ImportContacts(text, kCaptions);
        if (r.entries.size() != static_cast<std::size_t>(kCards)) state.SkipWithError("cards lost");
        benchmark::DoNotOptimize(r);
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ImportContacts)->Unit(benchmark::kMillisecond);

// What the user waits for, less the file read: the cards become entries
// and join a book that already holds 100,000 entries.
void BM_ImportIntoFullBook(benchmark::State& state) {
    const std::string& text = cards();
    const std::vector<Entry> existing = ImportContacts(text, kCaptions).entries;
    for (auto _ : state) {
        state.PauseTiming();
        Book book;
        book.assign(existing);
        state.ResumeTiming();
        book.AddEntries(ImportContacts(text, kCaptions).entries);
        if (book.names().size() != 2 * kCards) state.SkipWithError("not listed");
    }
}
BENCHMARK(BM_ImportIntoFullBook)->Unit(benchmark::kMillisecond);

void BM_ExportContacts(benchmark::State& state) {
    const std::vector<Entry> entries = ImportContacts(cards(), kCaptions).entries;
    std::vector<const Entry*> pointers;
    for (const Entry& e : entries) pointers.push_back(&e);
    for (auto _ : state) benchmark::DoNotOptimize(ExportContacts(pointers, kCaptions));
}
BENCHMARK(BM_ExportContacts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
