// The two parts of loading a book that belong to the names list: the sort
// head of each entry's name (worked out as the records are walked), and
// sorting the links and building the tree from those heads, at 100,000
// and 1,000,000 entries. Each figure is the median of its repetitions, in
// ms (heads: of 100,000 names; items_per_second gives the time per name).
// Run it pinned to one core and to all (taskset -c 0, taskset -c 0-14).
//
//   build/bench/bench_dialer_names
#include "nameslist.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A book's names: the list text ("Last First") and where the last name
// ends; the letters as in the book benchmark, "ü" and "é" among them, so
// most names have an accent.
struct Names {
    std::vector<std::string> texts;
    std::vector<std::size_t> lastLengths;
    std::string_view last(std::size_t i) const { return std::string_view(texts[i]).substr(0, lastLengths[i]); }
    std::string_view first(std::size_t i) const { return std::string_view(texts[i]).substr(lastLengths[i] + 1); }
};

const Names& namesOf(std::size_t count) {
    static std::map<std::size_t, std::unique_ptr<Names>> made;
    std::unique_ptr<Names>& names = made[count];
    if (names) return *names;
    names = std::make_unique<Names>();
    static const char* const kLetters[] = {"a", "e", "i", "o", "u", "n", "r", "s", "t", "l",
                                           "m", "d", "k", "b", "g", "h", "ü", "é", "c", "p"};
    std::mt19937 rng(1868);
    std::uniform_int_distribution<int> letter(0, 19), lastLength(3, 10), firstLength(3, 8);
    const auto capitalised = [&](int letters) {
        std::string w;
        for (int i = 0; i < letters; ++i) w += kLetters[letter(rng)];
        if (w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
        return w;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const std::string last = capitalised(lastLength(rng));
        names->texts.push_back(last + " " + capitalised(firstLength(rng)));
        names->lastLengths.push_back(last.size());
    }
    return *names;
}

bool plain(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// NameSortHeadOf over 100,000 names (0), over the plain ones among them
// (1), and over the accented ones (2).
void BM_SortHeads(benchmark::State& state) {
    const Names& names = namesOf(100000);
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < names.texts.size(); ++i)
        if (state.range(0) == 0 || (state.range(0) == 1) == plain(names.texts[i])) which.push_back(i);
    NameSortHeads heads(names.texts.size());
    for (auto _ : state) {
        for (std::size_t i : which) heads[i] = NameSortHeadOf(names.last(i), names.first(i));
        benchmark::DoNotOptimize(heads.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * which.size()));
    state.counters["names"] = static_cast<double>(which.size());
}
BENCHMARK(BM_SortHeads)->ArgName("plain1_accented2")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)
    ->Repetitions(9)->ReportAggregatesOnly(true)->DisplayAggregatesOnly(true);

// Sorting the links by their heads and building the tree, into a fresh
// list as a load does.
void BM_Assign(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const Names& names = namesOf(count);
    NameSortHeads heads;
    std::vector<int> links;
    for (std::size_t i = 0; i < count; ++i) {
        heads.push_back(NameSortHeadOf(names.last(i), names.first(i)));
        links.push_back(static_cast<int>(i));
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<NamesList>([&](int link, std::string& out) { out = names.texts[static_cast<std::size_t>(link)]; });
        state.ResumeTiming();
        list->assign(links, &heads);
        state.PauseTiming();
        if (list->size() != static_cast<int>(count)) state.SkipWithError("wrong size");
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Assign)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(9)->ReportAggregatesOnly(true)->DisplayAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
