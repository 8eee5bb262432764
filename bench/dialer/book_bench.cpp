// A 100,000-entry book with realistic field lengths (about 9 MB on disk):
// loading it, saving it, and one keystroke of find as you type.
//
//   build/bench/bench_dialer_book
#include "bookfile.h"
#include "scratch.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kEntries = 100000;

// Words of a given length range, Windows-1252 letters included now and then.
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

std::string digits(std::mt19937& rng, int n) {
    std::uniform_int_distribution<int> digit(0, 9);
    std::string d;
    for (int i = 0; i < n; ++i) d += static_cast<char>('0' + digit(rng));
    return d;
}

// Some fields are often empty, as in a real address book.
std::string sometimes(std::mt19937& rng, double chance, std::string text) {
    return std::bernoulli_distribution(chance)(rng) ? text : std::string();
}

const Book& bigBook() {
    static const Book book = [] {
        std::mt19937 rng(1868);
        std::vector<Entry> entries;
        for (int i = 0; i < kEntries; ++i) {
            Entry e;
            e.field(Field::LastName) = word(rng, 3, 10);
            e.field(Field::FirstName) = word(rng, 3, 8);
            e.field(Field::Address1) = digits(rng, 2) + " " + word(rng, 4, 9);
            e.field(Field::Address2) = sometimes(rng, 0.2, "Flat " + digits(rng, 1));
            e.field(Field::City) = word(rng, 4, 8);
            e.field(Field::State) = sometimes(rng, 0.5, word(rng, 2, 3));
            e.field(Field::Postcode) = digits(rng, 5);
            e.field(Field::Country) = sometimes(rng, 0.3, word(rng, 3, 8));
            e.field(Field::WorkPhone) = sometimes(rng, 0.3, digits(rng, 10));
            e.field(Field::HomePhone) = sometimes(rng, 0.5, digits(rng, 10));
            e.field(Field::Email) = sometimes(rng, 0.3, word(rng, 3, 7) + "@" + word(rng, 4, 7) + ".com");
            e.field(Field::Web) = sometimes(rng, 0.1, "www." + word(rng, 4, 10) + ".com");
            e.field(Field::Cell) = sometimes(rng, 0.3, digits(rng, 11));
            e.field(Field::Pager) = sometimes(rng, 0.05, digits(rng, 10));
            e.field(Field::Custom1) = sometimes(rng, 0.1, word(rng, 3, 10));
            e.field(Field::Comments) = sometimes(rng, 0.1, word(rng, 5, 25));
            entries.push_back(std::move(e));
        }
        Book b;
        b.assign(std::move(entries));
        return b;
    }();
    return book;
}

std::string benchFolder() {
    static const ScratchFolder folder;
    return folder.path().string();
}

const std::string& bookFile() {
    static const std::string file = [] {
        const std::string path = benchFolder() + "/big.bok";
        SaveBook(path, bigBook());
        return path;
    }();
    return file;
}

void BM_LoadBook(benchmark::State& state) {
    const std::string& path = bookFile();
    for (auto _ : state) {
        Book book;
        LoadResult r = LoadBook(path, book);
        if (!r.ok() || book.size() != kEntries) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(book);
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_LoadBook)->Unit(benchmark::kMillisecond);

void BM_SaveBook(benchmark::State& state) {
    const std::string path = benchFolder() + "/save.bok";
    for (auto _ : state) {
        if (!SaveBook(path, bigBook()).ok()) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveBook)->Unit(benchmark::kMillisecond);

// Typing names letter by letter: each iteration is one keystroke.
void BM_FindAsYouType(benchmark::State& state) {
    const Book& book = bigBook();
    std::vector<std::string> keystrokes;
    std::mt19937 rng(37);
    std::uniform_int_distribution<int> pick(0, book.size() - 1);
    for (int i = 0; i < 200; ++i) {
        const std::string name = ListText(book.at(pick(rng)));
        for (std::size_t n = 0; n <= name.size(); ++n) keystrokes.push_back(name.substr(0, n));
    }
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(book.names().findPrefix(keystrokes[k]));
        k = (k + 1) % keystrokes.size();
    }
}
BENCHMARK(BM_FindAsYouType)->Unit(benchmark::kMicrosecond);

// One "Add Name" into a full book: the sorted insert.
void BM_AddEntry(benchmark::State& state) {
    Book book = bigBook();
    Entry e;
    e.field(Field::LastName) = "Mo";
    e.field(Field::FirstName) = "Ann";
    for (auto _ : state) book.AddEntry(e);
}
BENCHMARK(BM_AddEntry)->Unit(benchmark::kMicrosecond);

// Memory a decoded book holds, as times its size on disk: a realistic book,
// and the worst case, a file of zeros (one empty entry per 36 bytes).
// Target: a few times the file's size; 3.6 MB of zeros is 100,000 entries.
std::size_t heapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

void decodeAndMeasure(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto book = std::make_unique<Book>();
        DecodeBook(bytes, *book);
        const std::size_t after = heapInUse();
        state.counters["times_file_size"] = static_cast<double>(after - before) / static_cast<double>(bytes.size());
        state.counters["bytes_per_entry"] = static_cast<double>(after - before) / book->size();
    }
}

void BM_MemoryOfARealBook(benchmark::State& state) {
    std::string bytes;
    (void)EncodeBook(bigBook(), bytes);
    decodeAndMeasure(state, bytes);
}
BENCHMARK(BM_MemoryOfARealBook)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemoryOfABookOfZeros(benchmark::State& state) {
    decodeAndMeasure(state, std::string(36 * kEntries, '\0'));
}
BENCHMARK(BM_MemoryOfABookOfZeros)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(benchFolder());
    return 0;
}
