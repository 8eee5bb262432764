#include "desktop.h"
#include "scratch.h"

#include <QCoreApplication>
#include <QDir>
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
