#include "desktop.h"
#include "scratch.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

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
