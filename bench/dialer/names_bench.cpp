// The two parts of loading a book that belong to the names list: the sort
// head of each entry's name (worked out as the records are walked), and
// sorting the links and building the tree from those heads, at 100,000
// and 1,000,000 entries. The summary at the end prints the medians; run it
// pinned to one core and to all (taskset -c 0, taskset -c 0-14).
//
//   build/bench/bench_dialer_names
#include "cores.h"
#include "nameslist.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Medians of each measure, by name, for the summary.
std::map<std::string, std::vector<double>> gSamples;
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

template <typename Work>
double millisecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Words as the book benchmark makes them: Windows-1252 letters now and then.
std::string word(std::mt19937& rng, int shortest, int longest) {
    static const char* const kLetters[] = {"a", "e", "i", "o", "u", "n", "r", "s", "t", "l",
                                           "m", "d", "k", "b", "g", "h", "ü", "é", "c", "p"};
    std::uniform_int_distribution<int> length(shortest, longest), letter(0, 19);
    std::string w;
    const int n = length(rng);
    for (int i = 0; i < n; ++i) w += kLetters[letter(rng)];
    if (!w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
}

// A book's names: the list text ("Last First") and where the last name ends.
struct Names {
    std::vector<std::string> texts;
    std::vector<std::size_t> lastLengths;
    std::string_view last(std::size_t i) const { return std::string_view(texts[i]).substr(0, lastLengths[i]); }
    std::string_view first(std::size_t i) const { return std::string_view(texts[i]).substr(lastLengths[i] + 1); }
};

const Names& namesOf(std::size_t count) {
    static std::map<std::size_t, std::unique_ptr<Names>> made;
    std::unique_ptr<Names>& names = made[count];
    if (!names) {
        names = std::make_unique<Names>();
        std::mt19937 rng(1868);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string last = word(rng, 3, 10), first = word(rng, 3, 8);
            names->texts.push_back(last + " " + first);
            names->lastLengths.push_back(last.size());
        }
    }
    return *names;
}

bool plain(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The heads of 100,000 names, and of the plain and the accented among them
// alone (per name).
void BM_SortHeads(benchmark::State& state) {
    const Names& names = namesOf(100000);
    std::vector<std::size_t> plainOnes, accented;
    for (std::size_t i = 0; i < names.texts.size(); ++i) (plain(names.texts[i]) ? plainOnes : accented).push_back(i);
    std::vector<NameSortHead> heads(names.texts.size());
    const auto headsOf = [&](const std::vector<std::size_t>& which) {
        for (std::size_t i : which) heads[i] = NameSortHeadOf(names.last(i), names.first(i));
        benchmark::DoNotOptimize(heads.data());
    };
    for (auto _ : state) {
        gSamples["heads 100k"].push_back(millisecondsOf([&] {
            for (std::size_t i = 0; i < names.texts.size(); ++i) heads[i] = NameSortHeadOf(names.last(i), names.first(i));
            benchmark::DoNotOptimize(heads.data());
        }));
        gSamples["heads: plain"].push_back(millisecondsOf([&] { headsOf(plainOnes); }) * 1e6 / static_cast<double>(plainOnes.size()));
        gSamples["heads: accented"].push_back(millisecondsOf([&] { headsOf(accented); }) * 1e6 / static_cast<double>(accented.size()));
    }
    state.counters["accented %"] = 100.0 * static_cast<double>(accented.size()) / static_cast<double>(names.texts.size());
}
BENCHMARK(BM_SortHeads)->Unit(benchmark::kMillisecond)->Iterations(31);

// Sorting the links by their heads and building the tree, into a fresh
// list as a load does.
void BM_Assign(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const Names& names = namesOf(count);
    std::vector<NameSortHead> heads;
    std::vector<int> links;
    for (std::size_t i = 0; i < count; ++i) {
        heads.push_back(NameSortHeadOf(names.last(i), names.first(i)));
        links.push_back(static_cast<int>(i));
    }
    const std::string sample = "assign " + std::to_string(count);
    for (auto _ : state) {
        auto list = std::make_unique<NamesList>([&](int link, std::string& out) { out = names.texts[static_cast<std::size_t>(link)]; });
        gSamples[sample].push_back(millisecondsOf([&] { list->assign(links, &heads); }));
        if (list->size() != static_cast<int>(count)) state.SkipWithError("wrong size");
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Assign)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(21);

void printSummary() {
    const auto m = [](const std::string& name) { return median(gSamples[name]); };
    std::printf("\nNames list, medians on %zu usable cores:\n", usableCores());
    if (!gSamples["heads 100k"].empty()) {
        std::printf("  %-34s %9.3f ms\n", "NameSortHeadOf, 100,000 names", m("heads 100k"));
        std::printf("  %-34s %9.1f ns\n", "  per plain name", m("heads: plain"));
        std::printf("  %-34s %9.1f ns\n", "  per accented name", m("heads: accented"));
    }
    for (const char* name : {"assign 100000", "assign 1000000"})
        if (!gSamples[name].empty()) std::printf("  %-34s %9.3f ms\n", name, m(name));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
