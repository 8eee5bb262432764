// A private CUPS scheduler for printing tests: its own configuration, spool
// and socket in a scratch folder, one queue "suite" (the default) for a
// printer of our own (kPpd: letter, A4, envelopes) whose backend writes each
// job's document to out/job-N and its options to out/options-N, and
// pdftotext to read a job back. Works as root and as a normal user; the
// scheduler ends with the object (and with the test process, should it die).
//
// The process's CUPS_SERVER points at the private socket from start() on;
// libcups keeps that choice for the life of the process, so a test program
// starts one scheduler and shares it.
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "scratch.h"

#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

class PrivateCups {
public:
    PrivateCups() = default;
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;
    ~PrivateCups() { stop(); }

    // Empty on success, else why the scheduler could not run.
    std::string start() {
        const QString cupsd = findProgram("cupsd", {"/usr/sbin"});
        if (cupsd.isEmpty()) return "cupsd is not installed (Debian cups-daemon)";
        if (findProgram("lpadmin", {"/usr/sbin"}).isEmpty()) return "lpadmin is not installed (Debian cups-client)";
        if (findProgram("pdftotext", {}).isEmpty()) return "pdftotext is not installed (Debian poppler-utils)";
        const QString root = dir_.qpath();
        for (const char* sub : {"spool", "tmp", "cache", "state", "log", "out", "bin/backend"})
            QDir().mkpath(root + "/" + sub);
        // The scheduler's programs, with our backend beside the system's.
        for (const char* sub : {"cgi-bin", "daemon", "filter", "monitor", "notifier"})
            QFile::link(QStringLiteral("/usr/lib/cups/") + sub, root + "/bin/" + sub);
        const QString backend = root + "/bin/backend/suitefile";
        write(backend,
              "#!/bin/sh\n"
              "# Writes the job's document to the folder of the device URI, whole or not at all.\n"
              "[ $# -eq 0 ] && { echo 'direct suitefile \"Unknown\" \"Job to a file\"'; exit 0; }\n"
              "out=\"${DEVICE_URI#suitefile:}/job-$1\"\n"
              "printf '%s\\n' \"$5\" > \"${DEVICE_URI#suitefile:}/options-$1\"\n"
              "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
        // Owner-only programs run as the scheduler's own user (root or us).
        QFile::setPermissions(backend, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        write(root + "/cups-files.conf",
              "ServerRoot " + root + "\nRequestRoot " + root + "/spool\nTempDir " + root + "/tmp\nCacheDir " + root +
                  "/cache\nStateDir " + root + "/state\nAccessLog " + root + "/log/access_log\nErrorLog " + root +
                  "/log/error_log\nPageLog " + root + "/log/page_log\nServerBin " + root +
                  "/bin\nDataDir /usr/share/cups\nSandboxing Relaxed\n");
        socket_ = root + "/cups.sock";
        write(root + "/cupsd.conf",
              "Listen " + socket_ +
                  "\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");

        qputenv("CUPS_SERVER", socket_.toLocal8Bit());
        daemon_.setProgram(cupsd);
        daemon_.setArguments({"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        daemon_.start();
        if (!daemon_.waitForStarted(10000)) return "cupsd did not start: " + daemon_.errorString().toStdString();

        const QDeadlineTimer deadline(20000);
        while (run("lpstat", {"-r"}) != 0) {
            if (daemon_.state() != QProcess::Running || deadline.hasExpired())
                return "cupsd did not answer: " + QString::fromLocal8Bit(daemon_.readAll()).toStdString() +
                       log().toStdString();
            QThread::msleep(50);
        }
        write(root + "/suite.ppd", QString::fromLatin1(kPpd));
        if (run("lpadmin", {"-p", "suite", "-E", "-v", "suitefile:" + root + "/out", "-P", root + "/suite.ppd"}) != 0 ||
            run("lpadmin", {"-d", "suite"}) != 0)
            return "lpadmin could not add the queue: " + output_.toStdString();
        return {};
    }

    void stop() {
        if (daemon_.state() == QProcess::NotRunning) return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(10000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }

    QString queue() const { return QStringLiteral("suite"); }

    // Makes the queue refuse new jobs (cupsreject), or take them again.
    bool refuseJobs(bool refuse) { return run(refuse ? "cupsreject" : "cupsaccept", {queue()}) == 0; }

    // The document of job `n` (from 1) once written; empty if none came.
    QString waitForJob(int n, int ms = 30000) const {
        const QString file = dir_.qpath() + "/out/job-" + QString::number(n);
        const QDeadlineTimer deadline(ms);
        while (!QFile::exists(file)) {
            if (deadline.hasExpired()) return {};
            QThread::msleep(50);
        }
        return file;
    }
    // The options CUPS gave the printer with job `n` ("PageSize=Env10 ..."),
    // once its document is written.
    QString jobOptions(int n) const {
        QFile f(dir_.qpath() + "/out/options-" + QString::number(n));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
    }
    int jobsWritten() const { return int(QDir(dir_.qpath() + "/out").entryList({"job-*"}, QDir::Files).size()); }

    // The text of a PDF, laid out as printed (pdftotext -layout).
    static QString text(const QString& pdf) {
        QProcess p;
        p.start(findProgram("pdftotext", {}), {"-layout", pdf, "-"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The names of the fonts a PDF embeds (pdffonts).
    static QString fonts(const QString& pdf) {
        QProcess p;
        p.start(findProgram("pdffonts", {}), {pdf});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Keeps a printed document among the test artefacts, for a person to look at.
    static void keep(const QString& pdf, const QString& name) {
        const QString folder = qEnvironmentVariable("ARTEFACTS");
        if (folder.isEmpty() || pdf.isEmpty()) return;
        QDir().mkpath(folder);
        QFile::remove(folder + "/" + name);
        QFile::copy(pdf, folder + "/" + name);
    }

    QString log() const {
        QFile f(dir_.qpath() + "/log/error_log");
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

private:
    static QString findProgram(const QString& name, const QStringList& extra) {
        QString found = QStandardPaths::findExecutable(name);
        if (found.isEmpty() && !extra.isEmpty()) found = QStandardPaths::findExecutable(name, extra);
        return found;
    }
    static void write(const QString& path, const QString& text) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
    }
    int run(const QString& program, const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(findProgram(program, {"/usr/sbin"}), args);
        if (!p.waitForFinished(30000)) return -1;
        output_ = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // The queue's printer: a PostScript printer that also takes PDF as it is
    // (so no filter runs and the backend gets Qt's document), with letter,
    // A4 and three envelope sizes and a 12-point margin it cannot print on.
    static constexpr char kPpd[] = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "SUITE.PPD"
*Manufacturer: "Suite"
*Product: "(Suite Test Printer)"
*ModelName: "Suite Test Printer"
*ShortNickName: "Suite Test Printer"
*NickName: "Suite Test Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Env10/Envelope #10: "<</PageSize[297 684]/ImagingBBox null>>setpagedevice"
*PageSize EnvDL/Envelope DL: "<</PageSize[312 624]/ImagingBBox null>>setpagedevice"
*PageSize EnvC5/Envelope C5: "<</PageSize[459 649]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Env10/Envelope #10: "<</PageSize[297 684]/ImagingBBox null>>setpagedevice"
*PageRegion EnvDL/Envelope DL: "<</PageSize[312 624]/ImagingBBox null>>setpagedevice"
*PageRegion EnvC5/Envelope C5: "<</PageSize[459 649]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/US Letter: "12 12 600 780"
*ImageableArea A4/A4: "12 12 583 830"
*ImageableArea Env10/Envelope #10: "12 12 285 672"
*ImageableArea EnvDL/Envelope DL: "12 12 300 612"
*ImageableArea EnvC5/Envelope C5: "12 12 447 637"
*DefaultPaperDimension: Letter
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension A4/A4: "595 842"
*PaperDimension Env10/Envelope #10: "297 684"
*PaperDimension EnvDL/Envelope DL: "312 624"
*PaperDimension EnvC5/Envelope C5: "459 649"
)ppd";

    ScratchFolder dir_;
    QProcess daemon_;
    QString socket_;
    QString output_;
};
