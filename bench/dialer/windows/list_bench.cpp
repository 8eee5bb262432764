// The main window on a book of 100,000 entries, and of 1,000,000 (offscreen):
//   OpenAndShow   frmMain is built, loads the book (a big one in the
//                 background) and is shown and painted: what the user
//                 waits for before the window is there.
//   OpenAndList   the same until the list is filled, laid out and painted.
//   ListOnly      the names model of an already-read book is reset and the
//                 view laid out again: the listing part alone.
//   FindKeystroke one change of the find text selects a name and fills the
//                 boxes.
//   UpdateOne     Update on a selected entry: it is listed again elsewhere.
//
//   build/bench/bench_dialer_list
#include "../offscreenmain.h"
#include "fakedesktop.h"
#include "fakedialogs.h"
#include "frmMain.h"
#include "namesmodel.h"
#include "scratch.h"

#include <QApplication>
#include <QDir>
#include <QListView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr int kEntries = 100000;

std::string name(std::mt19937& rng) {
    static const char* const syllables[] = {"an", "ber", "cor", "dal", "el", "fin", "gar", "hol",
                                            "is", "jun", "kel", "lor", "mar", "nor", "os", "pet",
                                            "quin", "ros", "sm", "tor", "ul", "ven", "wil", "ö"};
    std::uniform_int_distribution<int> count(2, 4), pick(0, 23);
    std::string text;
    for (int n = count(rng); n > 0; --n) text += syllables[pick(rng)];
    if (text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

struct BigBook {
    ScratchFolder dir;
    std::string ini;
    explicit BigBook(int count) {
        std::mt19937 rng(2024);
        std::vector<Entry> entries(static_cast<std::size_t>(count));
        for (Entry& e : entries) {
            e.field(Field::LastName) = name(rng);
            e.field(Field::FirstName) = name(rng);
            e.field(Field::Address1) = "12 " + name(rng) + " Street";
            e.field(Field::City) = name(rng);
            e.field(Field::Postcode) = std::to_string(rng() % 90000 + 10000);
            e.field(Field::HomePhone) = "0" + std::to_string(rng() % 900000000 + 100000000);
            e.field(Field::Email) = e.field(Field::FirstName) + "@example.com";
        }
        Book book;
        book.assign(std::move(entries));
        const std::string path = dir.filePath("big.bok").toStdString();
        ini = dir.filePath("ADDRESS.INI").toStdString();
        const SaveResult saved = SaveBook(path, book);
        if (!saved.ok() || !SettingsFile(ini).WriteBookPath(path)) {
            std::fprintf(stderr, "cannot write the book: %s\n", saved.status.text().c_str());
            std::exit(1);
        }
    }
};

BigBook& bigBook(int count = kEntries) {
    if (count == kEntries) {
        static BigBook book(kEntries);
        return book;
    }
    static BigBook million(10 * kEntries);
    return million;
}

FakeDialogs dialogs;
FakeDesktop desktop;

// The window built, loaded and shown, painted once; a big book may still
// be being read then.
std::unique_ptr<frmMain> showWindow(int count) {
    DialerServices services{.dialogs = dialogs, .desktop = desktop};
    services.addressIni = bigBook(count).ini;
    services.windowSettings = bigBook(count).dir.filePath("Ombrel.ini");
    auto window = std::make_unique<frmMain>(std::move(services));
    window->Form_Load();
    window->show();
    QCoreApplication::processEvents();
    window->repaint();
    return window;
}

// The same, and the list filled and painted.
std::unique_ptr<frmMain> openWindow(int count = kEntries) {
    auto window = showWindow(count);
    while (window->bookLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    window->List1->repaint();
    return window;
}

void OpenAndShow(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    bigBook(count);
    for (auto _ : state) {
        auto window = showWindow(count);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = count;
}
BENCHMARK(OpenAndShow)->Arg(kEntries)->Unit(benchmark::kMillisecond)->MinTime(3);
// A set count: the untimed wait for the read behind the window would make
// a minimum time take hundreds of rounds.
BENCHMARK(OpenAndShow)->Arg(10 * kEntries)->Unit(benchmark::kMillisecond)->Iterations(8);

void OpenAndList(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    bigBook(count);
    for (auto _ : state) {
        auto window = openWindow(count);
        if (window->List1->model()->rowCount() != count) state.SkipWithError("the book was not listed");
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = count;
}
BENCHMARK(OpenAndList)->Arg(kEntries)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(OpenAndList)->Arg(10 * kEntries)->Unit(benchmark::kMillisecond)->Iterations(8);

void ListOnly(benchmark::State& state) {
    auto window = openWindow();
    const std::vector<Entry> entries(window->book().entries().begin(), window->book().entries().end());
    for (auto _ : state) {
        window->book().assign(entries);
        window->List1->doItemsLayout();
        window->List1->repaint();
    }
}
BENCHMARK(ListOnly)->Unit(benchmark::kMillisecond)->MinTime(3);

void FindKeystroke(benchmark::State& state) {
    auto window = openWindow(static_cast<int>(state.range(0)));
    const QString typed[] = {"S", "Sm", "Sma", "Smar", "Kel", "Ö", "Zz"};
    std::size_t i = 0;
    for (auto _ : state) {
        window->findName(typed[i++ % std::size(typed)]);
        benchmark::DoNotOptimize(window->currentEntry());
    }
}
BENCHMARK(FindKeystroke)->Arg(kEntries)->Arg(10 * kEntries)->Unit(benchmark::kMicrosecond);

void UpdateOne(benchmark::State& state) {
    auto window = openWindow();
    std::mt19937 rng(7);
    for (auto _ : state) {
        window->findName(QString::fromStdString(name(rng).substr(0, 2)));
        window->cmdUpdate_Click();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(UpdateOne)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks<QApplication>(argc, argv); }
