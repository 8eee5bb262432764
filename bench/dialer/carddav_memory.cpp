// What an endless reply costs the sync's transport in memory: quirkserver.py
// sends a listing's body without end at full loopback speed, and each of
// --parallel processes fetches it through QtHttpClient on a thread of its
// own (as the sync runs), with the reply cap at --cap MiB. Each process
// reports its peak resident memory (VmHWM) over what it held before the
// request; the run fails when one grew by more than the cap and --slack MiB.
//
//   bench_dialer_carddav_memory [--parallel 4] [--cap 128] [--slack 16] [--runs 1]
#include "qthttp.h"
#include "serveraccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace carddav;

namespace {

long vmHwmKib() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// Resets the high-water mark to what is resident now (Linux 4.0 and later).
void resetHwm() {
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

QString option(const QStringList& args, const QString& name, const QString& fallback) {
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

// One process, one request: prints "grown_kib mib_per_s error".
int child(const std::string& server, std::size_t cap) {
    TransportLimits limits;
    limits.maxBody = cap;
    std::string error;
    double mibPerS = 0;
    long before = 0, after = 0;
    QThread* worker = QThread::create([&] {
        QtHttpClient client(AccessTo(server, "", ""), limits);
        // Warm up (TLS and network libraries loaded, one connection made)
        // on a request the server answers normally.
        client.send({{"GET", server + "/_seen", {}, {}}});
        resetHwm();
        before = vmHwmKib();
        QElapsedTimer t;
        t.start();
        const HttpResponse r = client.send({Propfind(server + "/c/", "", 1)}).front();
        mibPerS = static_cast<double>(cap >> 20) / (static_cast<double>(t.nsecsElapsed()) / 1e9);
        after = vmHwmKib();
        error = r.error;
    });
    worker->start();
    worker->wait();
    delete worker;
    std::printf("%ld %.0f %s\n", after - before, mibPerS, error.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const std::size_t cap = std::size_t{option(args, "--cap", "128").toULong()} << 20;
    if (args.contains("--child")) return child(option(args, "--child", "").toStdString(), cap);

    const int parallel = option(args, "--parallel", "4").toInt();
    const int runs = option(args, "--runs", "1").toInt();
    const long slackKib = option(args, "--slack", "16").toLong() << 10;
    QTemporaryDir dir;
    const QString portFile = dir.filePath("port");
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedChannels);
    server.start("python3", {QStringLiteral(SUITE_SOURCE_DIR "/tests/dialer/carddav/quirkserver.py"), "--port-file",
                             portFile, "--quirk", "endless-body"});
    for (int i = 0; i < 400 && !QFile::exists(portFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    QFile port(portFile);
    if (!port.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "quirkserver.py did not start\n");
        return 2;
    }
    const QString url = "http://127.0.0.1:" + QString::fromLatin1(port.readAll().trimmed());

    std::printf("cap %zu MiB, %d processes at once, %d run(s); allowed growth %ld MiB\n", cap >> 20, parallel, runs,
                (static_cast<long>(cap >> 10) + slackKib) >> 10);
    std::printf("%-4s %-4s %12s %12s %10s  %s\n", "run", "proc", "grown MiB", "over cap", "MiB/s", "reason");
    bool ok = true;
    long worst = 0;
    for (int run = 0; run < runs; ++run) {
        std::vector<std::unique_ptr<QProcess>> kids;
        for (int k = 0; k < parallel; ++k) {
            kids.push_back(std::make_unique<QProcess>());
            kids.back()->start(app.applicationFilePath(),
                               {"--child", url, "--cap", QString::number(cap >> 20)});
        }
        for (int k = 0; k < parallel; ++k) {
            QProcess& p = *kids[static_cast<std::size_t>(k)];
            p.waitForFinished(300000);
            const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
            const long grown = out.size() >= 2 ? out.at(0).toLong() : -1;
            const QByteArray reason = out.size() > 2 ? out.mid(2).join(' ') : QByteArray("(no report)");
            const long over = grown - static_cast<long>(cap >> 10);
            worst = std::max(worst, grown);
            const bool fine = grown >= 0 && grown <= static_cast<long>(cap >> 10) + slackKib &&
                              reason.startsWith("the server's reply was larger than");
            ok = ok && fine;
            std::printf("%-4d %-4d %12.1f %12.1f %10s  %s%s\n", run + 1, k + 1, grown / 1024.0, over / 1024.0,
                        out.size() >= 2 ? out.at(1).constData() : "-", reason.constData(), fine ? "" : "  <-- FAIL");
        }
    }
    std::printf("worst growth %.1f MiB (cap %zu MiB): %s\n", worst / 1024.0, cap >> 20, ok ? "within" : "OVER");
    server.kill();
    server.waitForFinished();
    return ok ? 0 : 1;
}
