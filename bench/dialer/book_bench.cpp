// A 100,000-entry book with realistic field lengths (about 9 MB on disk):
// loading it, saving it, adding to it, one keystroke of find as you type,
// and the memory it holds; and the same at 1,000,000 entries.
//
// Each figure stands beside its floor, measured in the same run: loading
// beside reading the same bytes from the page cache (into memory already in
// use); saving beside writing them to a new file, fsync and rename; the
// memory (RSS above an empty book's, in a fresh process) beside the file's
// size. The summary at the end prints ours, the floor and the ratio, with
// the goal. bench/run.sh runs it on one core and on all.
//
//   build/bench/bench_dialer_book
#include "bookfile.h"
#include "safefile.h"
#include "scratch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kEntries = 100000;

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

std::vector<Entry> realisticEntries(int count) {
    std::mt19937 rng(1868);
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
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
    return entries;
}

const Book& bigBook() {
    static const Book book = [] {
        Book b;
        b.assign(realisticEntries(kEntries));
        return b;
    }();
    return book;
}

const Book& millionBook() {
    static const Book book = [] {
        Book b;
        b.assign(realisticEntries(10 * kEntries));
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

// The floor of a load: the file's bytes read from the page cache into
// memory already in use (the same buffer every round), nothing else done.
// A load also pays for the fresh memory it fills, which "read into fresh
// memory" shows beside it.
void plainRead(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bytes.resize(static_cast<std::size_t>(std::filesystem::file_size(path)));
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// Loading, and in turns the floor.
void BM_LoadBook(benchmark::State& state) {
    const std::string& path = bookFile();
    std::string warm;
    plainRead(path, warm);
    for (auto _ : state) {
        gSamples["load floor"].push_back(millisecondsOf([&] { plainRead(path, warm); }));
        std::string bytes;
        gSamples["load: fresh read"].push_back(millisecondsOf([&] { plainRead(path, bytes); }));
        benchmark::DoNotOptimize(bytes);
        auto book = std::make_unique<Book>();
        gSamples["load"].push_back(millisecondsOf([&] {
            const LoadResult r = LoadBook(path, *book);
            if (!r.ok() || book->size() != kEntries) state.SkipWithError("load failed");
        }));
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_LoadBook)->Unit(benchmark::kMillisecond)->Iterations(15);

// Writing the bytes to a new file beside the old one, fsync and rename: what
// any crash-safe save must do.
void writeFsyncRename(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), path.c_str());
}

// The book as the dialer saves it: read from its file, a few entries
// changed since (one in a hundred).
const Book& loadedAndEdited() {
    static const Book& book = *[] {
        auto* b = new Book;
        (void)LoadBook(bookFile(), *b);
        for (int i = 0; i < b->size(); i += 100) b->at(i).field(Field::City) = "Hereford";
        return b;
    }();
    return book;
}

// Saving, and in turns the floor, to files of their own in the same folder:
// a book read from its file with some entries changed (what the dialer
// saves), and one whose entries were all made in memory (after an import).
void BM_SaveBook(benchmark::State& state) {
    const std::string path = benchFolder() + "/save.bok", floorPath = benchFolder() + "/floor.bok";
    std::string bytes;
    (void)EncodeBook(loadedAndEdited(), bytes);
    for (auto _ : state) {
        gSamples["save floor"].push_back(millisecondsOf([&] { writeFsyncRename(floorPath, bytes); }));
        gSamples["save"].push_back(millisecondsOf([&] {
            if (!SaveBook(path, loadedAndEdited()).ok()) state.SkipWithError("save failed");
        }));
        gSamples["save made"].push_back(millisecondsOf([&] {
            if (!SaveBook(path, bigBook()).ok()) state.SkipWithError("save failed");
        }));
        // Where the save's time goes: the encoding, and the safe replacement
        // (its write, fsync, backup link, renames and folder fsync); the
        // save itself writes the first entries while it encodes the last.
        std::string encoded;
        gSamples["save: encode"].push_back(millisecondsOf([&] { (void)EncodeBook(bigBook(), encoded); }));
        gSamples["save: replace"].push_back(millisecondsOf([&] {
            (void)replaceFile(path, encoded, BackupPath(path), 0644);
        }));
    }
}
BENCHMARK(BM_SaveBook)->Unit(benchmark::kMillisecond)->Iterations(15);

// Typing names letter by letter: each iteration is one keystroke.
void BM_FindAsYouType(benchmark::State& state) {
    const Book& book = state.range(0) == kEntries ? bigBook() : millionBook();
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
BENCHMARK(BM_FindAsYouType)->Arg(kEntries)->Arg(10 * kEntries)->Unit(benchmark::kMicrosecond);

// One "Add Name" into a full book (100,000 and 1,000,000 entries): the
// sorted insert; the same cost at both sizes but for the tree's depth.
void BM_AddEntry(benchmark::State& state) {
    Book book(state.range(0) == kEntries ? bigBook() : millionBook());
    std::mt19937 rng(11);
    std::vector<Entry> adds(1000);
    for (Entry& e : adds) {
        e.field(Field::LastName) = word(rng, 3, 10);
        e.field(Field::FirstName) = word(rng, 3, 8);
    }
    std::size_t i = 0;
    for (auto _ : state) book.AddEntry(adds[i++ % adds.size()]);
    // The summary's figure: a thousand more adds, timed whole.
    const double ms = millisecondsOf([&] {
        for (const Entry& e : adds) book.AddEntry(e);
    });
    gSamples["add " + std::to_string(state.range(0))].push_back(ms);  // ms per 1000 = us per add
}
BENCHMARK(BM_AddEntry)->Arg(kEntries)->Arg(10 * kEntries)->Unit(benchmark::kMicrosecond);

// Memory a decoded book holds, as times its size on disk: a realistic book,
// and the worst case, a file of zeros (one empty entry per 36 bytes).
// Target: a few times the file's size; 3.6 MB of zeros is 100,000 entries.
std::size_t heapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

void decodeAndMeasure(benchmark::State& state, const std::string& bytes, const std::string& name) {
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto book = std::make_unique<Book>();
        DecodeBook(bytes, *book);
        const std::size_t after = heapInUse();
        state.counters["times_file_size"] = static_cast<double>(after - before) / static_cast<double>(bytes.size());
        state.counters["bytes_per_entry"] = static_cast<double>(after - before) / book->size();
        gSamples[name].push_back(static_cast<double>(after - before) / 1e6);
        gSamples[name + " file"].push_back(static_cast<double>(bytes.size()) / 1e6);
    }
}

void BM_MemoryOfARealBook(benchmark::State& state) {
    std::string bytes;
    (void)EncodeBook(bigBook(), bytes);
    decodeAndMeasure(state, bytes, "memory, realistic");
}
BENCHMARK(BM_MemoryOfARealBook)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemoryOfABookOfZeros(benchmark::State& state) {
    decodeAndMeasure(state, std::string(36 * kEntries, '\0'), "memory, empty entries");
}
BENCHMARK(BM_MemoryOfABookOfZeros)->Unit(benchmark::kMillisecond)->Iterations(3);

// The resident memory a loaded book adds to the program's, as times the
// file's size: RSS with the book loaded less RSS with an empty book.
long residentKilobytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Run in a fresh process of its own (this program again, see main), so
// that no memory freed earlier is reused.
std::pair<double, double> residentAboveEmpty(const std::string& path) {
    const std::string command =
        "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' --resident-above-empty '" + path + "'";
    std::FILE* child = ::popen(command.c_str(), "r");
    double loaded = 0, allRead = 0;
    if (child) {
        if (std::fscanf(child, "%lf %lf", &loaded, &allRead) != 2) loaded = allRead = 0;
        ::pclose(child);
    }
    return {loaded, allRead};
}

// Prints the RSS a loaded book adds, then the same once every entry's
// texts were read (each then holds them decoded).
int measureResidentAboveEmpty(const std::string& path) {
    auto book = std::make_unique<Book>();
    const long before = residentKilobytes();
    (void)LoadBook(path, *book);
    std::printf("%f\n", static_cast<double>(residentKilobytes() - before) * 1024);
    std::size_t read = 0;
    for (const Entry& e : book->entries()) read += e.textSize();
    benchmark::DoNotOptimize(read);
    std::printf("%f\n", static_cast<double>(residentKilobytes() - before) * 1024);
    return 0;
}

void BM_ResidentMemory(benchmark::State& state) {
    const bool million = state.range(0) != kEntries;
    const std::string path = million ? benchFolder() + "/million-rss.bok" : bookFile();
    if (million && !std::filesystem::exists(path)) (void)SaveBook(path, millionBook());
    const std::string name = million ? "rss 1M" : "rss 100k";
    for (auto _ : state) {
        const auto [loaded, allRead] = residentAboveEmpty(path);
        const double file = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
        gSamples[name].push_back(loaded / 1e6);
        gSamples[name + " file"].push_back(file);
        gSamples[name + ", every entry read"].push_back(allRead / 1e6);
        gSamples[name + ", every entry read file"].push_back(file);
    }
}
BENCHMARK(BM_ResidentMemory)->Arg(kEntries)->Arg(10 * kEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Loading and saving 1,000,000 entries: the per-entry cost must not grow.
void BM_MillionLoadAndSave(benchmark::State& state) {
    const std::string path = benchFolder() + "/million.bok";
    if (!SaveBook(path, millionBook()).ok()) state.SkipWithError("save failed");
    std::string warm;
    plainRead(path, warm);
    for (auto _ : state) {
        auto book = std::make_unique<Book>();
        gSamples["load 1M"].push_back(millisecondsOf([&] { (void)LoadBook(path, *book); }));
        gSamples["save 1M"].push_back(millisecondsOf([&] { (void)SaveBook(path, *book); }));
        std::string encoded;
        (void)EncodeBook(*book, encoded);
        gSamples["save 1M floor"].push_back(millisecondsOf([&] { writeFsyncRename(path + ".floor", encoded); }));
        gSamples["load 1M floor"].push_back(millisecondsOf([&] { plainRead(path, warm); }));
        std::string bytes;
        gSamples["load 1M: fresh read"].push_back(millisecondsOf([&] { plainRead(path, bytes); }));
    }
}
BENCHMARK(BM_MillionLoadAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void printSummary() {
    const auto m = [](const std::string& name) { return median(gSamples[name]); };
    const auto line = [](const char* what, double ours, double floor, const char* unit, const char* goal) {
        std::printf("  %-40s %9.2f %-3s floor %9.2f %-3s ratio %7.2f  %s\n", what, ours, unit, floor, unit,
                    floor > 0 ? ours / floor : 0.0, goal);
    };
    std::printf("\nBooks, medians (ours, floor, ratio, goal):\n");
    if (!gSamples["load"].empty()) {
        line("load 100,000 entries", m("load"), m("load floor"), "ms", "goal ratio <= 5 all cores, 12 one core");
        line("  read into fresh memory", m("load: fresh read"), m("load floor"), "ms", "");
    }
    if (!gSamples["save"].empty()) {
        line("save 100,000 entries, 1% changed", m("save"), m("save floor"), "ms", "goal ratio <= 1.5 all cores, 2 one core");
        line("save 100,000 entries made in memory", m("save made"), m("save floor"), "ms", "goal ratio <= 1.5 all cores, 2 one core");
        line("  encoding those alone, into memory", m("save: encode"), m("save floor"), "ms", "");
        line("  the safe replace alone", m("save: replace"), m("save floor"), "ms", "(+ backup, folder fsync)");
    }
    if (!gSamples["load 1M"].empty()) {
        line("load 1,000,000 entries", m("load 1M"), m("load 1M floor"), "ms", "goal ratio <= 5 all cores, 12 one core");
        line("  read into fresh memory", m("load 1M: fresh read"), m("load 1M floor"), "ms", "");
        line("save 1,000,000 entries", m("save 1M"), m("save 1M floor"), "ms", "goal ratio <= 1.5 all cores, 2 one core");
    }
    if (!gSamples["add 1000000"].empty())
        line("AddEntry at 1,000,000 (us)", m("add 1000000"), m("add 100000"), "us", "floor: at 100,000; O(log n)");
    for (const char* name : {"rss 100k", "rss 1M", "rss 100k, every entry read", "rss 1M, every entry read"})
        if (!gSamples[name].empty())
            line(name, m(name), m(std::string(name) + " file"), "MB", "goal ratio <= 2.5 (RSS above an empty book's; floor: the file)");
    for (const char* name : {"memory, realistic", "memory, empty entries"})
        if (!gSamples[name].empty())
            line(name, m(name), m(std::string(name) + " file"), "MB", "goal ratio <= 3 (floor: the file)");
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--resident-above-empty") return measureResidentAboveEmpty(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    std::filesystem::remove_all(benchFolder());
    return 0;
}
