#include "desktop.h"
#include "scratch.h"
#include "toolonpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {
// An executable script that leaves a mark when it runs.
void makeScript(const QString& path, const QString& mark) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\necho ran >> '" + mark + "'\n").toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
bool waitFor(const QString& path) {
    for (int i = 0; i < 100 && !QFile::exists(path); ++i) QThread::msleep(50);
    return QFile::exists(path);
}
}  // namespace

TEST(LinuxDesktop, StartsAnExecutableFileWithItsWorkingFolder) {
    ScratchFolder dir;
    const QString mark = dir.filePath("mark");
    makeScript(dir.filePath("tool.sh"), mark);
    LinuxDesktop desktop;
    EXPECT_TRUE(desktop.open(dir.filePath("tool.sh"), dir.qpath()));
    EXPECT_TRUE(waitFor(mark));
}

// Started in its working folder with its arguments as words, and once it
// has ended nothing of it is left behind (no zombie).
TEST(LinuxDesktop, StartsAProgramInItsFolderWithItsWordsAndReapsIt) {
    ScratchFolder dir;
    const QString mark = dir.filePath("mark");
    QFile f(dir.filePath("tool.sh"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > '" + mark + ".part'\nmv '" + mark +
             ".part' '" + mark + "'\n").toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LinuxDesktop desktop;
    ASSERT_TRUE(desktop.startProgram(dir.filePath("tool.sh"), {"two words", "$HOME"}, dir.qpath()));
    ASSERT_TRUE(waitFor(mark));
    QFile out(mark);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(out.readAll()), QDir(dir.qpath()).canonicalPath() + "\n[two words]\n[$HOME]\n");
    int status = 0;
    pid_t zombie = 0;
    for (int i = 0; i < 40; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(25);
    }
    zombie = ::waitpid(-1, &status, WNOHANG);
    EXPECT_LE(zombie, 0) << "an ended program was not reaped";
    EXPECT_FALSE(desktop.startProgram(dir.filePath("no-such-tool"), {}));
}

TEST(LinuxDesktop, AnAddressIsNeverTakenForALocalFile) {
    ScratchFolder dir;
    const QString mark = dir.filePath("mark");
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.qpath());
    makeScript(dir.filePath("mailto:someone@example.org"), mark);
    LinuxDesktop desktop;
    desktop.open("mailto:someone@example.org", dir.qpath());  // may find no mail program here
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(mark));
    QDir::setCurrent(old);
}

