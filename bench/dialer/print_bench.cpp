// Printing all entries of a book, from the book as loaded (unsorted) each
// time:
//   PrintAllEntriesOfABook   the sort by last name and every layout line,
//                            into the recording printer (no device). Target
//                            for 10,000 entries: well under 1 s.
//   PrintAllEntriesToPdf     the same drawn by the real line printer into a
//                            PDF file (what a print to file or to CUPS costs
//                            before the printer's own work); the window shows
//                            the busy cursor meanwhile.
//
//   build/bench/bench_dialer_print
#include "offscreenmain.h"
#include "printers.h"
#include "printing.h"
#include "recordingprinter.h"
#include "scratch.h"

#include <QGuiApplication>
#include <QPrinter>
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string word(std::mt19937& rng, int shortest, int longest) {
    static const char* const kLetters[] = {"a", "e", "i", "o", "u", "n", "r", "s", "t", "l",
                                           "m", "d", "k", "b", "g", "h", "\xC3\xBC", "\xC3\xA9", "c", "p"};
    std::uniform_int_distribution<int> length(shortest, longest), letter(0, 19);
    std::string w;
    for (int i = length(rng); i > 0; --i) w += kLetters[letter(rng)];
    // Most names capitalised, some not, as people type them.
    if (std::bernoulli_distribution(0.9)(rng) && w[0] >= 'a' && w[0] <= 'z') w[0] = char(w[0] - 'a' + 'A');
    return w;
}

Book book(int entries) {
    std::mt19937 rng(1868);
    std::vector<Entry> all;
    for (int i = 0; i < entries; ++i) {
        Entry e;
        e.field(Field::LastName) = word(rng, 3, 10);
        e.field(Field::FirstName) = word(rng, 3, 8);
        e.field(Field::Address1) = std::to_string(i % 300) + " " + word(rng, 4, 9) + " Road";
        e.field(Field::City) = word(rng, 4, 10);
        e.field(Field::Postcode) = word(rng, 5, 7);
        e.field(Field::Country) = word(rng, 2, 8);
        e.field(Field::WorkPhone) = "0113 " + std::to_string(100000 + i);
        e.field(Field::HomePhone) = "0113 " + std::to_string(200000 + i);
        e.field(Field::Email) = word(rng, 3, 8) + "@example.org";
        e.field(Field::Custom1) = word(rng, 0, 8);
        all.push_back(std::move(e));
    }
    Book b;
    b.assign(std::move(all));
    return b;
}

void PrintAllEntriesOfABook(benchmark::State& state) {
    const Book loaded = book(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Book b = loaded;
        RecordingPrinter printer;
        state.ResumeTiming();
        PrintAllEntries(printer, b, {"Birthday", "Spouse", "Pet"});
        benchmark::DoNotOptimize(printer.endJob());
        benchmark::DoNotOptimize(printer.lines.data());
    }
}
BENCHMARK(PrintAllEntriesOfABook)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void PrintAllEntriesToPdf(benchmark::State& state) {
    const Book loaded = book(int(state.range(0)));
    ScratchFolder dir;
    for (auto _ : state) {
        state.PauseTiming();
        Book b = loaded;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("book.pdf"));
        state.ResumeTiming();
        QtLinePrinter job(printer);
        PrintAllEntries(job, b, {"Birthday", "Spouse", "Pet"});
        if (!job.endJob().ok()) state.SkipWithError("the PDF could not be written");
    }
}
BENCHMARK(PrintAllEntriesToPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks<QGuiApplication>(argc, argv); }
