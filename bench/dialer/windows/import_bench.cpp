// "&Import Contacts..." on the main window (offscreen) with a file of
// 100,000 cards: the file is read, the cards become entries, they join the
// book and the list is laid out and painted again. What the user waits for.
//
//   build/bench/bench_dialer_import
#include "../offscreenmain.h"
#include "../vcardcards.h"
#include "fakedesktop.h"
#include "fakedialogs.h"
#include "frmMain.h"
#include "scratch.h"

#include <QAction>
#include <QApplication>
#include <QListView>
#include <benchmark/benchmark.h>

namespace {

void ImportFile(benchmark::State& state) {
    ScratchFolder dir;
    const std::string file = dir.file("contacts.vcf");
    const std::string& text = benchcards::cards();
    spit(file, text);
    FakeDialogs dialogs;
    FakeDesktop desktop;
    for (auto _ : state) {
        state.PauseTiming();
        DialerServices services{.dialogs = dialogs,
                                .desktop = desktop,
                                .addressIni = dir.file("ADDRESS.INI"),
                                .windowSettings = dir.filePath("Ombrel.ini"),
                                .helpFolder = {},
                                .later = {}};
        auto window = std::make_unique<frmMain>(std::move(services));
        window->Form_Load();
        window->show();
        QCoreApplication::processEvents();
        dialogs.fileAnswers.push_back(QString::fromStdString(file));
        state.ResumeTiming();

        window->mnuimport->trigger();
        window->List1->doItemsLayout();
        window->List1->repaint();

        state.PauseTiming();
        if (window->List1->model()->rowCount() != benchcards::kCards) state.SkipWithError("not all were listed");
        window.reset();
        state.ResumeTiming();
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(ImportFile)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks<QApplication>(argc, argv); }