// A bare name is found on PATH as a shell finds it, and never in the current
// folder: neither through an empty PATH entry (a shell's "."), nor "." itself,
// nor a relative entry, nor a relative path handed over.
TEST(LinuxDesktop, FindsABareNameOnPathAndNeverInTheCurrentFolder) {
    struct Row {
        const char* what;
        QString path;           // PATH; "BIN" stands for the scratch bin folder
        bool inBin;             // the tool is in bin/ as well as in the current folder
    };
    const Row rows[] = {
        {"on PATH", "BIN", true},
        {"empty entries around it", ":BIN:", true},
        {"after an empty entry and dot", "::.:BIN", true},
        {"only the current folder could hold it: empty entry", ":/nonexistent", false},
        {"only the current folder could hold it: dot", ".:/nonexistent", false},
        {"only the current folder could hold it: relative entry", "../work:work", false},
        {"no PATH entry at all", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ToolFolders tools;
        ASSERT_TRUE(tools.addDecoy("kelmar-probe"));
        if (row.inBin) {
            ASSERT_TRUE(tools.addTool("kelmar-probe"));
        }
        InFolder in(tools.work.toStdString());
        QString path = row.path;
        PathSetting setting(path.replace("BIN", tools.bin));
        LinuxDesktop desktop;
        EXPECT_EQ(desktop.findProgram({"no-such-tool", "kelmar-probe"}), row.inBin ? "kelmar-probe" : "");
        EXPECT_EQ(desktop.startProgram("kelmar-probe", {"one", "two words"}), row.inBin);
        if (row.inBin) {
            EXPECT_EQ(waitForMark(tools.mark("kelmar-probe")).join('|'), tools.bin + "/kelmar-probe|one|two words");
        }
        // Opening the bare name is the same start.
        EXPECT_EQ(desktop.open("kelmar-probe"), row.inBin);
        EXPECT_FALSE(desktop.startProgram("./kelmar-probe", {})) << "a relative path is refused";
        EXPECT_FALSE(desktop.startProgram("work/../work/kelmar-probe", {}));
        QThread::msleep(200);
        EXPECT_FALSE(QFile::exists(tools.mark("work-kelmar-probe"))) << "the current folder's file was run";
    }
}

// A desktop entry's Exec= names its program by a bare word: found on PATH
// whether gio launches the entry or, without gio, the entry is run directly.
// One naming it by a relative path is refused on both ways.
TEST(LinuxDesktop, ADesktopEntryStartsItsProgramFromPath) {
    const struct {
        const char* what;
        const char* exec;
        bool withGio;
        bool started;
    } rows[] = {
        {"a bare name, without gio", "kelmar-probe --from-entry %U", false, true},
        {"a bare name, through gio", "kelmar-probe --from-entry %U", true, true},
        {"a relative path, without gio", "./kelmar-probe --from-entry", false, false},
        {"a relative path, through gio", "./kelmar-probe --from-entry", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ToolFolders tools;
        ASSERT_TRUE(tools.addTool("kelmar-probe"));
        ASSERT_TRUE(tools.addDecoy("kelmar-probe"));
        QFile entry(tools.root.filePath("probe.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(QByteArray("[Desktop Entry]\nType=Application\nName=Probe\nExec=") + row.exec + "\n");
        entry.close();
        InFolder in(tools.work.toStdString());
        // gio lives in /usr/bin; without it on PATH only the scratch tools are there.
        // An empty entry first: gio, looking the Exec= up itself, must not take it as
        // the current folder either.
        PathSetting setting(row.withGio ? ":" + tools.bin + ":.:/usr/bin:/bin" : ":" + tools.bin);
        LinuxDesktop desktop;
        if (row.withGio && desktop.findProgram({"gio"}).isEmpty())
            GTEST_SKIP() << "gio is not installed (Debian libglib2.0-bin)";
        EXPECT_EQ(desktop.open(entry.fileName(), tools.work), row.started);
        if (row.started) {
            const QStringList ran = waitForMark(tools.mark("kelmar-probe"));
            ASSERT_FALSE(ran.isEmpty()) << "the entry's program was not started";
            EXPECT_EQ(ran.mid(0, 2).join('|'), tools.bin + "/kelmar-probe|--from-entry");
        }
        QThread::msleep(200);
        EXPECT_FALSE(QFile::exists(tools.mark("work-kelmar-probe"))) << "the working folder's file was run";
    }
}

// A started program that ends is reaped without the event loop ever
// watching a closed descriptor ("QSocketNotifier: Invalid socket ...").
TEST(LinuxDesktop, AnEndedProgramLeavesNoWarning) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    LinuxDesktop desktop;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(desktop.startProgram("/bin/true", {}));
    for (int i = 0; i < 40; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(25);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_LE(::waitpid(-1, nullptr, WNOHANG), 0) << "an ended program was not reaped";
}

// A tel: handler whose Exec= names its program by a bare word: found on
// PATH, never in the current folder, though PATH holds an empty entry.
TEST(LinuxDesktop, ASchemeHandlerIsFoundOnPathNeverInTheCurrentFolder) {
    ToolFolders tools;
    ASSERT_TRUE(tools.addTool("kelmar-phone"));
    ASSERT_TRUE(tools.addDecoy("kelmar-phone"));
    const QString applications = tools.root.filePath("data/applications");
    QDir().mkpath(applications);
    QFile entry(applications + "/kelmar-phone.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Phone\nExec=kelmar-phone %u\n"
                "MimeType=x-scheme-handler/tel;\n");
    entry.close();
    if (QProcess::execute("update-desktop-database", {applications}) != 0)
        GTEST_SKIP() << "update-desktop-database is not installed (Debian desktop-file-utils)";
    qputenv("XDG_DATA_HOME", QFile::encodeName(tools.root.filePath("data")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(tools.root.filePath("none")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tools.root.filePath("config")));
    InFolder in(tools.work.toStdString());
    PathSetting setting(":" + tools.bin + ":.:/usr/bin:/bin");
    LinuxDesktop desktop;
    ASSERT_EQ(desktop.openWithSchemeHandler("tel:+4930123"), Desktop::Handed::Opened);
    EXPECT_EQ(waitForMark(tools.mark("kelmar-phone")).join('|'), tools.bin + "/kelmar-phone|tel:+4930123");
    EXPECT_FALSE(QFile::exists(tools.mark("work-kelmar-phone"))) << "the current folder's file was run";
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
    qunsetenv("XDG_CONFIG_HOME");
}

// At start a program keeps only PATH's absolute folders, so that Qt's own
// lookups (xdg-open) and every program it starts search no working folder.
TEST(LinuxDesktop, AtStartPathKeepsOnlyAbsoluteFolders) {
    const struct {
        const char* path;
        const char* kept;
    } rows[] = {
        {":/usr/local/bin:.:bin:/usr/bin:", "/usr/local/bin:/usr/bin"},
        {"/usr/bin:/bin", "/usr/bin:/bin"},
        {"::", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        PathSetting setting(row.path);
        keepPathFromWorkingFolder();
        EXPECT_EQ(qgetenv("PATH"), row.kept);
    }
    PathSetting restored("");
    qunsetenv("PATH");
    keepPathFromWorkingFolder();
    EXPECT_FALSE(qEnvironmentVariableIsSet("PATH")) << "an unset PATH stays unset";
}
