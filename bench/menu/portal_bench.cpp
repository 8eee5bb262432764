// From the desktop's Activated signal to the entry's command started, with
// the launcher's main window on the real xdg-desktop-portal frontend (the
// tests' backend as the desktop) and the real desktop service starting
// /bin/true. Goal: median below 5 ms.
//
// The backend stamps each Activated with the wall clock just before it
// sends it; the time ends when the program has been started (the fork and
// exec done). Runs offscreen; needs the packages of the portal tests.
#include "FM1.h"
#include "desktop.h"
#include "fakedialogs.h"
#include "fakemci.h"
#include "offscreenmain.h"
#include "portalbus.h"
#include "portalkeystate.h"
#include "scratch.h"

#include <QApplication>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

qint64 wallMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The real desktop, noting when each start is done.
class TimedDesktop : public LinuxDesktop {
public:
    bool open(const QString& target, const QString& workingFolder) override {
        const qint64 asked = wallMicroseconds();
        const bool ok = LinuxDesktop::open(target, workingFolder);
        started.push_back(wallMicroseconds());
        starting.push_back(started.back() - asked);
        return ok;
    }
    std::vector<qint64> started;
    std::vector<qint64> starting;   // of each: the time the start itself took
};

// The Activated stamps, heard on the bus beside the launcher.
class Stamps : public QObject {
    Q_OBJECT
public:
    std::vector<qint64> sent;
public slots:
    void activated(const QDBusMessage& m) {
        if (m.arguments().size() > 2) sent.push_back(static_cast<qint64>(m.arguments()[2].toULongLong()));
    }
};

template <typename Condition>
bool spinUntil(Condition done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

void BM_ActivatedToCommandStarted(benchmark::State& state) {
    PortalBus bus;
    if (!bus.error().isEmpty()) {
        state.SkipWithError(bus.error().toStdString().c_str());
        return;
    }
    ScratchFolder dir;
    {
        QFile file(dir.filePath(QStringLiteral("key.bok")));
        if (!file.open(QIODevice::WriteOnly)) return state.SkipWithError("no scratch folder");
        file.write(QByteArray::fromStdString(encodeRecord(makeEntry("True", "/bin/true", "CTRL+ALT+K", kKindOpen))));
    }
    std::string why;
    auto source = PortalKeyState::open(bus.connection(), &why);
    if (!source) return state.SkipWithError(why.c_str());
    PortalKeyState* portal = source.get();
    FakeDialogs dialogs;
    TimedDesktop desktop;
    FakeMci mci;
    FM1 window(LauncherServices{dialogs, desktop, mci, dir.filePath(QStringLiteral("hotkey.INI")).toStdString(),
                                std::move(source), std::string(), dir.filePath(QStringLiteral("key.bok")), dir.filePath(QStringLiteral("bin")),
                                QString()});
    window.Form_Load();
    Stamps stamps;
    bus.connection().connect(QStringLiteral("org.freedesktop.portal.Desktop"),
                             QStringLiteral("/org/freedesktop/portal/desktop"),
                             QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"),
                             &stamps, SLOT(activated(QDBusMessage)));
    if (!spinUntil([&] { return !portal->session().isEmpty() && !bus.binds().isEmpty(); }))
        return state.SkipWithError("nothing was bound");

    std::vector<double> ms, startMs;
    for (auto _ : state) {
        const std::size_t before = desktop.started.size();
        bus.activate(QStringLiteral("ctrl+alt+k"));
        if (!spinUntil([&] { return desktop.started.size() > before && stamps.sent.size() > ms.size(); }))
            return state.SkipWithError("Activated ran nothing");
        const double latency = (desktop.started[before] - stamps.sent.back()) / 1000.0;
        ms.push_back(latency);
        startMs.push_back(desktop.starting[before] / 1000.0);
        state.SetIterationTime(latency / 1000.0);
        bus.deactivate(QStringLiteral("ctrl+alt+k"));
        spinUntil([&] { return !portal->anyDown(); });
        // Presses closer than the poll's beat are taken as one hold: the
        // next tap comes as a finger's would, after it.
        QElapsedTimer gap;
        gap.start();
        spinUntil([&] { return gap.elapsed() > PortalKeyState::kBeatMs + 10; });
    }
    std::sort(ms.begin(), ms.end());
    std::sort(startMs.begin(), startMs.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    // Of the whole: the fork and exec of the command (the rest is the
    // signal's way through the frontend and the launcher's tick).
    state.counters["start_median_ms"] = startMs[startMs.size() / 2];
    state.counters["goal_ms"] = 5;
}
BENCHMARK(BM_ActivatedToCommandStarted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks<QApplication>(argc, argv); }

#include "portal_bench.moc"
